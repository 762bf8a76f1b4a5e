/*
 * Turns the captured output of a test run into a short summary: counts, plus failing tests with a
 * file and line where one can be found. The output is cut once into lines that are views of a
 * single text, so that text must stay alive while the parsers and their matches use it. Six
 * parsers then run in a fixed order; one that finds no line of its own format answers nothing, and
 * the first that answers wins. The entry point at the end renders one block per recognised output
 * and puts the blocks before the complete output.
 */
#include "core/codigo/resumo_de_testes.h"

#include <QHash>
#include <algorithm>
#include <cstring>
#include <QRegularExpression>
#include <QSet>
#include <limits>

namespace resumo_de_testes {

namespace {

// The patterns are compiled once, on first use.
#define PADRAO(nome, texto)                                                                        \
  const QRegularExpression &nome() {                                                               \
    static const QRegularExpression r(QString::fromUtf8(texto));                                   \
    return r;                                                                                      \
  }

// A terminal control sequence: escape, "[", parameters, intermediates and one final character.
// Colours go this way, so a coloured "ok" is left as plain "ok" and the patterns anchored at the
// line start can match.
PADRAO(_ansi, "\x1B\\[[0-?]*[ -/]*[@-~]")

PADRAO(_resultadoCargo, R"(^test result: (?:ok|FAILED)\. (\d+) passed; (\d+) failed; (\d+) ignored;)")
PADRAO(_falhaCargo, R"(^test (\S+) \.\.\. FAILED$)")
// A current rustc names the thread's id after its name: "'x' (471)".
PADRAO(_panicoCargo, R"(^thread '([^']+)'(?: \(\d+\))? panicked at (?:'.*', )?(\S+?\.rs):(\d+):\d+)")
// An older rustc writes a multi-line message first, the location at the end
// of its last line: "', src/lib.rs:9:9".
PADRAO(_cabecaDoPanicoCargo, R"(^thread '([^']+)'(?: \(\d+\))? panicked at )")
PADRAO(_fimDoPanicoCargo, R"(', (\S+?\.rs):(\d+):\d+\s*$)")

PADRAO(_localGo, R"(^\s+(\S+_test\.go):(\d+): )")
PADRAO(_falhaGo, R"(^\s*--- FAIL: (\S+) \()")
PADRAO(_passouGo, R"(^\s*--- PASS: )")
PADRAO(_puladoGo, R"(^\s*--- SKIP: )")
PADRAO(_pacoteGo, R"(^(ok|FAIL)\s+(\S+)\s+(?:[\d.]+s|\(cached\)|\[))")

PADRAO(_resumoPytest,
       R"(^=+ (.*\d+ (?:passed|failed|skipped|errors?|deselected|xfailed|xpassed).*?) in [\d.]+s.*=+$)")
PADRAO(_falhaPytest, R"(^(FAILED|ERROR) (\S+?)(?: - .*)?$)")
PADRAO(_secaoPytest, R"(^_{3,} (?:ERROR at \w+ of )?(\S.*?) _{3,}$)")
PADRAO(_localPytest, R"(^(\S+\.py):(\d+):(?:\s|$))")

PADRAO(_okPhpunit, R"(^OK \((\d+) tests?, \d+ assertions?\))")
PADRAO(_totaisPhpunit, R"(^Tests: (\d+), Assertions: \d+(.*)$)")
PADRAO(_falhaPhpunit, R"(^(\d+)\) ([\w\\]+::\w+)(.*)$)")
PADRAO(_localPhpunit, R"(^((?:[A-Za-z]:)?\S+\.php):(\d+)$)")

PADRAO(_totaisJest, R"(^\s*Tests:\s+(.*\d+ total.*)$)")
PADRAO(_totaisVitest, R"(^\s*Tests\s{2,}(.*\(\d+\).*)$)")
PADRAO(_xisJest, R"(^\s*[✕×] (.+?)(?: \(\d+(?:\.\d+)? ?m?s\))?$)")
PADRAO(_cabecalhoJest, R"(^\s*● (.+)$)")
PADRAO(_falhaVitest, R"(^\s*FAIL\s+(\S+ > .+?)(?:\s+\[.*\])?$)")
PADRAO(_localJs, R"((?:\(|❯ |^\s*at )((?:[A-Za-z]:)?[^\s()]+\.(?:[cm]?[jt]sx?)):(\d+):\d+)")

PADRAO(_progressoDart, R"(^\d+:\d+ \+(\d+)(?: ~(\d+))?(?: -(\d+))?: (.*)$)")
PADRAO(_localDart, R"(^\s*(\S+_test\.dart) (\d+):\d+\s|\((?:file://)?(\S+_test\.dart):(\d+):\d+\))")

#undef PADRAO

// A count as printed; digits past what a count can hold read as none.
std::optional<qint64> inteiro(QStringView digitos) {
  bool ok = false;
  const qint64 n = digitos.toLongLong(&ok);
  if (!ok) return std::nullopt;
  return n;
}

// Adds counts and stops at the largest qint64 instead of overflowing, which would be undefined.
// Only the upper end is guarded: callers pass counts read from plain digits, so neither operand is
// negative.
qint64 somar(qint64 a, qint64 b) {
  if (b > 0 && a > std::numeric_limits<qint64>::max() - b) return std::numeric_limits<qint64>::max();
  return a + b;
}

// The match keeps a view of the line, not a copy, so `capturedView` is valid only while the line's
// text lives; `captured` gives a string of its own.
QRegularExpressionMatch casar(const QRegularExpression &r, QStringView linha) { return r.match(linha); }

bool casa(const QRegularExpression &r, QStringView linha) { return r.match(linha).hasMatch(); }

template <size_t N> bool comeca(QStringView l, const char16_t (&prefixo)[N]) {
  // N counts the literal's closing null, hence the minus one. The size is tested first so that the
  // comparison cannot read past the end of the view.
  constexpr size_t n = N - 1;
  return size_t(l.size()) >= n && std::char_traits<char16_t>::compare(l.utf16(), prefixo, n) == 0;
}

// Every parser asks this of every line: the line's head is compared first,
// and its text read only past it.
template <size_t N> bool comeca(const Linha &l, const char16_t (&prefixo)[N]) {
  constexpr size_t n = N - 1;
  // A prefix that fits in the head is decided there without touching the text. No length test is
  // needed: a short line's head is filled up with zeros, which equal no character of a prefix. A
  // longer prefix passes the head first and is then compared in full.
  constexpr size_t naCabeca = std::min(n, std::extent_v<decltype(Linha::cabeca)>);
  if (std::char_traits<char16_t>::compare(l.cabeca, prefixo, naCabeca) != 0) return false;
  return n == naCabeca || comeca(l.texto, prefixo);
}

// An empty line has a zero as its first head character, which is not a space, so it counts as not
// indented.
bool recuada(const Linha &l) { return QChar(l.cabeca[0]).isSpace(); }

// The line after its leading blanks: go test's patterns start there, and
// looking at the head first spares most lines every pattern.
QStringView semRecuo(QStringView linha) {
  qsizetype i = 0;
  while (i < linha.size() && linha.at(i).isSpace()) ++i;
  return linha.sliced(i);
}

// Where `_localGo` can match: an indented line naming a Go test file.
bool localGoPossivel(const Linha &linha) { return recuada(linha) && linha.texto.contains(u"_test.go:"); }

// The first "<digits> <word>" in the text (the word is pattern text).
std::optional<qint64> _numero(const QString &texto, const QString &palavra) {
  // The word is part of the pattern, so the expression is built on each call. The digits must be
  // followed by one blank and then the word: "3 failed, 2 xfailed" gives 3 for "failed", and "2
  // xfailed" alone gives none.
  const QRegularExpression r(QStringLiteral("(\\d+) ") + palavra);
  const QRegularExpressionMatch m = r.match(texto);
  if (!m.hasMatch()) return std::nullopt;
  return inteiro(m.capturedView(1));
}

// Keeps the first occurrence of each string and the order in which they came, since the set only
// remembers what was seen. Strings are compared whole, so a name with a location differs from the
// same name without one.
QStringList _semRepetir(const QStringList &lista) {
  QStringList r;
  QSet<QString> vistos;
  for (const QString &s : lista)
    if (!vistos.contains(s)) {
      vistos.insert(s);
      r << s;
    }
  return r;
}

QString _comLocal(const QString &nome, const std::optional<QString> &local) {
  return local && !local->isEmpty() ? nome + QStringLiteral(" (") + *local + QLatin1Char(')') : nome;
}

// Adds up every "test result:" line, because cargo prints one for each test binary. Panic
// locations are kept by thread name, which for a test is the test's name, and are joined to the
// failures after the loop, so it does not matter which was printed first.
std::optional<ResumoDeTestes> _cargo(const QList<Linha> &linhas) {
  bool reconhecida = false;
  qint64 passaram = 0, falharam = 0, ignorados = 0;
  QStringList falhas;
  QHash<QString, QString> panicos;
  for (qsizetype i = 0; i < linhas.size(); ++i) {
    const Linha &l = linhas[i];
    // This has to come before the "test " branch: a result line starts with "test " too and would
    // be taken there.
    if (comeca(l, u"test result: ")) {
      const auto m = casar(_resultadoCargo(), l);
      if (m.hasMatch()) {
        passaram = somar(passaram, inteiro(m.capturedView(1)).value_or(0));
        falharam = somar(falharam, inteiro(m.capturedView(2)).value_or(0));
        ignorados = somar(ignorados, inteiro(m.capturedView(3)).value_or(0));
        reconhecida = true;
      }
    } else if (comeca(l, u"test ")) {
      const auto m = casar(_falhaCargo(), l);
      if (m.hasMatch()) {
        falhas << m.captured(1);
        reconhecida = true;
      }
    } else if (comeca(l, u"thread '")) {
      const auto m = casar(_panicoCargo(), l);
      if (m.hasMatch()) {
        // A later panic with the same thread name replaces the earlier location.
        panicos[m.captured(1)] = m.captured(2) + QLatin1Char(':') + m.captured(3);
        continue;
      }
      const auto cabeca = casar(_cabecaDoPanicoCargo(), l);
      if (!cabeca.hasMatch()) continue;
      // The location of the multi-line form is looked for down to the first blank line. A last
      // line ending in "', src/lib.rs:9:9" gives "src/lib.rs:9". The outer index does not move, so
      // the lines scanned here are still read by the main loop.
      for (qsizetype j = i + 1; j < linhas.size() && !linhas[j].texto.trimmed().isEmpty(); ++j) {
        const auto fim = casar(_fimDoPanicoCargo(), linhas[j]);
        if (fim.hasMatch()) {
          panicos[cabeca.captured(1)] = fim.captured(1) + QLatin1Char(':') + fim.captured(2);
          break;
        }
      }
    }
  }
  if (!reconhecida) return std::nullopt;
  // With no failures in the result lines, for example when the output stops before them, the "...
  // FAILED" lines are counted instead.
  if (falharam == 0) falharam = falhas.size();
  ResumoDeTestes r;
  r.executor = QStringLiteral("cargo test");
  r.passaram = passaram;
  r.falharam = falharam;
  r.pulados = ignorados;
  for (const QString &f : _semRepetir(falhas)) {
    const auto p = panicos.constFind(f);
    r.falhas << _comLocal(f, p == panicos.constEnd() ? std::nullopt : std::optional<QString>(*p));
  }
  return r;
}

// Counts the "--- PASS", "--- FAIL" and "--- SKIP" lines, indented subtests included. Go prints a
// test's log either before or after its FAIL line depending on the mode, so a location is held in
// `pendente` until a failure claims it, and the line after a failure is looked at as well.
std::optional<ResumoDeTestes> _goTest(const QList<Linha> &linhas) {
  bool reconhecida = false;
  std::optional<QString> pendente;
  QStringList falhas, pacotes;
  qint64 passaram = 0, pulados = 0, falharam = 0;
  const auto localDe = [](const QRegularExpressionMatch &m) -> QString { return m.captured(1) + QLatin1Char(':') + m.captured(2); };
  for (qsizetype i = 0; i < linhas.size(); ++i) {
    const Linha &l = linhas[i];
    if (comeca(l, u"=== RUN")) {
      // A new test starts, so a location logged earlier must not be attached to its failure.
      pendente.reset();
      continue;
    }
    if (localGoPossivel(l)) {
      const auto m = casar(_localGo(), l);
      if (m.hasMatch()) {
        pendente = localDe(m);
        continue;
      }
    }
    // Only an indented line is read past its head for the rest.
    const auto corpoComeca = [&l](const auto &prefixo) {
      return recuada(l) ? comeca(semRecuo(l.texto), prefixo) : comeca(l, prefixo);
    };
    if (corpoComeca(u"--- FAIL: ")) {
      const auto m = casar(_falhaGo(), l);
      if (m.hasMatch()) {
        // A location right below the FAIL line takes precedence over a pending one. Skipping that
        // line keeps it from becoming the pending location of the next failure.
        if (i + 1 < linhas.size() && localGoPossivel(linhas[i + 1])) {
          const auto proxima = casar(_localGo(), linhas[i + 1]);
          if (proxima.hasMatch()) {
            pendente = localDe(proxima);
            ++i;
          }
        }
        falhas << _comLocal(m.captured(1), pendente);
        ++falharam;
        pendente.reset();
        reconhecida = true;
        continue;
      }
    }
    if (corpoComeca(u"--- PASS: ") && casa(_passouGo(), l)) {
      ++passaram;
      pendente.reset();
      reconhecida = true;
    } else if (corpoComeca(u"--- SKIP: ") && casa(_puladoGo(), l)) {
      ++pulados;
      reconhecida = true;
    }
    // A package's closing line. The bare "FAIL" that ends a run has no package name, so the
    // pattern rejects it.
    if (comeca(l, u"ok") || comeca(l, u"FAIL")) {
      const auto m = casar(_pacoteGo(), l);
      if (m.hasMatch()) {
        reconhecida = true;
        if (m.capturedView(1) == u"FAIL") pacotes << m.captured(2);
      }
    }
  }
  if (!reconhecida) return std::nullopt;
  ResumoDeTestes r;
  r.executor = QStringLiteral("go test");
  r.falhas = _semRepetir(falhas);
  // Packages are listed only when no test was named, as when one does not build: "FAIL pkg [build
  // failed]" becomes "pacote pkg (sem teste nomeado)".
  if (r.falhas.isEmpty())
    for (const QString &p : _semRepetir(pacotes))
      r.falhas << QStringLiteral("pacote ") + p + QStringLiteral(" (sem teste nomeado)");
  // Without its verbose mode go test prints no PASS lines, so zero here means unknown and the
  // count is left out instead of shown as 0.
  if (passaram > 0) r.passaram = passaram;
  r.falharam = falharam;
  if (pulados > 0) r.pulados = pulados;
  return r;
}

// Reads the lines twice. The first pass collects the totals and the failed ids and settles whether
// this is pytest at all; only then does the second gather the locations by report section.
std::optional<ResumoDeTestes> _pytest(const QList<Linha> &linhas) {
  std::optional<QString> totais;
  QStringList falhas;
  for (const Linha &l : linhas) {
    if (l.cabeca[0] == u'=') {
      const auto m = casar(_resumoPytest(), l);
      if (m.hasMatch()) totais = m.captured(1);
    } else if (comeca(l, u"FAILED ") || comeca(l, u"ERROR ")) {
      const auto m = casar(_falhaPytest(), l);
      if (m.hasMatch()) falhas << m.captured(2);
    }
  }
  if (!totais && falhas.isEmpty()) return std::nullopt;

  // The locations each section of the long report names, in order.
  QHash<QString, QList<std::pair<QString, QString>>> secoes;
  std::optional<QString> secao;
  for (const Linha &l : linhas) {
    if (comeca(l, u"___")) {
      const auto m = casar(_secaoPytest(), l);
      if (m.hasMatch()) {
        secao = m.captured(1);
        continue;
      }
    }
    if (!secao) continue;
    if (!l.texto.contains(u".py:")) continue;
    const auto m = casar(_localPytest(), l);
    if (m.hasMatch()) secoes[*secao].append({m.captured(1), m.captured(2)});
  }
  const auto localDe = [&secoes](const QString &id) -> std::optional<QString> {
    const QStringList partes = id.split(QStringLiteral("::"));
    // Turns an id into a section title: "t/test_a.py::TestA::test_x[1]" gives "TestA.test_x[1]",
    // and if there is no such section, "TestA.test_x" is tried. Among the section's locations, the
    // first in the id's own file wins, which also tells apart equal titles from different files;
    // otherwise the last one listed is used.
    const QString chave = partes.mid(1).join(QLatin1Char('.'));
    auto s = secoes.constFind(chave);
    if (s == secoes.constEnd()) s = secoes.constFind(chave.section(QLatin1Char('['), 0, 0));
    if (s == secoes.constEnd() || s->isEmpty()) return std::nullopt;
    for (const auto &[caminho, linha] : *s)
      if (caminho == partes.first()) return caminho + QLatin1Char(':') + linha;
    return s->last().first + QLatin1Char(':') + s->last().second;
  };

  ResumoDeTestes r;
  r.executor = QStringLiteral("pytest");
  for (const QString &f : _semRepetir(falhas)) r.falhas << _comLocal(f, localDe(f));
  if (totais) {
    r.falharam = somar(_numero(*totais, QStringLiteral("failed")).value_or(0),
                       _numero(*totais, QStringLiteral("errors?")).value_or(0));
    r.passaram = _numero(*totais, QStringLiteral("passed")).value_or(0);
    // Stays empty when the totals do not mention skipped tests, so the block omits it, whereas a
    // missing "passed" is shown as 0.
    r.pulados = _numero(*totais, QStringLiteral("skipped"));
  } else {
    r.falharam = falhas.size();
  }
  return r;
}

// A totals line is required: numbered failures alone are not enough to recognise the format.
// Failures are read in a second pass, once the totals are known.
std::optional<ResumoDeTestes> _phpunit(const QList<Linha> &linhas) {
  std::optional<qint64> total;
  qint64 falharam = 0, pulados = 0;
  const auto campo = [](const QString &resto, const char *nome) -> qint64 {
    const QRegularExpression r(QString::fromLatin1(nome) + QStringLiteral(": (\\d+)"));
    const auto m = r.match(resto);
    return m.hasMatch() ? inteiro(m.capturedView(1)).value_or(0) : 0;
  };
  for (const Linha &l : linhas) {
    if (comeca(l, u"OK (")) {
      const auto m = casar(_okPhpunit(), l);
      if (m.hasMatch()) {
        total = inteiro(m.capturedView(1)).value_or(0);
        // The last totals line decides everything, so an OK line also clears the failures and
        // skips of an earlier one.
        falharam = pulados = 0;
      }
    } else if (comeca(l, u"Tests: ")) {
      const auto m = casar(_totaisPhpunit(), l);
      if (m.hasMatch()) {
        total = inteiro(m.capturedView(1)).value_or(0);
        const QString resto = m.captured(2);
        falharam = somar(campo(resto, "Errors"), campo(resto, "Failures"));
        pulados = somar(campo(resto, "Skipped"), campo(resto, "Incomplete"));
      }
    }
  }
  if (!total) return std::nullopt;
  ResumoDeTestes r;
  r.executor = QStringLiteral("phpunit");
  QStringList falhas;
  for (qsizetype i = 0; i < linhas.size(); ++i) {
    const auto m = casar(_falhaPhpunit(), linhas[i]);
    if (!m.hasMatch()) continue;
    std::optional<QString> local;
    // Looks at up to 79 lines below the failure and stops at the next numbered one, whose location
    // is not this test's. Frames under "/vendor/" are passed over to reach the project's own code.
    for (qsizetype j = i + 1; j < linhas.size() && j < i + 80; ++j) {
      if (casa(_falhaPhpunit(), linhas[j])) break;
      const auto l = casar(_localPhpunit(), linhas[j]);
      if (l.hasMatch() && !l.capturedView(1).contains(u"/vendor/")) {
        local = l.captured(1) + QLatin1Char(':') + l.captured(2);
        break;
      }
    }
    falhas << _comLocal(m.captured(2), local);
  }
  r.falhas = _semRepetir(falhas);
  // PHPUnit prints no passed count, so it is what remains: "Tests: 10, Assertions: 20, Errors: 1,
  // Failures: 2, Skipped: 1." gives 10 - 3 - 1 = 6. The clamp keeps it from going below zero when
  // the parts exceed the total.
  r.passaram = std::clamp<qint64>(*total - falharam - pulados, 0, *total);
  r.falharam = falharam;
  r.pulados = pulados;
  return r;
}

// Both runners share one parser because their reports differ mainly in the totals line: "Tests:  1
// failed, 3 total" is jest, "Tests  1 failed | 2 passed (3)" is vitest. The last such line read
// sets both the counts and the runner's name.
std::optional<ResumoDeTestes> _jestOuVitest(const QList<Linha> &linhas) {
  std::optional<QString> totais;
  bool vitest = false;
  QStringList cruzados;
  for (const Linha &l : linhas) {
    if (l.texto.contains(u"Tests")) {
      if (const auto m = casar(_totaisJest(), l); m.hasMatch()) {
        totais = m.captured(1);
        vitest = false;
      } else if (const auto v = casar(_totaisVitest(), l); v.hasMatch()) {
        totais = v.captured(1);
        vitest = true;
      }
    }
    if (l.texto.contains(u'✕') || l.texto.contains(u'×')) {
      const auto m = casar(_xisJest(), l);
      if (m.hasMatch()) cruzados << m.captured(1);
    }
  }
  if (!totais && cruzados.isEmpty()) return std::nullopt;

  // Recognises the heading of a failure's details in either format. The plain searches come first
  // so that most lines never reach an expression.
  const auto cabecalho = [](QStringView l) -> std::optional<QString> {
    if (l.contains(u'●'))
      if (const auto m = casar(_cabecalhoJest(), l); m.hasMatch()) return m.captured(1).trimmed();
    if (l.contains(u"FAIL"))
      if (const auto m = casar(_falhaVitest(), l); m.hasMatch()) return m.captured(1).trimmed();
    return std::nullopt;
  };
  QStringList cabecalhos;
  for (qsizetype i = 0; i < linhas.size(); ++i) {
    const std::optional<QString> c = cabecalho(linhas[i]);
    // Jest prints "● Console" above captured console output; it is not a failure.
    if (!c || *c == u"Console") continue;
    std::optional<QString> local;
    // A suite that could not run is listed without a location. The "›" exception is for a real
    // test, under a suite, whose heading happens to start with those words.
    if (!c->startsWith(u"Test suite failed to run") || c->contains(u'›')) {
      for (qsizetype j = i + 1; j < linhas.size() && j < i + 60; ++j) {
        if (cabecalho(linhas[j])) break;
        const auto m = casar(_localJs(), linhas[j]);
        if (m.hasMatch() && !m.capturedView(1).contains(u"node_modules")) {
          local = m.captured(1) + QLatin1Char(':') + m.captured(2);
          break;
        }
      }
    }
    cabecalhos << _comLocal(*c, local);
  }

  ResumoDeTestes r;
  r.executor = vitest ? QStringLiteral("vitest") : QStringLiteral("jest");
  // Headings are preferred because they can carry a location; the crossed lines stand in only when
  // no heading was found.
  r.falhas = _semRepetir(cabecalhos.isEmpty() ? cruzados : cabecalhos);
  if (totais) {
    const QString t = QString(*totais).replace(QLatin1Char('|'), QLatin1Char(','));
    r.passaram = _numero(t, QStringLiteral("passed")).value_or(0);
    r.falharam = _numero(t, QStringLiteral("failed")).value_or(0);
    r.pulados = somar(_numero(t, QStringLiteral("skipped")).value_or(0), _numero(t, QStringLiteral("todo")).value_or(0));
  } else {
    r.falharam = cruzados.size();
  }
  return r;
}

// Progress lines such as "00:05 +12 ~1 -2: name" carry running totals, so the last one alone gives
// 12 passed, 1 skipped and 2 failed. An absent "~" or "-" part reads as 0.
std::optional<ResumoDeTestes> _dartTest(const QList<Linha> &linhas) {
  std::optional<QRegularExpressionMatch> ultima;
  QStringList falhas;
  for (qsizetype i = 0; i < linhas.size(); ++i) {
    const auto m = casar(_progressoDart(), linhas[i]);
    if (!m.hasMatch()) continue;
    ultima = m;
    QString descricao = m.captured(4);
    if (!descricao.endsWith(u" [E]")) continue;
    // Drops the four characters of " [E]", the mark of a failed test.
    descricao.chop(4);
    std::optional<QString> local;
    for (qsizetype j = i + 1; j < linhas.size(); ++j) {
      if (casa(_progressoDart(), linhas[j])) break;
      // The match reads its text in place: the text outlives it.
      const QString comEspaco = linhas[j].texto.toString() + QLatin1Char(' ');
      // The blank added above is needed because trailing blanks were cut from the lines, while the
      // first form, "a_test.dart 12:5", must be followed by one.
      const auto l = casar(_localDart(), comEspaco);
      if (l.hasMatch()) {
        // The pattern has two alternatives with their own groups: 1 and 2 for "file line:column",
        // 3 and 4 for a location in parentheses.
        const bool primeira = l.hasCaptured(1);
        local = l.captured(primeira ? 1 : 3) + QLatin1Char(':') + l.captured(primeira ? 2 : 4);
        break;
      }
    }
    falhas << _comLocal(descricao.trimmed(), local);
  }
  if (!ultima) return std::nullopt;
  ResumoDeTestes r;
  r.executor = QStringLiteral("flutter/dart test");
  r.passaram = inteiro(ultima->capturedView(1)).value_or(0);
  r.pulados = inteiro(ultima->capturedView(2)).value_or(0);
  r.falharam = inteiro(ultima->capturedView(3)).value_or(0);
  r.falhas = _semRepetir(falhas);
  return r;
}

}  // namespace

Linhas _linhas(const QString &saida) {
  Linhas r{saida, {}};
  // Has to happen before any view is taken, since removing text moves the characters the views
  // would point to.
  if (r.texto.contains(u'\x1B')) r.texto.remove(_ansi());
  // Split at "\r\n", "\r" or "\n": each line is a view of the text,
  // already cut and without its trailing blanks.
  const QStringView t(r.texto);
  const auto acrescentar = [&r](QStringView l) {
    if (l.size() > kLinhaMaxima) l.truncate(kLinhaMaxima);
    qsizetype fim = l.size();
    while (fim > 0 && l.at(fim - 1).isSpace()) --fim;
    // The head starts as zeros and receives at most the line's own length; `comeca` and `recuada`
    // rely on those zeros for short lines.
    Linha linha{l.first(fim), {}};
    std::copy_n(linha.texto.utf16(), std::min<qsizetype>(fim, std::extent_v<decltype(Linha::cabeca)>), linha.cabeca);
    r.linhas << linha;
  };
  // Line feeds are found by Qt's vectorised search, and carriage returns
  // then inside each line: a "\r" before a "\n" is one break with it.
  qsizetype inicio = 0;
  for (qsizetype fim; (fim = t.indexOf(u'\n', inicio)) >= 0; inicio = fim + 1) {
    // Stops at a "\r" that sits right before the "\n", leaving it to the next statement. In
    // "a\rb\r\n" this loop adds "a", and the line after it adds "b" without its "\r", so no empty
    // line appears between them.
    for (qsizetype cr; (cr = t.sliced(inicio, fim - inicio).indexOf(u'\r')) >= 0 && inicio + cr + 1 < fim;
         inicio += cr + 1)
      acrescentar(t.sliced(inicio, cr));
    acrescentar(t.sliced(inicio, (fim > inicio && t[fim - 1] == u'\r' ? fim - 1 : fim) - inicio));
  }
  // What follows the last "\n" has no line feed to pair with, so here every "\r" ends a line. The
  // final piece is added even when empty, so the list has at least one line.
  for (qsizetype cr; (cr = t.sliced(inicio).indexOf(u'\r')) >= 0; inicio += cr + 1) acrescentar(t.sliced(inicio, cr));
  acrescentar(t.sliced(inicio));
  return r;
}

}  // namespace resumo_de_testes

using namespace resumo_de_testes;

// A count that is empty is left out, while a zero is printed: "[Resumo dos testes — pytest] 12
// passaram, 0 falharam". The label, when given, follows the runner's name.
QString ResumoDeTestes::bloco(const std::optional<QString> &rotulo) const {
  QStringList contagens;
  if (passaram) contagens << QString::number(*passaram) + QStringLiteral(" passaram");
  if (falharam) contagens << QString::number(*falharam) + QStringLiteral(" falharam");
  if (pulados) contagens << QString::number(*pulados) + QStringLiteral(" pulados");
  QString r = QStringLiteral("[Resumo dos testes — ") + executor;
  if (rotulo) r += QStringLiteral(": ") + *rotulo;
  r += QStringLiteral("] ") + (contagens.isEmpty() ? QStringLiteral("totais não informados") : contagens.join(QStringLiteral(", ")));
  if (!falhas.isEmpty()) {
    r += QStringLiteral("\nFalhas:");
    // Caps the list at 30 names: with 34 failures, 30 are written and then "… mais 4".
    for (qsizetype i = 0; i < falhas.size() && i < 30; ++i) r += QStringLiteral("\n- ") + falhas[i];
    if (falhas.size() > 30) r += QStringLiteral("\n- … mais ") + QString::number(falhas.size() - 30);
  }
  return r;
}

std::optional<ResumoDeTestes> resumirSaidaDeTestes(const QString &saida) {
  // Held in a variable so that the text outlives the parsers. An output mixing two formats is
  // summarised only by the parser that comes first in the list.
  const Linhas linhas = _linhas(saida);
  for (auto parser : {_cargo, _goTest, _pytest, _phpunit, _jestOuVitest, _dartTest})
    if (std::optional<ResumoDeTestes> r = parser(linhas.linhas)) return r;
  return std::nullopt;
}

namespace {

// The summary goes before an output the caller handed over in the output's
// own buffer: grown where it lies, its pages already written stay, where a
// fresh copy of a long output spent most of its time faulting new ones in.
QString antepor(const QString &cabeca, QString texto) {
  // A shared buffer would have to be copied by the resize anyway, so plain concatenation does it
  // in one step.
  if (!texto.isDetached()) return cabeca + texto;
  const qsizetype n = texto.size(), k = cabeca.size();
  texto.resize(n + k);
  char16_t *d = reinterpret_cast<char16_t *>(texto.data());
  // The text moves up before the head is written over its old place, and the two ranges overlap,
  // which memcpy does not allow. With 5 characters and a head of 3, positions 0 to 4 move to 3 to
  // 7.
  std::memmove(d + k, d, size_t(n) * sizeof(char16_t));
  std::copy_n(cabeca.utf16(), k, d);
  return texto;
}

}  // namespace

QString saidaComResumoDeTestes(QStringList saidas, const QString &raiz) {
  QStringList blocos;
  for (const QString &saida : std::as_const(saidas)) {
    const std::optional<ResumoDeTestes> r = resumirSaidaDeTestes(saida);
    if (!r) continue;
    std::optional<QString> rotulo;
    // Without a line feed the index is -1, and `left` then gives the whole string. A first line "$
    // cargo test" becomes the label "cargo test", used only when several outputs need telling
    // apart.
    const QString primeira = saida.left(saida.indexOf(QLatin1Char('\n')));
    if (saidas.size() >= 2 && primeira.startsWith(u"$ ")) rotulo = primeira.mid(2);
    QString b = r->bloco(rotulo);
    // Shortens paths in the block only; the complete output keeps them. The separator belongs to
    // the prefix so that root "/p/app" turns "/p/app/a.rs" into "a.rs" but leaves "/p/app2/a.rs"
    // alone. An empty root is skipped because its prefix would be a lone "/", stripping every
    // slash.
    if (!raiz.isEmpty()) {
      QString prefixo = raiz;
      if (!raiz.endsWith(u'/') && !raiz.endsWith(u'\\'))
        prefixo += raiz.contains(u'\\') ? QLatin1Char('\\') : QLatin1Char('/');
      b.replace(prefixo, QString());
    }
    blocos << b;
  }
  const QString separador = QStringLiteral("\n\n");
  // A single output is moved out, not copied, so that `antepor` can grow its buffer in place if
  // nobody else shares it. This must follow the loop, which still reads the list.
  QString completa = saidas.size() == 1 ? std::move(saidas.first()) : saidas.join(separador);
  if (blocos.isEmpty()) return completa;
  return antepor(blocos.join(separador) + QStringLiteral("\n\n--- Saída completa ---\n"), std::move(completa));
}
