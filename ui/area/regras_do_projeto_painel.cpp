/*
 * Gathers the project panel's rules as free functions that keep no state beyond constant tables.
 * They cover path arithmetic, names made fit to display, the entries of an item's menu, file kinds
 * by extension, the editor's line endings, the minimap's bars, and matching reports and tasks to a
 * project. Paths are handled as text with either separator, without touching the disk.
 */
#include "ui/area/regras_do_projeto_painel.h"

#include "core/codigo/servicos_desenvolvimento.h"
#include "core/tarefas/tarefa.h"
#include "ui/mensagem/icones_de_arquivo.h"
#include "ui/mensagem/links_da_conversa.h"

#include <QDir>
#include <QHash>
#include <cmath>

// Two projects are the same when all five parts agree. No project gives an empty text.
QString identidadeDoProjeto(const std::optional<Projeto> &p) {
  if (!p) return {};
  return QStringList{nomeDe(p->onde), p->host, QString::number(p->porta), p->caminho, p->dono}.join(u'|');
}

QStringList ancestraisDaPasta(const QString &raiz, const QString &pasta) {
  QStringList r;
  for (const icones::SegmentoDeCaminho &s : icones::segmentosDoCaminho(pasta, raiz, raiz)) r << s.caminho;
  return r;
}

QString pastaPai(const QString &c) {
  const qsizetype i = std::max(c.lastIndexOf(u'/'), c.lastIndexOf(u'\\'));
  // A path with no separator, or only a leading one, comes back whole: "/a/b" gives "/a", and "/a"
  // gives "/a". A loop that climbs must stop once the result no longer changes.
  return i <= 0 ? c : c.left(i);
}

bool dentroDe(const QString &c, const QString &pasta) {
  // The separator is part of the test, so "/a/bc" is not taken to be inside "/a/b".
  return c == pasta || c.startsWith(pasta + u'/') || c.startsWith(pasta + u'\\');
}

// Gives the path with forward slashes: "/p/src/a.cpp" under "/p/" gives "src/a.cpp". The result is
// empty both for the root itself and for a path outside it, so callers cannot tell the two apart.
QString relativoAoProjeto(const QString &caminho, const QString &raiz) {
  QString c = QString(caminho).replace(u'\\', u'/');
  QString r = QString(raiz).replace(u'\\', u'/');
  while (r.size() > 1 && r.endsWith(u'/')) r.chop(1);
  if (c == r) return {};
  // The root "/" already ends in its separator; adding another would match nothing.
  if (!c.startsWith(r == u"/" ? r : r + u'/')) return {};
  return c.mid(r == u"/" ? 1 : r.size() + 1);
}

QString caminhoNoProjeto(const QString &raiz, const QString &relativo) {
  // Backslashes are used only when the root has them and no forward slash: "C:\p" with "src/a.cpp"
  // gives "C:\p\src\a.cpp".
  const QChar sep = raiz.contains(u'\\') && !raiz.contains(u'/') ? u'\\' : u'/';
  QString r = raiz;
  for (const QString &parte : relativo.split(u'/', Qt::SkipEmptyParts)) {
    if (!r.endsWith(sep)) r += sep;
    r += parte;
  }
  return r;
}

bool pastaNuncaMostrada(const QString &nome) {
  static const QSet<QString> nomes = {".git", "node_modules", "build", ".dart_tool", "__pycache__", ".venv",
                                      "venv", ".gradle", ".idea", "Pods", "target", ".vexora-trash"};
  // The match is exact and case-sensitive: "build" is listed, "Build" is not.
  return nomes.contains(nome);
}

QString nomeLegivel(const QString &nome) {
  QString r;
  r.reserve(nome.size());
  for (const QChar c : nome) {
    // Control characters become visible text, so a name stays on one line: code 27 shows as \x1b.
    // It is for display only, since a backslash already in the name is not escaped and the result
    // cannot be turned back.
    const char16_t u = c.unicode();
    if (u == u'\n') r += QStringLiteral("\\n");
    else if (u == u'\r') r += QStringLiteral("\\r");
    else if (u == u'\t') r += QStringLiteral("\\t");
    else if (u < 32 || u == 127) r += QStringLiteral("\\x%1").arg(u, 2, 16, QLatin1Char('0'));
    // Marks that reorder what follows them, and the replacement of a byte
    // that was not UTF-8.
    else if (u == 0x200E || u == 0x200F || u == 0x061C || (u >= 0x202A && u <= 0x202E) ||
             (u >= 0x2066 && u <= 0x2069) || u == 0xFFFD || (u >= 0x2028 && u <= 0x2029))
      r += QStringLiteral("\\u%1").arg(u, 4, 16, QLatin1Char('0'));
    else r += c;
  }
  return r;
}

QString nomeDe(AcaoItem a) {
  // Indexed by the enum's value, so this list must keep the order and length of AcaoItem.
  static const char *nomes[] = {"abrir", "visualizar", "baixar", "abrirNoVexora", "abrirNoNavegador", "abrirEmIde",
                                "executar", "testar", "novoArquivo", "novaPasta", "renomear", "excluir"};
  return QString::fromLatin1(nomes[int(a)]);
}

std::optional<AcaoItem> acaoItemDeNome(const QString &nome) {
  // The loop ends at excluir, which must therefore stay the last action.
  for (int i = 0; i <= int(AcaoItem::excluir); ++i)
    if (nomeDe(AcaoItem(i)) == nome) return AcaoItem(i);
  return std::nullopt;
}

// The order here is the menu's order. Each later group puts its divider in only when it has an
// entry to add, and the first group always has one, so a menu neither starts nor ends with a
// divider. An editable folder with no other flag gets open, divider, new file, new folder,
// divider, rename, delete.
QList<OpcaoDoItem> opcoesDoItem(const ItemArquivo &item, const FlagsDoItem &f) {
  QList<OpcaoDoItem> r;
  const auto opcao = [&](AcaoItem a, const char *texto, const char *icone, bool perigosa = false) {
    r.append({a, QString::fromUtf8(texto), QString::fromLatin1(icone), perigosa});
  };
  // An entry without an action is the divider.
  const auto divisor = [&] { r.append({std::nullopt, {}, {}, false}); };
  if (item.pasta) opcao(AcaoItem::abrir, "Abrir pasta", "pasta");
  else opcao(AcaoItem::abrir, "Editar arquivo", "lapis");
  if (!item.pasta && links::arquivoPodeSerVisualizado(item.nome)) opcao(AcaoItem::visualizar, "Visualizar", "janela");
  if (!item.pasta) opcao(AcaoItem::baixar, "Baixar para este aparelho", "colar");
  if (f.abreEmIde) opcao(AcaoItem::abrirEmIde, "Abrir em outro editor", "codigo");
  if (!item.pasta && f.previa) {
    opcao(AcaoItem::abrirNoVexora, "Abrir no Vexora", "janela");
    opcao(AcaoItem::abrirNoNavegador, "Abrir no navegador", "servidor");
  }
  if (!item.pasta && (f.executavel || f.teste)) {
    divisor();
    if (f.executavel) opcao(AcaoItem::executar, "Executar arquivo", "avancar");
    if (f.teste) opcao(AcaoItem::testar, "Testar arquivo", "selo");
  }
  if (item.pasta && f.podeEditar) {
    divisor();
    opcao(AcaoItem::novoArquivo, "Novo arquivo aqui", "somar");
    opcao(AcaoItem::novaPasta, "Nova pasta aqui", "pastaNova");
  }
  if (f.podeEditar) {
    divisor();
    opcao(AcaoItem::renomear, "Renomear", "lapis");
    opcao(AcaoItem::excluir, "Excluir", "lixeira", true);
  }
  return r;
}

namespace {

QString extensaoMinuscula(const QString &nome) {
  // Only what follows the last dot counts: "a.tar.gz" gives "gz" and ".gitignore" gives
  // "gitignore".
  const qsizetype p = nome.lastIndexOf(u'.');
  return p < 0 ? QString() : nome.mid(p + 1).toLower();
}

} // namespace

QString linguagemDoArquivo(const QString &nome) {
  static const QHash<QString, QString> tabela = [] {
    QHash<QString, QString> t;
    // With no language given, each extension is its own language name, as in the "dart" and "json"
    // row.
    const auto por = [&](std::initializer_list<const char *> exts, const char *ling) {
      for (const char *e : exts) t.insert(QString::fromLatin1(e), QString::fromLatin1(ling ? ling : e));
    };
    por({"html", "htm", "xml", "svg"}, "xml");
    por({"js", "mjs", "cjs", "jsx"}, "javascript");
    por({"ts", "tsx"}, "typescript");
    por({"yml", "yaml"}, "yaml");
    por({"md", "markdown"}, "markdown");
    por({"sh", "bash", "zsh"}, "bash");
    por({"ps1"}, "powershell");
    por({"py"}, "python");
    por({"rb"}, "ruby");
    por({"rs"}, "rust");
    por({"cs"}, "csharp");
    por({"cpp", "cc", "cxx", "hpp"}, "cpp");
    por({"kt", "kts"}, "kotlin");
    por({"dart", "json", "css", "scss", "less", "php", "sql", "java", "c", "go", "swift"}, nullptr);
    return t;
  }();
  return tabela.value(extensaoMinuscula(nome), QStringLiteral("plaintext"));
}

bool arquivoTextual(const QString &nome) {
  static const QSet<QString> tipos = {"txt", "md",  "csv", "tsv", "json", "xml",  "yaml", "yml", "toml", "ini", "log",
                                      "rtf", "html", "htm", "css", "scss", "less", "js",  "mjs", "cjs",  "jsx", "ts",
                                      "tsx", "dart", "py",  "sql", "php",  "java", "c",   "h",   "cpp",  "cc",  "cxx",
                                      "hpp", "go",  "rs",  "rb",  "sh",   "bash", "zsh", "ps1", "kt",   "kts", "swift"};
  // A name without an extension, such as "Makefile", is not textual here.
  return tipos.contains(extensaoMinuscula(nome));
}

TextoDoEditor textoParaEditar(const QString &t) {
  qsizetype crlf = 0, lf = 0, cr = 0;
  for (qsizetype i = 0; i < t.size(); ++i) {
    if (t[i] == u'\r') {
      if (i + 1 < t.size() && t[i + 1] == u'\n') {
        ++crlf;
        // Skips the second half of the pair, which would otherwise be counted as a lone \n too.
        ++i;
      } else {
        ++cr;
      }
    } else if (t[i] == u'\n') {
      ++lf;
    }
  }
  TextoDoEditor r;
  r.misto = cr > 0 || (crlf > 0 && lf > 0);
  // Only a text whose line ends are all \r\n is converted, since only then can textoParaGravar
  // restore it exactly. "a\r\nb\n" counts one of each, so it is marked misto and left as it is.
  if (crlf > 0 && lf == 0 && cr == 0) {
    r.fimDeLinha = QStringLiteral("\r\n");
    r.texto = QString(t).replace(QLatin1String("\r\n"), QLatin1String("\n"));
  } else {
    r.texto = t;
  }
  return r;
}

QString textoParaGravar(const QString &t, const QString &fim) {
  // Expects text with bare \n: an existing \r\n would become \r\r\n when fim is \r\n.
  return fim == u"\n" ? t : QString(t).replace(QLatin1Char('\n'), fim);
}

QList<double> barrasDoMinimapa(const QString &texto) {
  const QStringList linhas = texto.split(u'\n');
  // Rounding up keeps the bars within 90: 200 lines give a step of 3 and 67 bars.
  const qsizetype passo = std::max<qsizetype>(1, qsizetype(std::ceil(linhas.size() / 90.0)));
  QList<double> r;
  for (qsizetype i = 0; i < linhas.size() && r.size() < 90; i += passo) {
    qsizetype n = linhas[i].size();
    while (n > 0 && linhas[i][n - 1].isSpace()) --n;
    // Trailing spaces do not lengthen a bar, but indentation does. 20 characters give 23; up to 4
    // give the minimum of 5, and from 47 on the bar stays at 54. Blank lines still get a bar.
    r << std::clamp(n * 1.15, 5.0, 54.0);
  }
  return r;
}

// Takes a value already in percent: 12.34 gives "12.3%".
QString percentual(double v) { return QString::number(v, 'f', 1) + u'%'; }

bool relatorioDaExecucao(bool semConversa, std::optional<qint64> inicio, std::optional<qint64> fim,
                         std::optional<qint64> modificadoEm, qint64 agora) {
  if (semConversa) return true;
  if (!inicio || !modificadoEm) return false;
  // The margins allow for a report written slightly outside the run. A start of 10000 and an end
  // of 20000 accept 8000 to 25000; a run still going uses agora as its end.
  return *modificadoEm >= *inicio - 2000 && *modificadoEm <= fim.value_or(agora) + 5000;
}

std::optional<Tarefa> ultimaExecucaoNaPasta(const QList<Tarefa> &tarefas, const QString &raiz) {
  // Brings both sides to one form, so "/p/./src/" equals "/p/src".
  const auto normal = [](const QString &p) { return QDir::cleanPath(QDir::fromNativeSeparators(p.trimmed())); };
  const QString alvo = normal(raiz);
  // The first match wins, so which run counts as the last rests on the order of tarefas. Tasks
  // with a blank folder are skipped.
  for (const Tarefa &t : tarefas)
    if (!t.pastaTrabalho.trimmed().isEmpty() && normal(t.pastaTrabalho) == alvo) return t;
  return std::nullopt;
}
