/*
 * Checks how code becomes coloured text: an analysis gives a tree of nodes with classes, the theme
 * turns those classes into styled spans, and flattening gives a plain sequence of runs. The spans
 * are cached by language, theme and text, with the least recently used entry leaving first. The
 * tests look at each stage separately and also at the asynchronous call that joins them, which
 * they run to its end before reading the cache.
 */
#include "impressao.h"
#include "support/rodar.h"
#include "data/base/texto.h"
#include "ui/mensagem/realce.h"

#include <QHash>
#include <gtest/gtest.h>

namespace {

// Each leaf's text with the innermost class around it.
void folhas(const QList<NoDeRealce> &nos, const QString &classe, QStringList &r) {
  for (const NoDeRealce &n : nos) {
    const QString c = n.classe.isEmpty() ? classe : n.classe;
    if (n.texto) {
      // Blank leaves and leaves with no class around them are skipped, and the rest are trimmed.
      // In "return 0;" the number is therefore listed as "0=number", whatever spaces surround it.
      if (!c.isEmpty() && !n.texto->trimmed().isEmpty()) r << n.texto->trimmed() + u'=' + c;
    } else folhas(n.filhos, c, r);
  }
}

} // namespace

TEST(Realce, LinguagensDaoOsSpansDoTema) {
  Realcador realcador;
  const TemaDeCodigo &tema = temaCodigoVexora(false);
  struct Caso {
    const char *linguagem;
    const char *codigo;
    QStringList contem;
  };
  const Caso casos[] = {
      {"cpp", "return 0; // fim", {QStringLiteral("return=keyword"), QStringLiteral("0=number"), QStringLiteral("// fim=comment")}},
      {"python", "def f():\n    return 'a'", {QStringLiteral("def=keyword"), QStringLiteral("'a'=string")}},
      {"json", "{\"a\": 1}", {QStringLiteral("\"a\"=attr"), QStringLiteral("1=number")}},
      {"xml", "<a href=\"x\">", {QStringLiteral("a=name"), QStringLiteral("href=attr"), QStringLiteral("\"x\"=string")}},
      {"bash", "echo $HOME", {QStringLiteral("echo=built_in"), QStringLiteral("$HOME=variable")}},
      {"javascript", "const x = true;", {QStringLiteral("const=keyword"), QStringLiteral("true=literal")}},
  };
  for (const Caso &c : casos) {
    SCOPED_TRACE(c.linguagem);
    const ResultadoDoRealce r = realcador.analisar(QString::fromUtf8(c.linguagem), QString::fromUtf8(c.codigo)).result();
    ASSERT_TRUE(r.ok) << r.erro.toStdString();
    QStringList achadas;
    folhas(r.nos, {}, achadas);
    const auto spans = rodar(realcador.spansDeCodigo(QString::fromUtf8(c.linguagem), tema, QString::fromUtf8(c.codigo)));
    // Only the listed pairs are required, so a grammar may mark more parts of the code without
    // failing the case.
    for (const QString &e : c.contem) EXPECT_TRUE(achadas.contains(e)) << achadas.join(u' ').toStdString();
    // Nothing is lost: the runs give back the code.
    QString junto;
    for (const TrechoDeCodigo &t : achatar(spans)) junto += t.texto;
    EXPECT_EQ(junto, QString::fromUtf8(c.codigo));
  }
}

TEST(Realce, LinguagemDesconhecidaFalhaLimpaEVaiAoCache) {
  Realcador realcador;
  EXPECT_FALSE(realcador.analisar(QStringLiteral("klingon"), QStringLiteral("x")).result().ok);
  const auto spans = rodar(realcador.spansDeCodigo(QStringLiteral("klingon"), temaCodigoVexora(true), QStringLiteral("qapla'")));
  ASSERT_EQ(spans.size(), 1);
  // The analysis fails for this language, yet the caller still gets the whole text as one run
  // without a style. That plain result is cached like a coloured one.
  EXPECT_EQ(spans[0].texto, QStringLiteral("qapla'"));
  EXPECT_FALSE(spans[0].estilo);
  EXPECT_TRUE(realcador.doCache(QStringLiteral("klingon"), temaCodigoVexora(true), QStringLiteral("qapla'")));
}

TEST(Realce, CacheUsaOTemaOTextoEOMenosUsadoSai) {
  Realcador realcador;
  const TemaDeCodigo &claro = temaCodigoVexora(false);
  const QString x = QStringLiteral("int x;");
  rodar(realcador.spansDeCodigo(QStringLiteral("cpp"), claro, x));
  // The same language and text under the other theme is a miss, since the cached spans already
  // carry the theme's colours.
  EXPECT_FALSE(realcador.doCache(QStringLiteral("cpp"), temaCodigoVexora(true), x));
  // Starting at 1 leaves room for the entry made above, so the cache ends exactly full and nothing
  // has been evicted yet.
  for (int i = 1; i < Realcador::entradasDoCache; ++i)
    rodar(realcador.spansDeCodigo(QStringLiteral("plaintext"), claro, QString::number(i)));
  ASSERT_TRUE(realcador.doCache(QStringLiteral("cpp"), claro, x));  // now the most recent
  // This is one entry too many. The lookup just before moved the C++ text to the front, so the
  // oldest entry is now the text "1", and that one leaves.
  rodar(realcador.spansDeCodigo(QStringLiteral("plaintext"), claro, QStringLiteral("novo")));
  EXPECT_EQ(realcador.tamanhoDoCache(), Realcador::entradasDoCache);
  EXPECT_TRUE(realcador.doCache(QStringLiteral("cpp"), claro, x));
  EXPECT_FALSE(realcador.doCache(QStringLiteral("plaintext"), claro, QStringLiteral("1")));
}

TEST(Realce, DoisTextosComOMesmoHashNaoDividemSpans) {
  // Two texts of one length and one FNV-1a hash.
  QHash<quint32, QString> vistos;
  QString a, b;
  for (int i = 0; a.isEmpty(); ++i) {
    // Padding the counter to seven digits keeps the texts at one length, from "v0000000" on, so
    // the length cannot tell the colliding pair apart.
    const QString t = QStringLiteral("v%1").arg(i, 7, 10, QLatin1Char('0'));
    const quint32 h = texto::fnv1a(t);
    // With a well-spread 32-bit hash a repeat is expected after roughly 80,000 texts, far fewer
    // than the seven digits can number.
    if (vistos.contains(h)) {
      a = vistos.value(h);
      b = t;
    }
    vistos.insert(h, t);
  }
  Realcador realcador;
  const TemaDeCodigo &tema = temaCodigoVexora(false);
  rodar(realcador.spansDeCodigo(QStringLiteral("plaintext"), tema, a));
  // Only the first text was coloured. The second has the same hash and length and must still miss,
  // or it would be shown with the other text's content.
  EXPECT_FALSE(realcador.doCache(QStringLiteral("plaintext"), tema, b));
  const auto spans = rodar(realcador.spansDeCodigo(QStringLiteral("plaintext"), tema, b));
  EXPECT_EQ(achatar(spans).front().texto, b);
}

TEST(Realce, TemaELinguagemDaExtensao) {
  const TemaDeCodigo &claro = temaCodigoVexora(false);
  // Comparing addresses shows that each call gives the same theme object, so a caller may keep the
  // reference.
  EXPECT_EQ(&claro, &temaCodigoVexora(false));
  EXPECT_EQ(claro.value(QStringLiteral("keyword")).cor, QColor(QStringLiteral("#CF222E")));
  EXPECT_EQ(claro.value(QStringLiteral("keyword")).peso, 600);
  EXPECT_EQ(temaCodigoVexora(true).value(QStringLiteral("string")).cor, QColor(QStringLiteral("#C3E88D")));
  EXPECT_FALSE(claro.contains(QStringLiteral("formula")));
  EXPECT_EQ(claro.value(QStringLiteral("deletion")).cor, std::nullopt);
  EXPECT_EQ(linguagemDaExtensao(QStringLiteral("vue")), QStringLiteral("xml"));
  EXPECT_EQ(linguagemDaExtensao(QStringLiteral("hpp")), QStringLiteral("cpp"));
  EXPECT_EQ(linguagemDaExtensao(QStringLiteral("go")), QStringLiteral("go"));
  // An extension with no entry of its own can pass through unchanged, as "go" does, but an empty
  // one becomes plain text.
  EXPECT_EQ(linguagemDaExtensao(QString()), QStringLiteral("plaintext"));
}

TEST(Realce, SpansAninhadosHerdamOEstilo) {
  const TemaDeCodigo &tema = temaCodigoVexora(false);
  NoDeRealce folha;
  folha.texto = QStringLiteral("x");
  NoDeRealce forte;
  // The node has two class names and the theme knows only the first. The unknown one must be
  // ignored without losing the weight that "strong" gives.
  forte.classe = QStringLiteral("strong desconhecida");
  forte.filhos = {folha};
  NoDeRealce comentario;
  comentario.classe = QStringLiteral("comment");
  comentario.filhos = {forte};
  const auto trechos = achatar(spansDeNos({comentario}, tema));
  ASSERT_EQ(trechos.size(), 1);
  // Colour and italics come from the outer comment and the weight from the inner node, so the
  // leaf's style is merged from both levels.
  EXPECT_EQ(trechos[0].estilo.cor, QColor(QStringLiteral("#6E7781")));
  EXPECT_EQ(trechos[0].estilo.italico, true);
  EXPECT_EQ(trechos[0].estilo.peso, 700);
  // The newline splits the text into two entries, the "<" is escaped, and the two leading spaces
  // become non-breaking ones so that HTML does not collapse the indentation.
  EXPECT_EQ(htmlPorLinha({{QStringLiteral("a<\n  b"), {}}}), (QStringList{QStringLiteral("a&lt;"), QStringLiteral("&nbsp;&nbsp;b")}));
}
