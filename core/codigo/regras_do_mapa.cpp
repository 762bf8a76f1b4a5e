/*
 * Holds the rules for reading a project: which paths to skip or treat as secret, and which
 * language, symbols, imports, commands and dependencies its texts show. Ignorador takes patterns
 * in order and files each rule's index in a lookup table or in a list of expressions; ignora then
 * looks for the highest index that matches, because a later rule overrides an earlier one.
 * deveIgnorar tries fixed lists before it asks the Ignorador. The text readers rely on regular
 * expressions and line scans, not on parsers, except for package.json.
 */
#include "core/codigo/regras_do_mapa.h"

#include "data/base/console.h"
#include "data/base/json.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QStringDecoder>

namespace regras_do_mapa {

namespace {

const QString kArea = QStringLiteral("inteligencia-projeto");

QString nomeDoArquivo(const QString &relativo) {
  const qsizetype i = relativo.lastIndexOf(u'/');
  return i < 0 ? relativo : relativo.mid(i + 1);
}

// From the last dot; a dot in first position is not an extension.
QString extensao(const QString &nome) {
  const qsizetype i = nome.lastIndexOf(u'.');
  return i <= 0 ? QString() : nome.mid(i);
}

std::optional<QString> utf8Estrito(const QByteArray &bytes) {
  // Stateless makes a character cut off at the end count as an error; otherwise the decoder would
  // hold it back for a next call.
  QStringDecoder d(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString s = d.decode(bytes);
  if (d.hasError()) return std::nullopt;
  return s;
}

// Keeps the order of first appearance, which a set would lose. The search is linear, so it suits
// short lists.
void acrescentarUnico(QStringList &l, const QString &v) {
  if (!l.contains(v)) l.append(v);
}

}  // namespace

QString glob(QString padrao) {
  padrao.replace(u'\\', u'/');
  bool pasta = false, ancorado = false;
  // The trailing slash goes before the search for an inner one; otherwise "build/" would be tied
  // to the root.
  if (padrao.endsWith(u'/')) {
    pasta = true;
    padrao.chop(1);
  }
  if (padrao.startsWith(u'/')) {
    ancorado = true;
    padrao.remove(0, 1);
  }
  QString r = ancorado || padrao.contains(u'/') ? QStringLiteral("^") : QStringLiteral("(^|.*/)");
  // The backslash needs no place in this list, since the first step has turned it into a slash.
  static const QString especiais = QStringLiteral(".+()[]{}^$|");
  for (qsizetype i = 0; i < padrao.size(); ++i) {
    const QChar c = padrao[i];
    if (c == u'*') {
      if (i + 1 < padrao.size() && padrao[i + 1] == u'*') {
        r += QStringLiteral(".*");
        ++i;
      } else {
        r += QStringLiteral("[^/]*");
      }
    } else if (c == u'?') {
      r += QStringLiteral("[^/]");
    } else if (especiais.contains(c)) {
      r += u'\\';
      r += c;
    } else {
      r += c;
    }
  }
  // A folder pattern takes the folder and what lies under it; another pattern must match up to the
  // end of the path. ignora mirrors this by using the `arquivo` tables on the last segment alone.
  r += pasta ? QStringLiteral("(/.*)?$") : QStringLiteral("$");
  return r;
}

namespace {

// Stores the index plus one, so the 0 of a new or missing entry can mean "no rule". Rule 0 is kept
// as 1 and procurar gives back 0; a missing key gives -1. When a pattern repeats, the later rule
// stays.
void guardarMaior(QHash<QString, int> &h, const QString &chave, int indice) {
  int &v = h[chave];
  v = std::max(v, indice + 1);
}

int procurar(const QHash<QString, int> &h, QStringView chave) {
  // Saves building a QString for a table with no entries.
  if (h.isEmpty()) return -1;
  return h.value(chave.toString(), 0) - 1;
}

bool temCoringa(QStringView s) {
  return s.contains(u'*') || s.contains(u'?');
}

}  // namespace

// Files the rule where a lookup can answer for it. "node_modules/" goes to _nomes.pasta,
// "/src/gerado" to _caminhos.arquivo as "src/gerado", "*.log" to _sufixos.arquivo as ".log", and
// "a?.txt" to _expressoes. `indice` must be the position the rule takes in `regras`.
void Ignorador::indexar(QString padrao, int indice) {
  // The same reading of a pattern as `glob`, which stays the one rule for
  // the patterns no index takes.
  padrao.replace(u'\\', u'/');
  const bool pasta = padrao.endsWith(u'/');
  if (pasta) padrao.chop(1);
  const bool ancorado = padrao.startsWith(u'/');
  if (ancorado) padrao.remove(0, 1);
  const bool comBarra = ancorado || padrao.contains(u'/');
  // A lone "/" leaves an empty pattern, which goes on to the expressions.
  if (!padrao.isEmpty() && !temCoringa(padrao)) {
    guardarMaior(comBarra ? (pasta ? _caminhos.pasta : _caminhos.arquivo)
                          : (pasta ? _nomes.pasta : _nomes.arquivo),
                 padrao, indice);
    return;
  }
  // One star does not cross a slash, so a leading one just asks whether a segment ends with the
  // rest of the pattern.
  if (!comBarra && padrao.size() > 1 && padrao[0] == u'*' && !temCoringa(QStringView(padrao).mid(1))) {
    guardarMaior(pasta ? _sufixos.pasta : _sufixos.arquivo, padrao.mid(1), indice);
    return;
  }
  // Indexes arrive in rising order, and the backward loop in ignora depends on that.
  _expressoes.append(indice);
}

// Finds the highest matching index and answers by that rule alone. With rule 0 "*.log" and rule 1
// "!keep.log", the path a/keep.log matches both, `melhor` ends at 1, and the negated rule gives
// false. When no rule matches, `melhor` stays -1 and the path is not ignored.
bool Ignorador::ignora(const QString &relativo) const {
  int melhor = -1;
  const auto ver = [&melhor](int i) { melhor = std::max(melhor, i); };
  const auto sufixos = [&](const QHash<QString, int> &h, QStringView segmento) {
    if (h.isEmpty()) return;
    // Tries each ending of the segment, the whole of it included because a star may stand for
    // nothing. For "a.log" these are "a.log", ".log", "log", "og" and "g". The cost follows the
    // length of the name, not the number of rules.
    for (qsizetype i = 0; i < segmento.size(); ++i) ver(procurar(h, segmento.mid(i)));
  };
  const QList<QStringView> segmentos = QStringView(relativo).split(u'/');
  for (qsizetype s = 0; s < segmentos.size(); ++s) {
    const QStringView seg = segmentos[s];
    const bool ultimo = s + 1 == segmentos.size();
    // Folder tables are asked for each segment, because a folder rule reaches all that lies below
    // it.
    ver(procurar(_nomes.pasta, seg));
    sufixos(_sufixos.pasta, seg);
    // The path from the root through this segment: for "a/b/c" with s at 1 it is "a/b". The
    // pointer difference works because the segments are views into `relativo`.
    const QStringView ate = QStringView(relativo).left(seg.data() - relativo.data() + seg.size());
    ver(procurar(_caminhos.pasta, ate));
    if (ultimo) {
      ver(procurar(_nomes.arquivo, seg));
      sufixos(_sufixos.arquivo, seg);
      ver(procurar(_caminhos.arquivo, ate));
    }
  }
  // Goes from the newest expression down and stops as soon as an index could not beat `melhor`. A
  // match ends the loop too, since the indexes below it are lower.
  for (qsizetype i = _expressoes.size() - 1; i >= 0 && _expressoes[i] > melhor; --i)
    if (regras[_expressoes[i]].regex.match(relativo).hasMatch()) melhor = _expressoes[i];
  return melhor >= 0 && !regras[melhor].negar;
}

// Adds to the rules already held, so a later call's patterns override earlier ones. Text that is
// not strict UTF-8 adds none.
void Ignorador::acrescentar(const QByteArray &conteudo, const QString &origem) {
  const std::optional<QString> texto = utf8Estrito(conteudo);
  if (!texto) {
    console::escrever(kArea, origem + QStringLiteral(" não é UTF-8; suas regras foram ignoradas"));
    return;
  }
  static const QRegularExpression quebra(QStringLiteral("\r\n|\r|\n"));
  int descartadas = 0;
  for (const QString &bruta : texto->split(quebra)) {
    QString linha = bruta.trimmed();
    // The line is trimmed before this test, so an indented "#" also starts a comment.
    if (linha.isEmpty() || linha.startsWith(u'#')) continue;
    RegraDeIgnorar r;
    // The mark must come off before the pattern is translated and indexed, or it would be taken as
    // part of the name.
    if (linha.startsWith(u'!')) {
      r.negar = true;
      linha.remove(0, 1);
    }
    // The scan goes on past the limits so that the message can give the full count of dropped
    // rules.
    if (regras.size() >= kMaxRegras || linha.size() > kMaxComprimentoDaRegra) {
      ++descartadas;
      continue;
    }
    r.regex = QRegularExpression(glob(linha));
    if (!r.regex.isValid()) {
      ++descartadas;
      continue;
    }
    // Must come before the append, while the size is still the position this rule will take. In
    // the other order each index would be one too high.
    indexar(linha, int(regras.size()));
    regras.append(std::move(r));
  }
  if (descartadas > 0)
    console::escrever(kArea, QStringLiteral("%1 regra(s) de %2 descartada(s)").arg(descartadas).arg(origem));
}

Ignorador Ignorador::criar(const QString &raiz) {
  Ignorador ig;
  // The order matters: patterns of .vexoraignore get higher indexes, so a "!" there can undo a
  // pattern of .gitignore.
  for (const char *nome : {".gitignore", ".vexoraignore"}) {
    QFile f(QDir(raiz).filePath(QString::fromLatin1(nome)));
    if (!f.exists() || !f.open(QIODevice::ReadOnly)) continue;
    ig.acrescentar(f.read(64 * 1024 * 1024), QString::fromLatin1(nome));
  }
  return ig;
}

// Expects lower case, as the parameter says. ".env.example" matches by its prefix and
// "client_secret.json" because "secret" counts anywhere; "environment.ts" does not match.
bool nomeSecreto(const QString &nomeEmMinusculas) {
  const QString &n = nomeEmMinusculas;
  return n == u".env" || n.startsWith(u".env.") || n == u"credentials" || n.startsWith(u"credentials.") ||
         n.contains(u"secret") || n == u"id_rsa" || n == u"id_ed25519";
}

// Tests each segment, so a folder named "credentials" makes all paths below it secret. The key
// extensions count for the last name alone.
bool caminhoSecreto(QString relativo) {
  relativo.replace(u'\\', u'/');
  for (const QStringView seg : QStringView(relativo).split(u'/', Qt::SkipEmptyParts)) {
    const QString n = seg.toString().toLower();
    if (n == u".git" || n == u".vexora" || nomeSecreto(n)) return true;
  }
  static const QSet<QString> chaves = {QStringLiteral(".pem"), QStringLiteral(".key"),      QStringLiteral(".p12"),
                                       QStringLiteral(".pfx"), QStringLiteral(".keystore"), QStringLiteral(".jks")};
  return chaves.contains(extensao(nomeDoArquivo(relativo).toLower()));
}

bool deveIgnorar(QString relativo, const Ignorador &ignorador) {
  relativo.replace(u'\\', u'/');
  static const QSet<QString> pastas = {
      QStringLiteral(".git"),   QStringLiteral(".dart_tool"), QStringLiteral(".idea"),
      QStringLiteral(".vscode"), QStringLiteral(".vexora"),   QStringLiteral("node_modules"),
      QStringLiteral("build"),  QStringLiteral("dist"),       QStringLiteral("coverage"),
      QStringLiteral("vendor"), QStringLiteral("__pycache__"), QStringLiteral(".next")};
  // Folder names are compared as written, in any position: "src/build/a.c" is skipped by this list
  // and "src/Build/a.c" is not.
  for (const QString &seg : relativo.split(u'/'))
    if (pastas.contains(seg)) return true;
  const QString nome = nomeDoArquivo(relativo).toLower();
  if (nomeSecreto(nome)) return true;
  static const QSet<QString> extensoes = {
      QStringLiteral(".pem"), QStringLiteral(".key"),   QStringLiteral(".p12"),      QStringLiteral(".pfx"),
      QStringLiteral(".keystore"), QStringLiteral(".jks"), QStringLiteral(".sqlite"), QStringLiteral(".db"),
      QStringLiteral(".exe"), QStringLiteral(".dll"),   QStringLiteral(".so"),       QStringLiteral(".dylib"),
      QStringLiteral(".apk"), QStringLiteral(".zip"),   QStringLiteral(".tar"),      QStringLiteral(".gz"),
      QStringLiteral(".7z"),  QStringLiteral(".png"),   QStringLiteral(".jpg"),      QStringLiteral(".jpeg"),
      QStringLiteral(".gif"), QStringLiteral(".webp"),  QStringLiteral(".pdf")};
  if (extensoes.contains(extensao(nome))) return true;
  // Asked last, so a "!" pattern cannot bring back what the fixed lists above have refused.
  return ignorador.ignora(relativo);
}

// Whole name first, then extension, both in lower case. An unknown extension gives an empty text,
// for which simbolos and importacoes return nothing.
QString linguagem(const QString &caminho) {
  const QString nome = nomeDoArquivo(QString(caminho).replace(u'\\', u'/')).toLower();
  if (nome == u"dockerfile") return QStringLiteral("Dockerfile");
  static const QHash<QString, QString> tabela = [] {
    QHash<QString, QString> t;
    auto por = [&t](std::initializer_list<const char *> exts, const char *l) {
      for (const char *e : exts) t.insert(QString::fromLatin1(e), QString::fromUtf8(l));
    };
    por({".dart"}, "Dart");
    por({".ts", ".tsx"}, "TypeScript");
    por({".js", ".jsx", ".mjs", ".cjs"}, "JavaScript");
    por({".py"}, "Python");
    por({".php"}, "PHP");
    por({".rs"}, "Rust");
    por({".go"}, "Go");
    por({".java"}, "Java");
    por({".kt", ".kts"}, "Kotlin");
    por({".cs"}, "C#");
    por({".c", ".h"}, "C");
    por({".cc", ".cpp", ".cxx", ".hpp"}, "C++");
    por({".swift"}, "Swift");
    por({".rb"}, "Ruby");
    por({".html", ".htm"}, "HTML");
    por({".css", ".scss", ".sass"}, "CSS");
    por({".sql"}, "SQL");
    por({".sh", ".bash", ".zsh"}, "Shell");
    por({".ps1"}, "PowerShell");
    por({".yaml", ".yml"}, "YAML");
    por({".json"}, "JSON");
    por({".md"}, "Markdown");
    return t;
  }();
  return tabela.value(extensao(nome));
}

// Runs the three expressions one after another, so the list groups types, then functions, then
// arrow functions, and is not in line order. The limit of 40 is shared: a text with 40 types lists
// no function.
QStringList simbolos(const QString &texto, const QString &ling) {
  QStringList r;
  if (ling.isEmpty() || ling == u"JSON" || ling == u"YAML" || ling == u"Markdown") return r;
  const auto ml = QRegularExpression::MultilineOption;
  static const QRegularExpression e1(
      QStringLiteral(R"(^\s*(?:abstract\s+|sealed\s+)?(class|enum|mixin|extension|interface|trait|typedef|type)\s+([A-Za-z_$][\w$]*))"),
      ml);
  static const QRegularExpression e2(
      QStringLiteral(R"(^\s*(?:export\s+)?(?:async\s+)?(function|def|fn|func)\s+([A-Za-z_$][\w$]*))"), ml);
  static const QRegularExpression e3(
      QStringLiteral(R"(^\s*(?:export\s+)?(?:const|final|let|var)\s+([A-Za-z_$][\w$]*)\s*=\s*(?:async\s*)?\(?[^=\n]*\)?\s*=>)"),
      ml);
  auto linhaDe = [&texto](qsizetype inicio) { return 1 + texto.left(inicio).count(u'\n'); };
  // The flag tells whether group 1 holds the kind and group 2 the name. The third expression
  // captures a name alone, so its kind is supplied below.
  const std::pair<const QRegularExpression *, bool> exprs[] = {{&e1, true}, {&e2, true}, {&e3, false}};
  for (const auto &[e, comTipo] : exprs) {
    auto it = e->globalMatch(texto);
    while (it.hasNext()) {
      const QRegularExpressionMatch m = it.next();
      const QString nome = comTipo ? m.captured(2) : m.captured(1);
      if (nome.isEmpty()) continue;
      const QString tipo = comTipo ? m.captured(1) : QStringLiteral("função");
      r << tipo + u' ' + nome + QStringLiteral(" · linha ") + QString::number(linhaDe(m.capturedStart(0)));
      if (r.size() >= 40) return r;
    }
  }
  return r;
}

// Lists each target once, in the order found by one expression after the other, up to 80. A
// language with no expression here leaves `exprs` empty and gives an empty list.
QStringList importacoes(const QString &texto, const QString &ling) {
  const auto ml = QRegularExpression::MultilineOption;
  const auto nada = QRegularExpression::NoPatternOption;
  static const QRegularExpression dart(QStringLiteral(R"(^\s*(?:import|export|part)\s+['"]([^'"]+))"), ml);
  static const QRegularExpression js1(QStringLiteral(R"((?:from\s+|require\s*\(\s*)['"]([^'"]+))"), nada);
  // Covers an import with no "from": "import './b.css'" is found here, while "import x from './a'"
  // is found by js1.
  static const QRegularExpression js2(QStringLiteral(R"(^\s*import\s+['"]([^'"]+))"), ml);
  static const QRegularExpression py1(QStringLiteral(R"(^\s*from\s+([\w.]+)\s+import\s+)"), ml);
  static const QRegularExpression py2(QStringLiteral(R"(^\s*import\s+([\w.]+))"), ml);
  static const QRegularExpression go(QStringLiteral(R"(['"]([^'"]+)['"])"), nada);
  static const QRegularExpression php(QStringLiteral(R"((?:require|include)(?:_once)?\s*\(?\s*['"]([^'"]+))"), nada);
  QList<const QRegularExpression *> exprs;
  if (ling == u"Dart") exprs = {&dart};
  else if (ling == u"JavaScript" || ling == u"TypeScript") exprs = {&js1, &js2};
  else if (ling == u"Python") exprs = {&py1, &py2};
  else if (ling == u"Go") exprs = {&go};
  else if (ling == u"PHP") exprs = {&php};
  QStringList r;
  for (const QRegularExpression *e : exprs) {
    auto it = e->globalMatch(texto);
    while (it.hasNext()) {
      const QString v = it.next().captured(1).trimmed();
      if (v.isEmpty()) continue;
      acrescentarUnico(r, v);
      if (r.size() >= 80) return r;
    }
  }
  return r;
}

bool ehTeste(const QString &relativo) {
  const QString p = QString(relativo).replace(u'\\', u'/').toLower();
  // The slash before the name keeps "latest/a.js" from counting as a test. A folder at the root
  // has no slash before it, hence the two prefix tests.
  if (p.startsWith(u"test/") || p.startsWith(u"tests/") || p.contains(u"/test/") || p.contains(u"/tests/"))
    return true;
  const QString nome = nomeDoArquivo(p);
  return nome.endsWith(u"_test.dart") || nome.endsWith(u"_test.py") || nome.endsWith(u".test.js") ||
         nome.endsWith(u".spec.ts");
}

// Compares the name in lower case, so entries added to the set must be in lower case. "makefile"
// and "dockerfile" count as markers, though lerMarcador takes nothing from them.
bool ehMarcador(const QString &relativo) {
  static const QSet<QString> nomes = {
      QStringLiteral("pubspec.yaml"), QStringLiteral("package.json"),  QStringLiteral("requirements.txt"),
      QStringLiteral("pyproject.toml"), QStringLiteral("cargo.toml"),  QStringLiteral("go.mod"),
      QStringLiteral("composer.json"), QStringLiteral("pom.xml"),      QStringLiteral("build.gradle"),
      QStringLiteral("build.gradle.kts"), QStringLiteral("makefile"), QStringLiteral("dockerfile")};
  return nomes.contains(nomeDoArquivo(relativo).toLower());
}

// Walks the lines with one flag that says whether the current one is inside a dependency section.
// `cada` gets each name found and stops the walk by returning false.
void dependenciasYaml(const QString &texto, const std::function<bool(const QString &)> &cada) {
  static const QRegularExpression abre(QStringLiteral(R"(^(dependencies|dev_dependencies):\s*$)"));
  static const QRegularExpression chave(QStringLiteral(R"(^\s{2}([A-Za-z0-9_\-]+):)"));
  bool dentro = false;
  for (const QString &linha : texto.split(u'\n')) {
    if (abre.match(linha).hasMatch()) {
      dentro = true;
      continue;
    }
    if (!dentro) continue;
    // A line that starts without a blank opens another top-level key and ends the section; an
    // empty line leaves it open.
    if (!linha.isEmpty() && !linha.startsWith(u' ')) {
      dentro = false;
      continue;
    }
    // "flutter" is passed over as the SDK itself, not a package.
    const QRegularExpressionMatch m = chave.match(linha);
    // `\s{2}` followed by a name: a third blank would fail the name class.
    if (m.hasMatch() && m.captured(1) != u"flutter" && !cada(m.captured(1))) return;
  }
}

// The file name chooses how to read the text. Results are added to the caller's lists without
// repeats, so several markers can share them. The commands are just collected as text; none is run
// here.
void lerMarcador(const QString &nomeBruto, const QString &texto, QStringList &comandos, QStringList &deps) {
  const QString nome = nomeDoArquivo(nomeBruto).toLower();
  if (nome == u"pubspec.yaml") {
    // A line with "flutter:" alone, at any indentation, is enough to choose the Flutter commands
    // over the Dart ones.
    static const QRegularExpression flutter(QStringLiteral(R"(^\s*flutter:\s*$)"), QRegularExpression::MultilineOption);
    const bool f = flutter.match(texto).hasMatch();
    acrescentarUnico(comandos, f ? QStringLiteral("flutter analyze") : QStringLiteral("dart analyze"));
    acrescentarUnico(comandos, f ? QStringLiteral("flutter test") : QStringLiteral("dart test"));
    dependenciasYaml(texto, [&deps](const QString &d) {
      acrescentarUnico(deps, d);
      return true;
    });
  } else if (nome == u"package.json") {
    // Parsing does not throw here: malformed text gives a discarded value, which fails the object
    // test below.
    const Json j = Json::parse(texto.toStdString(), nullptr, false);
    if (!j.is_object()) return;
    // Each part is checked as it is reached: what came before a bad part stays.
    for (const char *k : {"dependencies", "devDependencies"}) {
      if (!j.contains(k)) continue;
      if (!j[k].is_object()) return;
      for (auto it = j[k].begin(); it != j[k].end(); ++it) acrescentarUnico(deps, QString::fromStdString(it.key()));
    }
    if (!j.contains("scripts")) return;
    if (!j["scripts"].is_object()) return;
    // Follows this fixed order, not that of the file: scripts "build" and "test" give "npm run
    // test" and then "npm run build".
    for (const char *s : {"test", "lint", "typecheck", "build"})
      if (j["scripts"].contains(s)) acrescentarUnico(comandos, QStringLiteral("npm run ") + QString::fromLatin1(s));
  } else if (nome == u"requirements.txt" || nome == u"pyproject.toml") {
    acrescentarUnico(comandos, QStringLiteral("python -m pytest"));
    // Cuts at the first version sign, bracket or blank: "requests>=2.0" gives "requests" and
    // "uvicorn[standard]" gives "uvicorn". A line that begins with one of these leaves nothing and
    // is dropped.
    static const QRegularExpression corte(QStringLiteral(R"([<>=~!\[\s])"));
    for (const QString &bruta : texto.split(u'\n')) {
      const QString linha = bruta.trimmed();
      const qsizetype i = linha.indexOf(corte);
      const QString d = i < 0 ? linha : linha.left(i);
      if (!d.isEmpty() && !d.startsWith(u'#')) acrescentarUnico(deps, d);
    }
  } else if (nome == u"cargo.toml") {
    acrescentarUnico(comandos, QStringLiteral("cargo check"));
    acrescentarUnico(comandos, QStringLiteral("cargo test"));
  } else if (nome == u"go.mod") {
    acrescentarUnico(comandos, QStringLiteral("go test ./..."));
  } else if (nome == u"composer.json") {
    acrescentarUnico(comandos, QStringLiteral("composer test"));
  } else if (nome == u"pom.xml") {
    acrescentarUnico(comandos, QStringLiteral("mvn test"));
  } else if (nome == u"build.gradle" || nome == u"build.gradle.kts") {
    acrescentarUnico(comandos, QStringLiteral("./gradlew test"));
  }
}

// Takes the markers one by one, as paths relative to `raiz`. One that cannot be opened or is not
// strict UTF-8 is passed over and the rest still count. At most 4 MB of each is read.
void lerMarcadores(const QString &raiz, const QStringList &marcadores, QStringList &comandos, QStringList &deps) {
  for (const QString &m : marcadores) {
    QFile f(QDir(raiz).filePath(m));
    if (!f.open(QIODevice::ReadOnly)) continue;
    const std::optional<QString> texto = utf8Estrito(f.read(4 * 1024 * 1024));
    if (!texto) continue;
    lerMarcador(m, *texto, comandos, deps);
  }
}

}  // namespace regras_do_mapa
