/*
 * Turns the bytes of PDFs, Office packages and plain text files into trimmed plain text, and
 * answers questions about a file from its extension. ler checks and loads the file on a worker
 * thread, then lerBytes picks a parser by extension. The Office parsers fetch XML parts from the
 * package, cut them into elements with cadaElemento and pull out the text with small regular
 * expressions. A std::exception from a parser ends in lerBytes as a reason, and fim turns blank
 * text into one too. guardarDaNuvem stands apart: it refuses bad input by throwing.
 */
#include "core/documentos/documentos.h"

#include "core/documentos/falha_de_formato.h"
#include "core/documentos/pacote_zip.h"
#include "data/arquivos/arquivo_atomico.h"
#include "core/documentos/pdf_texto.h"
#include "core/shell/idioma.h"
#include "data/base/texto.h"

#include <QCoroFuture>
#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QtConcurrent>

#include <algorithm>
#include <cmath>

const QString Documentos::kSumiu = QStringLiteral("o arquivo sumiu da pasta");
const QString Documentos::kGrandeDemais = QStringLiteral("passa do teto de tamanho");
const QString Documentos::kNaoAbriu = QStringLiteral("não consegui abrir o arquivo");
const QString Documentos::kDanificado = QStringLiteral("o arquivo parece danificado");
const QString Documentos::kAntigo =
    QStringLiteral("formato antigo do Office — precisa de conta para ler no servidor, ou salve como .docx, .xlsx ou PDF");
const QString Documentos::kDesconhecido = QStringLiteral("formato que o app não sabe ler");
const QString Documentos::kSemTexto = QStringLiteral("o arquivo não tem texto dentro");

namespace {

// Read by both lerBytes and mimeDe, so an extension added here is read as text and also reported
// as text/plain. Entries are lower case and without the dot, the form extensaoDe answers in;
// "dockerfile" and "makefile" are whole file names that it answers as if they were extensions.
const QStringList &tiposDeTexto() {
  static const QStringList l = {
      "txt",  "md",     "csv",   "tsv",  "json",   "xml",        "yaml",       "yml",      "toml",     "ini",
      "conf", "cfg",    "env",   "log",  "rtf",    "srt",        "vtt",        "html",     "htm",      "css",
      "scss", "less",   "svg",   "vue",  "jsx",    "tsx",        "php",        "py",       "js",       "ts",
      "dart", "java",   "kt",    "kts",  "swift",  "go",         "rs",         "rb",       "c",        "h",
      "cpp",  "hpp",    "cs",    "lua",  "pl",     "r",          "scala",      "sql",      "dockerfile", "gradle",
      "properties", "gitignore", "makefile", "patch", "diff"};
  return l;
}

const QStringList &bloqueados() {
  static const QStringList l = {
      "exe", "msi", "msp", "com", "scr", "dll", "so", "dylib", "apk", "app", "dmg", "pkg", "deb", "rpm",
      "iso", "img", "bin", "jar", "class", "bat", "cmd", "ps1", "vbs", "vbe", "wsf", "wsh", "sh", "bash",
      "zsh", "reg", "lnk", "desktop", "service", "zip", "rar", "7z", "tar", "gz", "gzip", "bz2", "xz", "cab",
      "arj", "tgz", "tbz", "tbz2", "txz", "zst", "lz4", "ace", "war", "ear", "crx", "xpi", "hta", "pif",
      "cpl", "ocx", "sys", "command", "run", "appimage", "gadget", "workflow", "action", "scpt", "scptd",
      "wasm", "elf"};
  return l;
}


const QRegularExpression &reReferencia() {
  static const QRegularExpression r(QString::fromUtf8(R"(&#x?([0-9A-Fa-f]+);)"));
  return r;
}
// Group 1 tells text, tab and break apart, and group 2 holds the text, empty for a self-closed
// element. The end tag must repeat group 1. w:tbl does not match, since nothing but white space or
// the end of the tag may follow the name.
const QRegularExpression &reRunWord() {
  static const QRegularExpression r(QString::fromUtf8(R"(<w:(t|tab|br)(?:\s[^>]*)?(?:/>|>([\s\S]*?)</w:\1>))"));
  return r;
}
const QRegularExpression &reTextoA() {
  static const QRegularExpression r(QString::fromUtf8(R"(<a:t(?:\s[^>]*)?>([\s\S]*?)</a:t>)"));
  return r;
}
const QRegularExpression &reTexto() {
  static const QRegularExpression r(QString::fromUtf8(R"(<t(?:\s[^>]*)?>([\s\S]*?)</t>)"));
  return r;
}
const QRegularExpression &reAba() {
  static const QRegularExpression r(QString::fromUtf8(R"(<sheet\s[^>]*>)"));
  return r;
}
const QRegularExpression &reNomeDaAba() {
  static const QRegularExpression r(QString::fromUtf8(R"x(\sname="([^"]*)")x"));
  return r;
}
// The attributes are taken lazily so that a self-closed empty cell ends at its own slash instead
// of running on to the end tag of the next cell.
const QRegularExpression &reCelula() {
  static const QRegularExpression r(QString::fromUtf8(R"(<c\b([^>]*?)(?:/>|>([\s\S]*?)</c>))"));
  return r;
}
const QRegularExpression &reTipo() {
  static const QRegularExpression r(QString::fromUtf8(R"x((?:^|\s)t="([^"]*)")x"));
  return r;
}
const QRegularExpression &reValor() {
  static const QRegularExpression r(QString::fromUtf8(R"(<v(?:\s[^>]*)?>([\s\S]*?)</v>)"));
  return r;
}
const QRegularExpression &reSlide() {
  static const QRegularExpression r(QString::fromUtf8(R"(^ppt/slides/slide\d+\.xml$)"));
  return r;
}
const QRegularExpression &reFolha() {
  static const QRegularExpression r(QString::fromUtf8(R"(^xl/worksheets/sheet\d+\.xml$)"));
  return r;
}

// Each element from `abre` up to the first `fecha` after it, as the lazy
// pattern "<abre>[\s\S]*?</fecha>" finds them, without rescanning the rest of
// the text for every unclosed one.
template <class F> void cadaElemento(const QString &xml, QStringView abre, QStringView fecha, bool comEspaco, F &&f) {
  qsizetype de = 0;
  while (true) {
    qsizetype i = xml.indexOf(abre, de);
    if (i == -1) return;
    const qsizetype depois = i + abre.size();
    // With comEspaco, abre is a tag name left open, and the next character must end it: w:p must
    // not match w:pPr. Callers that pass a complete tag need no such test.
    if (comEspaco && !(depois < xml.size() && (xml[depois] == u' ' || xml[depois] == u'>'))) {
      de = depois;
      continue;
    }
    const qsizetype fim = xml.indexOf(fecha, depois);
    // Without an end tag from here on, no later element could close either, so the scan stops
    // instead of trying each opening in turn.
    if (fim == -1) return;
    // The view starts right after abre, so for a tag left open it still holds the attributes. It
    // points into xml and must not be kept after the call.
    f(QStringView(xml).mid(depois, fim - depois));
    de = fim + fecha.size();
  }
}

// Keeps at most one blank line in a row and none at the start: a, blank, blank, b comes out as a,
// blank, b. The final trim also removes the indentation of the first line.
QString enxugar(QString t) {
  t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  QStringList kept;
  for (QString l : t.split(u'\n')) {
    qsizetype e = l.size();
    while (e > 0 && l[e - 1].isSpace()) --e;
    l.truncate(e);
    if (!l.isEmpty()) kept << l;
    else if (!kept.isEmpty() && !kept.last().isEmpty()) kept << l;
  }
  return kept.join(u'\n').trimmed();
}

LeituraDoc fim(const QString &texto) {
  if (texto.trimmed().isEmpty()) return {QString(), Documentos::kSemTexto};
  return {texto, std::nullopt};
}

QString comoTexto(const QByteArray &bytes) {
  // Stateless makes a sequence cut off at the end count as an error instead of being held for a
  // next call. Any error sends the whole input through Latin-1, which accepts every byte: a lone
  // 0xE9 becomes é.
  QStringDecoder d(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString t = d(bytes);
  if (d.hasError()) t = QString::fromLatin1(bytes);
  return enxugar(t);
}

QString rtrim(QString s) {
  qsizetype e = s.size();
  while (e > 0 && s[e - 1].isSpace()) --e;
  s.truncate(e);
  return s;
}

// The first run of digits in the part name: ppt/slides/slide12.xml gives 12. A name without
// digits, or with a number too large for int, gives 0.
int ordem(const QString &nome) {
  static const QRegularExpression r(QString::fromUtf8(R"(\d+)"));
  const auto m = r.match(nome);
  return m.hasMatch() ? m.captured(0).toInt() : 0;
}

QStringList partesOrdenadas(const PacoteZip &z, const QRegularExpression &padrao) {
  QStringList nomes;
  for (const QString &n : z.nomes())
    if (!n.endsWith(u'/') && padrao.match(n).hasMatch() && !nomes.contains(n)) nomes << n;
  // By number, not by spelling: as text, slide10 would come before slide2. Equal numbers keep the
  // package's order.
  std::stable_sort(nomes.begin(), nomes.end(), [](const QString &a, const QString &b) { return ordem(a) < ordem(b); });
  return nomes;
}

QString docx(const PacoteZip &z) {
  const auto doc = z.parte(QStringLiteral("word/document.xml"));
  if (!doc) throw std::runtime_error("sem documento");
  QString r;
  cadaElemento(*doc, u"<w:p", u"</w:p>", true, [&](QStringView p) {
    QString linha;
    auto it = reRunWord().globalMatch(p.toString());
    while (it.hasNext()) {
      const auto m = it.next();
      const QString tipo = m.captured(1);
      if (tipo == u"tab") linha += u'\t';
      else if (tipo == u"br") linha += u'\n';
      else linha += semEntidade(m.captured(2));
    }
    r += rtrim(linha) + u'\n';
  });
  return enxugar(r);
}

QString pptx(const PacoteZip &z) {
  QString r;
  int n = 0;
  for (const QString &nome : partesOrdenadas(z, reSlide())) {
    const auto xml = z.parte(nome);
    // The heading counts slides as they are read, not by file number: if only slide3.xml and
    // slide7.xml exist, they are headed 1 and 2.
    r += QStringLiteral("## ") + Idioma::instance().texto(QStringLiteral("Slide")) + u' ' + QString::number(++n) + u'\n';
    cadaElemento(*xml, u"<a:p>", u"</a:p>", false, [&](QStringView p) {
      QString linha;
      auto it = reTextoA().globalMatch(p.toString());
      while (it.hasNext()) linha += semEntidade(it.next().captured(1));
      if (!linha.trimmed().isEmpty()) r += linha + u'\n';
    });
    r += u'\n';
  }
  return enxugar(r);
}

QString primeiroTexto(const QString &xml) {
  const auto m = reTexto().match(xml);
  return m.hasMatch() ? semEntidade(m.captured(1)) : QString();
}

QString xlsx(const PacoteZip &z) {
  // Cells of type s hold a position in this list, so an entry without text is still added; leaving
  // it out would shift the indexes after it. A rich-text entry has several t elements, joined into
  // one string.
  QStringList compartilhadas;
  if (const auto ss = z.parte(QStringLiteral("xl/sharedStrings.xml")))
    cadaElemento(*ss, u"<si>", u"</si>", false, [&](QStringView si) {
      QString t;
      auto it = reTexto().globalMatch(si.toString());
      while (it.hasNext()) t += semEntidade(it.next().captured(1));
      compartilhadas << t;
    });
  QStringList abas;
  if (const auto wb = z.parte(QStringLiteral("xl/workbook.xml"))) {
    auto it = reAba().globalMatch(*wb);
    while (it.hasNext()) {
      const auto n = reNomeDaAba().match(it.next().captured(0));
      if (n.hasMatch()) abas << semEntidade(n.captured(1));
    }
  }
  QString r;
  int i = 0;
  for (const QString &nome : partesOrdenadas(z, reFolha())) {
    const auto xml = z.parte(nome);
    r += QStringLiteral("## ") + (i < abas.size() ? abas[i] : QStringLiteral("Planilha ") + QString::number(i + 1)) +
         u'\n';
    ++i;
    cadaElemento(*xml, u"<row", u"</row>", true, [&](QStringView linha) {
      QStringList celulas;
      auto it = reCelula().globalMatch(linha.toString());
      while (it.hasNext()) {
        const auto c = it.next();
        const auto tipo = reTipo().match(c.captured(1));
        const QString t = tipo.hasMatch() ? tipo.captured(1) : QString();
        const QString dentro = c.captured(2);
        if (t == u"s") {
          const auto v = reValor().match(dentro);
          bool ok = false;
          // A missing, non-numeric or out-of-range index gives an empty cell rather than none,
          // which keeps the cells after it in place.
          const int k = v.hasMatch() ? v.captured(1).trimmed().toInt(&ok) : -1;
          celulas << (ok && k >= 0 && k < compartilhadas.size() ? compartilhadas[k] : QString());
        } else if (t == u"inlineStr") {
          celulas << primeiroTexto(dentro);
        } else {
          const auto v = reValor().match(dentro);
          celulas << (v.hasMatch() ? semEntidade(v.captured(1)) : QString());
        }
      }
      while (!celulas.isEmpty() && celulas.last().trimmed().isEmpty()) celulas.removeLast();
      // Only empty cells at the end were dropped. One in the middle stays as an empty field
      // between two bars, and a row with nothing in it gives no line.
      if (!celulas.isEmpty()) r += celulas.join(QStringLiteral(" | ")) + u'\n';
    });
    r += u'\n';
  }
  return enxugar(r);
}

} // namespace

// The ampersand is undone last, so that &amp;lt; ends as &lt; and not as a bracket; done first,
// the text it yields would be decoded a second time.
QString semEntidade(QString t) {
  t.replace(QLatin1String("&lt;"), QLatin1String("<"));
  t.replace(QLatin1String("&gt;"), QLatin1String(">"));
  t.replace(QLatin1String("&quot;"), QLatin1String("\""));
  t.replace(QLatin1String("&apos;"), QLatin1String("'"));
  if (t.contains(QLatin1String("&#"))) {
    QString r;
    qsizetype de = 0;
    auto it = reReferencia().globalMatch(t);
    while (it.hasNext()) {
      const auto m = it.next();
      const bool hexa = m.captured(0).contains(u'x');
      bool ok = false;
      const uint v = m.captured(1).toUInt(&ok, hexa ? 16 : 10);
      r += QStringView(t).mid(de, m.capturedStart(0) - de);
      // Numbers past U+10FFFF and surrogates are no characters, and digits that do not fit the
      // base fail to parse, as in &#1F;. These stay as they were written. &#233; and &#xE9; both
      // give é.
      if (ok && v <= 0x10FFFF && !(v >= 0xD800 && v <= 0xDFFF)) {
        const char32_t c = v;
        r += QString::fromUcs4(&c, 1);
      } else {
        r += m.captured(0);
      }
      de = m.capturedEnd(0);
    }
    r += QStringView(t).mid(de);
    t = r;
  }
  t.replace(QLatin1String("&amp;"), QLatin1String("&"));
  return t;
}

QString enxugarTexto(const QString &t) { return enxugar(t); }

// The extension alone chooses the parser; the content is not examined first. The try block spans
// all the parsers, so a std::exception from a broken package becomes kDanificado instead of
// reaching the caller.
LeituraDoc Documentos::lerBytes(const QByteArray &bytes, const QString &nome) {
  const QString ext = extensaoDe(nome);
  try {
    if (ext == u"pdf") {
      const ResultadoPdf r = PdfTexto::extrair(bytes);
      if (r.ok()) return {r.texto, std::nullopt};
      return {QString(), r.motivo.value_or(kSemTexto)};
    }
    if (ext == u"docx" || ext == u"xlsx" || ext == u"pptx") {
      const PacoteZip z(bytes, kTetoDaParte, kTetoDoPacote);
      return fim(ext == u"docx" ? docx(z) : ext == u"xlsx" ? xlsx(z) : pptx(z));
    }
    if (tiposDeTexto().contains(ext)) return fim(comoTexto(bytes));
  } catch (const std::exception &) {
    return {QString(), kDanificado};
  }
  if (ext == u"doc" || ext == u"xls" || ext == u"ppt") return {QString(), kAntigo};
  return {QString(), kDesconhecido};
}

LeituraDoc lerDocumentoNoFundo(const std::pair<QByteArray, QString> &arquivo) {
  return Documentos::lerBytes(arquivo.first, arquivo.second);
}

// The path is taken by value because the coroutine can outlive the expression that started it; the
// lambda copies it again for the worker.
QCoro::Task<LeituraDoc> Documentos::ler(QString caminho) {
  const QFuture<LeituraDoc> f = QtConcurrent::run([caminho]() -> LeituraDoc {
    QFileInfo info(caminho);
    if (!info.exists() || !info.isFile()) return {QString(), kSumiu};
    if (info.size() > kTetoDeTamanho) return {QString(), kGrandeDemais};
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::ReadOnly)) return {QString(), kNaoAbriu};
    // One byte past the ceiling is asked for: a file that grew after the size check yields
    // 20971521 bytes and is refused below, and no more than that is loaded.
    const QByteArray bytes = arquivo.read(kTetoDeTamanho + 1);
    if (arquivo.error() != QFileDevice::NoError) return {QString(), kNaoAbriu};
    if (bytes.size() > kTetoDeTamanho) return {QString(), kGrandeDemais};
    return lerDocumentoNoFundo({bytes, caminho});
  });
  const LeituraDoc r = co_await f;
  co_return r;
}

QString Documentos::paraOModelo(const QString &nome, const QString &texto) {
  const Idioma &i = Idioma::instance();
  // Counted in UTF-16 units; a text of exactly 60000 goes whole. The closing line repeats the
  // name, which marks where the document ends within a longer message.
  const bool cortado = texto.size() > kTetoParaOModelo;
  QStringList linhas;
  linhas << QStringLiteral("[") + i.texto(QStringLiteral("Documento anexado")) + QStringLiteral(": ") + nome +
                QStringLiteral("]");
  linhas << (cortado ? ::texto::cortar(texto, kTetoParaOModelo) : texto);
  if (cortado)
    linhas << QStringLiteral("[") + i.texto(QStringLiteral("documento cortado aqui: é maior que cabe numa mensagem")) +
                  QStringLiteral("]");
  linhas << QStringLiteral("[") + i.texto(QStringLiteral("fim do documento")) + QStringLiteral(": ") + nome +
                QStringLiteral("]");
  return linhas.join(u'\n');
}

QString Documentos::extensaoDe(const QString &caminho) {
  // Both separators count on every platform, so a dot in a folder name is not taken for an
  // extension: pasta.v2/nota has none.
  const qsizetype barra = std::max(caminho.lastIndexOf(u'/'), caminho.lastIndexOf(u'\\'));
  const QString nome = caminho.mid(barra + 1);
  const qsizetype ponto = nome.lastIndexOf(u'.');
  const QString ext = ponto > 0 ? nome.mid(ponto + 1).toLower() : QString();
  if (ext.isEmpty()) {
    const QString n = nome.toLower();
    if (n == u"dockerfile" || n == u"makefile" || n == u"gitignore") return n;
  }
  return ext;
}

QString Documentos::mimeDe(const QString &caminho) {
  const QString e = extensaoDe(caminho);
  if (tiposDeTexto().contains(e)) return QStringLiteral("text/plain");
  static const QList<std::pair<QString, QString>> tabela = {
      {"pdf", "application/pdf"},
      {"docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
      {"xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
      {"pptx", "application/vnd.openxmlformats-officedocument.presentationml.presentation"},
      {"doc", "application/msword"},
      {"xls", "application/vnd.ms-excel"},
      {"dxf", "image/vnd.dxf"},
      {"jpg", "image/jpeg"},
      {"jpeg", "image/jpeg"},
      {"png", "image/png"},
      {"webp", "image/webp"},
      {"gif", "image/gif"}};
  for (const auto &[x, m] : tabela)
    if (x == e) return m;
  return QStringLiteral("application/octet-stream");
}

QString Documentos::rotuloDe(const QString &caminho) {
  const QString e = extensaoDe(caminho);
  if (e == u"pdf") return QStringLiteral("PDF");
  if (e == u"docx" || e == u"doc") return QStringLiteral("Word");
  if (e == u"xlsx" || e == u"xls") return QStringLiteral("Excel");
  if (e == u"pptx" || e == u"ppt") return QStringLiteral("PowerPoint");
  if (e == u"csv") return QStringLiteral("CSV");
  return e.toUpper();
}

// Kilobytes are rounded to whole numbers, megabytes keep one decimal with a comma: 1536 is 2 KB
// and 2621440 is 2,5 MB. There is no larger unit.
QString Documentos::tamanhoEscrito(qint64 n) {
  if (n < 1024) return QString::number(n) + QStringLiteral(" B");
  if (n < 1048576) return QString::number(qint64(std::round(double(n) / 1024))) + QStringLiteral(" KB");
  return QString::number(double(n) / 1048576, 'f', 1).replace(u'.', u',') + QStringLiteral(" MB");
}

bool Documentos::ehImagemRaster(const QString &caminho) {
  static const QStringList l = {"jpg", "jpeg", "png", "webp", "gif"};
  return l.contains(extensaoDe(caminho));
}

// A list of refusals, not of permissions: an unlisted extension is let in, but a name without one
// is refused. Only the last extension counts, so copia.tar.gz is looked up as gz.
bool Documentos::permitidoNaBiblioteca(const QString &caminho) {
  const QString e = extensaoDe(caminho);
  return !e.isEmpty() && !bloqueados().contains(e);
}

QCoro::Task<QString> Documentos::guardarDaNuvem(QByteArray bytes, QString id, QString nome, QString pasta) {
  // The id becomes the local file name, so it must be 32 lower-case hexadecimal digits, which
  // leaves no room for separators or dots. nome adds only its extension.
  static const QRegularExpression idValido(QStringLiteral("^[a-f0-9]{32}$"));
  if (!idValido.match(id).hasMatch() || !permitidoNaBiblioteca(nome) || bytes.isEmpty() || bytes.size() > kTetoDeTamanho)
    throw FalhaDeFormato(QStringLiteral("arquivo da nuvem inválido"));
  QDir().mkpath(pasta);
  const QString caminho = QDir(pasta).filePath(id + u'.' + extensaoDe(nome));
  const QFileInfo atual(caminho);
  // A copy of the same size is taken as already stored, so a repeated call writes nothing; one of
  // another size is written again.
  if (!atual.exists() || atual.size() != bytes.size()) co_await ArquivoAtomico::gravarBytes(caminho, bytes);
  co_return caminho;
}
