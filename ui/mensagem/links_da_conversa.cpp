/*
 * Classifies the links and short references of a message by their text: where a bare address ends,
 * whether a target is a web address, a citation, a download, a viewable file or a path inside the
 * project folder. The functions are free and keep no state between calls; their static sets and
 * patterns are built on first use and then just read. Two helpers carry much of the rest:
 * extensaoDe feeds the choices made by file type, and uriWebSeguraDaConversa feeds the comparable
 * form that citations are matched in. Failure is an ordinary result, given as nullopt, 0, an empty
 * string or the input unchanged. The disk is touched in caminhoLocalDoLink alone.
 */
#include "ui/mensagem/links_da_conversa.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

namespace links {

std::pair<QString, QString> separarSufixoDoLink(const QString &texto) {
  qsizetype fim = texto.size();
  static const QString pontuacao = QStringLiteral(".,;:!?");
  while (fim > 0 && pontuacao.contains(texto.at(fim - 1))) --fim;
  static const std::pair<QChar, QChar> pares[] = {{u'(', u')'}, {u'[', u']'}, {u'{', u'}'}};
  bool mudou = true;
  while (mudou && fim > 0) {
    mudou = false;
    const QChar ultimo = texto.at(fim - 1);
    for (const auto &[abre, fecha] : pares) {
      if (ultimo != fecha) continue;
      const QStringView antes = QStringView(texto).left(fim);
      // Counted over the whole kept part, not just the end, so a bracket that belongs to the
      // address, as in "/Foo_(bar)", survives.
      if (antes.count(fecha) > antes.count(abre)) {
        --fim;
        mudou = true;
      }
      break;
    }
  }
  return {texto.left(fim), texto.mid(fim)};
}

std::optional<QUrl> uriWebSeguraDaConversa(const QString &texto) {
  // Strict mode makes malformed text invalid instead of repairing it, so what is returned is what
  // was written, less the outer spaces.
  const QUrl url(texto.trimmed(), QUrl::StrictMode);
  if (!url.isValid()) return std::nullopt;
  const QString esquema = url.scheme().toLower();
  if (esquema != u"http" && esquema != u"https") return std::nullopt;
  if (url.host().isEmpty()) return std::nullopt;
  return url;
}

QString enderecoParaMarkdown(const QUrl &url) {
  const QByteArray e = url.toEncoded(QUrl::FullyEncoded);
  static const QByteArray proibidos = QByteArrayLiteral("()[]<>`'\"\\ {}|^");
  QString r;
  r.reserve(e.size());
  for (const char b : e) {
    const auto u = static_cast<unsigned char>(b);
    // "%" is not in the list, so the escapes that toEncoded has made pass through and are not
    // encoded twice. A "(" is byte 0x28 and becomes "%28".
    if (u <= 0x20 || u >= 0x7F || proibidos.contains(b))
      r += QStringLiteral("%%1").arg(u, 2, 16, QLatin1Char('0')).toUpper();
    else r += QLatin1Char(b);
  }
  return r;
}

std::optional<QString> enderecoComparavel(const QString &link) {
  const auto url = uriWebSeguraDaConversa(link);
  if (!url) return std::nullopt;
  // Both sides of a comparison must go through this same encoder; a raw link set against an
  // encoded one would differ on a bracket alone.
  return enderecoParaMarkdown(*url);
}

int numeroDaCitacao(const QString &rotulo, const QString &alvo, const QStringList &enderecos) {
  static const QRegularExpression numero(QStringLiteral("^\\[?(\\d{1,2})\\]?$"));
  const auto m = numero.match(rotulo);
  if (!m.hasMatch()) return 0;
  const int n = m.captured(1).toInt();
  // An empty slot keeps the numbering of the sources after it, and must never match. With two
  // sources, "[3]" and "0" both fall out here, before the index is used.
  if (n < 1 || n > enderecos.size() || enderecos[n - 1].isEmpty()) return 0;
  const auto a = enderecoComparavel(alvo);
  return a && *a == enderecos[n - 1] ? n : 0;
}

// Works on addresses and on paths of either slash style: the query or fragment goes first, then
// all but the last segment. "C:\a\B.Tar.GZ?x=1" gives "gz".
QString extensaoDe(const QString &link) {
  // Called for every link of an answer: no pattern to build per call.
  qsizetype corte = -1;
  for (qsizetype i = 0; i < link.size() && corte < 0; ++i)
    if (link[i] == u'?' || link[i] == u'#') corte = i;
  QString s = corte >= 0 ? link.left(corte) : link;
  s.replace(u'\\', u'/');
  s = s.mid(s.lastIndexOf(u'/') + 1);
  const qsizetype ponto = s.lastIndexOf(u'.');
  // Covers a name with no dot (-1), a name that starts with its sole dot such as ".gitignore" (0),
  // and a trailing dot. All give an empty extension, which is in none of the sets here.
  if (ponto <= 0 || ponto == s.size() - 1) return {};
  return s.mid(ponto + 1).toLower();
}

// The order of the tests decides. A known extension wins over everything, so "data/app.db" is
// banco and "/src/a.cpp" is arquivo. Next come the prefixes and engine names, and slashes are
// looked at last: "src/ui" is pasta.
TipoReferenciaDaConversa tipoReferenciaDaConversa(const QString &texto) {
  const QString t = texto.trimmed();
  static const QSet<QString> conhecidas = [] {
    QSet<QString> c;
    for (const char *e : {"7z", "apk", "bat", "c", "cpp", "cs", "css", "csv", "dart", "db", "doc", "docx", "exe", "gif",
                          "glb", "html", "java", "jpeg", "jpg", "js", "json", "md", "mjs", "pdf", "php", "png", "ppt",
                          "pptx", "ps1", "py", "rar", "sql", "sqlite", "svg", "tar", "ts", "tsx", "txt", "webp", "xls",
                          "xlsx", "xml", "yaml", "yml", "zip"})
      c.insert(QString::fromLatin1(e));
    return c;
  }();
  const QString e = extensaoDe(t);
  if (conhecidas.contains(e))
    return e == u"db" || e == u"sqlite" || e == u"sql" ? TipoReferenciaDaConversa::banco : TipoReferenciaDaConversa::arquivo;
  static const QRegularExpression prefixo(QStringLiteral("^(?:db|database|banco|tabela|table|schema):"),
                                          QRegularExpression::CaseInsensitiveOption);
  if (prefixo.match(t).hasMatch()) return TipoReferenciaDaConversa::banco;
  static const QSet<QString> motores = {QStringLiteral("mysql"), QStringLiteral("postgres"), QStringLiteral("postgresql"),
                                        QStringLiteral("mongodb"), QStringLiteral("sqlite"), QStringLiteral("supabase")};
  if (motores.contains(t.toLower())) return TipoReferenciaDaConversa::banco;
  const bool barra = t.contains(u'/'), contra = t.contains(u'\\');
  // A leading slash without a known extension reads as a route, not a folder: "/api/users" is
  // codigo.
  if (t.startsWith(u'/') && !contra) return TipoReferenciaDaConversa::codigo;
  if (!barra && !contra) return TipoReferenciaDaConversa::codigo;
  if (t.contains(QStringLiteral("://"))) return TipoReferenciaDaConversa::codigo;
  return TipoReferenciaDaConversa::pasta;
}

// The target's extension is enough by itself; otherwise a whole word of the label decides. The
// Unicode option makes accented letters count as part of a word, and "arquivos" does not match
// "arquivo".
bool linkEhDownloadDaConversa(const QString &alvo, const QString &rotulo) {
  static const QSet<QString> tipos = {
      QStringLiteral("7z"),   QStringLiteral("apk"),  QStringLiteral("csv"), QStringLiteral("doc"),
      QStringLiteral("docx"), QStringLiteral("exe"),  QStringLiteral("gif"), QStringLiteral("glb"),
      QStringLiteral("jpeg"), QStringLiteral("jpg"),  QStringLiteral("pdf"), QStringLiteral("png"),
      QStringLiteral("ppt"),  QStringLiteral("pptx"), QStringLiteral("rar"), QStringLiteral("tar"),
      QStringLiteral("webp"), QStringLiteral("xls"),  QStringLiteral("xlsx"), QStringLiteral("zip")};
  if (tipos.contains(extensaoDe(alvo))) return true;
  static const QRegularExpression palavra(
      QStringLiteral(R"(\b(?:baixar|download|salvar|instalador|arquivo)\b)"),
      QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
  return palavra.match(rotulo).hasMatch();
}

QString decodificarComponenteUriSemFalhar(const QString &texto) {
  // A "%" not followed by two hex digits is malformed: keep the text as is.
  static const QRegularExpression malformado(QStringLiteral("%(?![0-9A-Fa-f]{2})"));
  if (malformado.match(texto).hasMatch()) return texto;
  const QByteArray bytes = QByteArray::fromPercentEncoding(texto.toUtf8());
  const QString r = QString::fromUtf8(bytes);
  // Bytes that are not valid UTF-8 decode to the replacement character, so "%FF" comes back as
  // written, while "%C3%A9" becomes "é". A text that already held that character is exempt, since
  // there it proves nothing.
  if (r.contains(QChar::ReplacementCharacter) && !texto.contains(QChar::ReplacementCharacter))
    return texto;
  return r;
}

std::optional<int> linhaDaReferenciaDaConversa(const QString &alvo, const QString &rotulo) {
  static const QRegularExpression padroes[] = {
      QRegularExpression(QStringLiteral(R"(\((?:line|linha)\s+(\d+)\))"),
                         QRegularExpression::CaseInsensitiveOption),
      QRegularExpression(QStringLiteral(R"(#L(\d+))"), QRegularExpression::CaseInsensitiveOption),
      QRegularExpression(QStringLiteral(R"(\.(?:[a-z0-9]{1,10}):(\d+)(?::\d+)?(?:\D|$))"),
                         QRegularExpression::CaseInsensitiveOption)};
  for (const QString &texto : {rotulo, alvo}) {
    for (const QRegularExpression &p : padroes) {
      const QRegularExpressionMatch m = p.match(texto);
      if (!m.hasMatch()) continue;
      bool ok = false;
      const int n = m.captured(1).toInt(&ok);
      if (ok && n > 0) return n;
      break;  // the first matching pattern decides this text
    }
  }
  return std::nullopt;
}

bool arquivoPodeSerVisualizado(const QString &nome) {
  static const QSet<QString> tipos = [] {
    QSet<QString> s;
    for (const char *e :
         {"txt", "md", "markdown", "json", "csv", "tsv", "html", "htm", "xml", "svg", "yml", "yaml",
          "toml", "ini", "log", "js", "mjs", "cjs", "jsx", "ts", "tsx", "py", "rb", "rs", "go", "java",
          "kt", "kts", "c", "h", "cc", "cpp", "cxx", "hpp", "cs", "php", "sh", "bash", "zsh", "ps1",
          "sql", "css", "scss", "vue", "swift", "dart", "lua", "r", "diff", "patch", "png", "jpg",
          "jpeg", "gif", "webp", "bmp", "pdf", "docx", "xlsx", "pptx"})
      s.insert(QString::fromLatin1(e));
    return s;
  }();
  return tipos.contains(extensaoDe(nome));
}

// Tries four sources, from the surest to the loosest: the last segment of the target's path, the
// whole label, a file name within the label, and at last a format word in the label, from which a
// name is made up.
std::optional<QString> nomeVisualizavelDoLink(const QString &alvo, const QString &rotulo) {
  const QUrl url(alvo);
  if (url.isValid()) {
    // Taken still encoded, so that a "%2F" within the last segment is not mistaken for a
    // separator; decoding follows the cut.
    const QString caminho = url.path(QUrl::FullyEncoded);
    const QString ultimo = caminho.mid(caminho.lastIndexOf(u'/') + 1);
    const QString candidato = decodificarComponenteUriSemFalhar(ultimo);
    if (!candidato.isEmpty() && arquivoPodeSerVisualizado(candidato)) return candidato;
  }
  const QString r = rotulo.trimmed();
  if (arquivoPodeSerVisualizado(r)) return r;
  static const QRegularExpression nomeNoRotulo(
      QStringLiteral(R"(([a-z0-9_. -]+\.[a-z0-9]{1,10})(?:\s*\((?:line|linha)\s+\d+\))?)"),
      QRegularExpression::CaseInsensitiveOption);
  const QRegularExpressionMatch m = nomeNoRotulo.match(rotulo);
  if (m.hasMatch() && arquivoPodeSerVisualizado(m.captured(1).trimmed())) return m.captured(1).trimmed();
  static const QRegularExpression palavra(
      QStringLiteral(R"(\b(pdf|docx?|xlsx?|csv|pptx?|md|markdown|txt|json|html?)\b)"),
      QRegularExpression::CaseInsensitiveOption);
  const QRegularExpressionMatch p = palavra.match(rotulo);
  if (!p.hasMatch()) return std::nullopt;
  QString base;
  // Keeps ASCII letters and digits and a few joiners. "Relatório (PDF)" becomes "Relatrio PDF",
  // then "Relatrio-PDF.pdf".
  for (const QChar c : rotulo)
    if ((c.unicode() < 128 && c.isLetterOrNumber()) || c == u' ' || c == u'_' || c == u'.' || c == u'-')
      base += c;
  static const QRegularExpression brancos(QStringLiteral(R"(\s+)"));
  base = base.trimmed().replace(brancos, QStringLiteral("-"));
  if (base.isEmpty()) base = QStringLiteral("arquivo");
  return base + u'.' + p.captured(1).toLower();
}

std::optional<QString> caminhoLocalDoLink(const QString &alvo, const std::optional<ProjetoDoLink> &projeto) {
  // A project that is not local has no folder on this computer to check against, so no path is
  // tried.
  if (!projeto || !projeto->local || projeto->pasta.trimmed().isEmpty()) return std::nullopt;
  QString caminho = alvo.trimmed();
  static const QRegularExpression drive(QStringLiteral(R"(^[a-zA-Z]:[\\/])"));
  static const QRegularExpression esquema(QStringLiteral(R"(^([a-zA-Z][a-zA-Z0-9+.-]*):)"));
  const QRegularExpressionMatch e = esquema.match(caminho);
  if (e.hasMatch() && e.captured(1).compare(u"file", Qt::CaseInsensitive) == 0) {
    const QUrl url(caminho);
    if (!url.isValid() || !url.isLocalFile()) return std::nullopt;
    caminho = url.toLocalFile();
  } else if (drive.match(caminho).hasMatch()) {
    // taken as written
  } else if (e.hasMatch() && e.captured(1).size() > 1) {
    return std::nullopt;  // another scheme: mailto:, javascript:, data:, …
  } else {
    // Fragment and query are cut before decoding, so an encoded "#" stays in the name:
    // "src/a%23b.cpp#L3" becomes "src/a#b.cpp".
    const qsizetype h = caminho.indexOf(u'#');
    if (h >= 0) caminho = caminho.left(h);
    const qsizetype q = caminho.indexOf(u'?');
    if (q >= 0) caminho = caminho.left(q);
    caminho = decodificarComponenteUriSemFalhar(caminho);
  }
  static const QRegularExpression linhaColuna(QStringLiteral(R"(:\d+(?::\d+)?$)"));
  // Applies to all the forms above: "src/a.cpp:12:3" must lose its position, or no file of that
  // name would be found.
  caminho.remove(linhaColuna);
  if (caminho.trimmed().isEmpty()) return std::nullopt;

  // The root is made canonical as well, since the prefix test below compares two canonical paths.
  // It is empty when the folder does not exist.
  const QString raiz = QFileInfo(projeto->pasta).canonicalFilePath();
  if (raiz.isEmpty()) return std::nullopt;
  caminho.replace(u'\\', u'/');
  const QString junto = QDir::isAbsolutePath(caminho) ? caminho : raiz + u'/' + caminho;
  // The real place, after symbolic links and "..": what the person would open.
  const QFileInfo info(QDir::cleanPath(junto));
  if (!info.exists() || !info.isFile()) return std::nullopt;
  const QString real = info.canonicalFilePath();
  if (real.isEmpty()) return std::nullopt;
  // The slash closes the prefix: without it "/home/app2/x" would pass as being inside "/home/app".
  // A root that already ends in one, such as "/", gets no second.
  if (real != raiz && !real.startsWith(raiz.endsWith(u'/') ? raiz : raiz + u'/')) return std::nullopt;
  return real;
}

double larguraDoLink(const QString &mostrado, bool comIcone, bool etiqueta, double larguraDaTela) {
  // The upper limit follows the screen: 400 wide gives 360, and it stays between 80 and 720.
  const double m = std::clamp(larguraDaTela - 40, 80.0, 720.0);
  // Counts code points, so an emoji stored as a surrogate pair counts once. Ten of them with an
  // icon and no label chip give 82 + 18 + 2 = 102.
  const auto pontos = mostrado.toUcs4().size();
  const double w = 8.2 * double(pontos) + (comIcone ? 18 : 0) + (etiqueta ? 16 : 2);
  return std::min(m, std::max(24.0, w));
}

} // namespace links
