/*
 * Reads the program's sources as plain text and compares the phrases found there with the
 * translation tables. literaisDoPrograma walks the folders and gives each file to literaisDaBusca,
 * which blanks the comments, finds the calls by regular expression and reads their argument with
 * pularEspacos and lerAspas. Those two share a position passed by reference, so each goes on where
 * the other stopped. The first test runs the reader on a small sample with known results, and the
 * second runs it on the real tree and gathers the gaps into one message.
 */
#include "support/pastas_de_teste.h"
// Every literal the code passes to the translation lookup has a row in each
// table, with the same placeholders.
#include "core/shell/idioma.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

struct Literal {
  QString texto;
  QString onde;  // file:line
};

bool ehIdent(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }

// Moves i to the next character that is neither space nor comment. It can leave i at s.size(), so
// callers check the bound before they index.
void pularEspacos(const QString &s, qsizetype &i) {
  while (i < s.size()) {
    if (s[i].isSpace()) {
      ++i;
    } else if (s.mid(i, 2) == QLatin1String("//")) {
      while (i < s.size() && s[i] != QLatin1Char('\n')) ++i;
    } else if (s.mid(i, 2) == QLatin1String("/*")) {
      const qsizetype fim = s.indexOf(QLatin1String("*/"), i + 2);
      // A block comment that is not closed runs to the end of the text.
      i = fim < 0 ? s.size() : fim + 2;
    } else {
      return;
    }
  }
}

// One quoted literal at i (C++ or JavaScript escapes); advances past it.
std::optional<QString> lerAspas(const QString &s, qsizetype &i) {
  // With no quote at i the position stays where it was, which lets the caller's loop take this
  // result as the end of a row of adjacent literals.
  if (i >= s.size() || (s[i] != QLatin1Char('"') && s[i] != QLatin1Char('\''))) return std::nullopt;
  const QChar aspa = s[i++];
  QString out;
  while (i < s.size() && s[i] != aspa) {
    // A literal does not span lines, so a raw line break means that the quote opened none.
    if (s[i] == QLatin1Char('\n')) return std::nullopt;
    if (s[i] == QLatin1Char('\\') && i + 1 < s.size()) {
      const QChar e = s[++i];
      if (e == QLatin1Char('n')) out += QLatin1Char('\n');
      else if (e == QLatin1Char('t')) out += QLatin1Char('\t');
      else out += e;
      ++i;
      continue;
    }
    out += s[i++];
  }
  if (i >= s.size()) return std::nullopt;
  ++i;
  return out;
}

// Comments blanked out (line breaks kept), strings left as they are.
QString semComentarios(QString s) {
  // Characters are replaced, not removed, so each offset and line number in the result still
  // matches the source.
  for (qsizetype i = 0; i < s.size(); ++i) {
    const QChar c = s[i];
    if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
      // Strings are stepped over first, so that // inside quotes is not taken for a comment. The
      // character after a backslash is skipped, so \" does not end the string. A line break does
      // end it, which keeps a lone apostrophe from swallowing the lines below.
      for (++i; i < s.size() && s[i] != c && s[i] != QLatin1Char('\n'); ++i)
        if (s[i] == QLatin1Char('\\')) ++i;
    } else if (s.mid(i, 2) == QLatin1String("//")) {
      for (; i < s.size() && s[i] != QLatin1Char('\n'); ++i) s[i] = QLatin1Char(' ');
    } else if (s.mid(i, 2) == QLatin1String("/*")) {
      for (; i < s.size() && s.mid(i, 2) != QLatin1String("*/"); ++i)
        if (s[i] != QLatin1Char('\n')) s[i] = QLatin1Char(' ');
      // Blanks both characters of the closing mark. The extra step of i, with the loop's own,
      // moves past them.
      if (i < s.size()) s[i] = s[i + 1] = QLatin1Char(' ');
      ++i;
    }
  }
  return s;
}

// The literals passed whole to the lookup: t("…"), traduzir("…"),
// Idioma::instance().texto("…"), Idioma.t("…") in QML, with or without
// QStringLiteral and with adjacent C++ literals joined. A call whose argument
// is not one literal (a variable, a sum) is not counted.
QList<Literal> literaisDaBusca(const QString &fonte, const QString &arquivo) {
  // The word boundary lets "Idioma.t(" match and keeps "format(" out. The match ends just after
  // the opening parenthesis, where the argument starts. A bare "texto(" does not match, because
  // that name needs instance() before it.
  static const QRegularExpression chamada(
      QStringLiteral("(\\b(t|traduzir)|instance\\(\\)\\s*\\.\\s*texto)\\s*\\("));
  const QString codigo = semComentarios(fonte);
  static const QStringList palavrasAntes{QStringLiteral("return"), QStringLiteral("co_return"),
                                         QStringLiteral("throw"), QStringLiteral("else"), QStringLiteral("case")};
  QList<Literal> achados;
  auto it = chamada.globalMatch(codigo);
  while (it.hasNext()) {
    const auto m = it.next();
    // "QString t(" declares, "return t(" calls.
    qsizetype a = m.capturedStart() - 1;
    while (a >= 0 && codigo[a].isSpace()) --a;
    if (a >= 0 && ehIdent(codigo[a])) {
      qsizetype b = a;
      while (b >= 0 && ehIdent(codigo[b])) --b;
      // With "return t(" at the start of the text, a is 5 and b ends at -1, so mid(0, 6) gives
      // "return" and the call is kept. With "QString t(" the word is not in the list and the match
      // is dropped.
      if (!palavrasAntes.contains(codigo.mid(b + 1, a - b))) continue;
    }
    qsizetype i = m.capturedEnd();
    pularEspacos(codigo, i);
    int envoltorios = 0;
    // "u8" has to come before "u": the loop stops at the first prefix that fits, and "u" would
    // match u8 and then find an 8 where the quote is expected.
    for (const char *e : {"QStringLiteral", "QString::fromUtf8", "QLatin1String", "u8", "u"}) {
      const QString w = QString::fromLatin1(e);
      if (codigo.mid(i, w.size()) != w) continue;
      qsizetype j = i + w.size();
      if (w.startsWith(QLatin1Char('Q'))) {
        pularEspacos(codigo, j);
        if (j >= codigo.size() || codigo[j] != QLatin1Char('(')) break;
        // Counted because each wrapper adds a closing parenthesis that has to be found after the
        // literal.
        ++envoltorios;
        i = j + 1;
      } else if (j < codigo.size() && codigo[j] == QLatin1Char('"')) {
        i = j;
      }
      break;
    }
    QString texto;
    bool algum = false;
    for (;;) {
      pularEspacos(codigo, i);
      const auto pedaco = lerAspas(codigo, i);
      if (!pedaco) break;
      texto += *pedaco;
      algum = true;
    }
    if (!algum) continue;
    bool fecha = true;
    // Expects one closing parenthesis per wrapper and one for the call. In t(QStringLiteral("Olá
    // ") + nome) the first is found, then a plus sign, so the sum is not counted as a literal.
    for (int k = 0; k <= envoltorios && fecha; ++k) {
      pularEspacos(codigo, i);
      fecha = i < codigo.size() && codigo[i] == QLatin1Char(')');
      ++i;
    }
    if (!fecha) continue;
    // Counts the line breaks before the call, which works on the blanked text because
    // semComentarios keeps them.
    const int linha = int(codigo.left(m.capturedStart()).count(QLatin1Char('\n'))) + 1;
    achados << Literal{texto, arquivo + QLatin1Char(':') + QString::number(linha)};
  }
  return achados;
}

// Returns a set, so a translation may change the order of the placeholders or repeat one, but not
// drop, add or rename any.
QSet<QString> marcadores(const QString &s) {
  static const QRegularExpression re(QStringLiteral("\\{[A-Za-z_]+\\}"));
  QSet<QString> m;
  auto it = re.globalMatch(s);
  while (it.hasNext()) m.insert(it.next().captured());
  return m;
}

// The program's sources: everything but tests, tools, benchmarks and builds.
QList<Literal> literaisDoPrograma() {
  const QDir raiz(aoLadoDoTeste(VEXORA_FONTES));
  const QStringList fora{QStringLiteral("tests"), QStringLiteral("tools"), QStringLiteral("bench"),
                         QStringLiteral("scripts"), QStringLiteral("docs"), QStringLiteral("cmake")};
  QList<Literal> todos;
  for (const QString &pasta : raiz.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    if (fora.contains(pasta) || pasta.startsWith(QLatin1String("build")) || pasta.startsWith(QLatin1Char('.')))
      continue;
    QDirIterator it(raiz.filePath(pasta), {QStringLiteral("*.cpp"), QStringLiteral("*.h"), QStringLiteral("*.qml")},
                    QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString caminho = it.next();
      if (caminho.contains(QLatin1String("node_modules")) || caminho.endsWith(QLatin1String("idioma_tabelas.cpp")))
        continue;
      QFile f(caminho);
      // A file that does not open is passed over. The minimum count in the last test catches a
      // scan that found next to nothing.
      if (!f.open(QIODevice::ReadOnly)) continue;
      todos << literaisDaBusca(QString::fromUtf8(f.readAll()), raiz.relativeFilePath(caminho));
    }
  }
  return todos;
}

} // namespace

TEST(TextosTraduzidos, LeitorAchaAsFormasDeChamadaEIgnoraOResto) {
  const QString codigo = QStringLiteral(
      "x = t(QStringLiteral(\"Abrir\"));\n"
      "return traduzir(\"Uma frase \"\n   \"em dois pedaços.\");\n"
      "text: Idioma.t(\"Sair do Vexora?\")\n"
      "label: Idioma.t('Com \\\"aspas\\\"')\n"
      "QString t(const QString &f);\n"
      "SQLite::Transaction t(db, x);\n"
      "QString texto(\"nao e busca\");\n"
      "auto v = texto(\"chave\"); // t(\"comentario\")\n"
      "/* t(\"bloco\") */ w = t(\"// nao e comentario\");\n"
      "t(QStringLiteral(\"Olá \") + nome);\n"
      "y = t(variavel);\n"
      "z = Idioma::instance().texto(QStringLiteral(\"Linha\\nquebrada\"));\n");
  QStringList achados;
  for (const Literal &l : literaisDaBusca(codigo, QStringLiteral("a.cpp"))) achados << l.texto;
  // The six phrases come in source order with their escapes decoded. The declarations, the bare
  // texto call, the commented calls, the sum and the variable give nothing.
  EXPECT_EQ(achados, (QStringList{QStringLiteral("Abrir"), QStringLiteral("Uma frase em dois pedaços."),
                                  QStringLiteral("Sair do Vexora?"), QStringLiteral("Com \"aspas\""),
                                  QStringLiteral("// nao e comentario"), QStringLiteral("Linha\nquebrada")}));
}

TEST(TextosTraduzidos, CadaLiteralDaBuscaTemLinhaNasTresTabelasComOsMesmosMarcadores) {
  const QList<Literal> literais = literaisDoPrograma();
  ASSERT_GT(literais.size(), 50);  // the scan reached the sources
  QStringList faltas;
  QSet<QString> vistos;
  for (const Literal &l : literais) {
    for (const char *codigo : {"en", "es", "ja"}) {
      const QString lingua = QString::fromLatin1(codigo);
      const QString chave = lingua + QLatin1Char('|') + l.texto;
      // A phrase used in several places is checked once per language, and a missing row is
      // reported with the first place where it was found.
      if (vistos.contains(chave)) continue;
      vistos.insert(chave);
      const auto &tabela = tabelasDeTraducao()[lingua];
      const auto linha = tabela.constFind(l.texto);
      if (linha == tabela.constEnd())
        faltas << lingua + QStringLiteral(" sem linha: \"") + l.texto + QStringLiteral("\" (") + l.onde + QLatin1Char(')');
      else if (marcadores(*linha) != marcadores(l.texto))
        faltas << lingua + QStringLiteral(" muda os marcadores: \"") + l.texto + QLatin1Char('"');
    }
  }
  EXPECT_TRUE(faltas.isEmpty()) << faltas.size() << " faltas:\n" << faltas.join(QLatin1Char('\n')).toStdString();
}
