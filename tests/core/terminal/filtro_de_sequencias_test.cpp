/*
 * Feeds terminal output to a FiltroDeSequencias in chunks and compares everything it returns,
 * joined, with the text expected to come out. Table rows cover sequences that pass, are cut,
 * rewritten or dropped, and a fresh filter per row confines remembered state to the chunks of that
 * row. A separate test resets a filter halfway through a sequence.
 */
#include "core/terminal/filtro_de_sequencias.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

// '^' stands for ESC to keep the cases legible, so a case cannot contain a literal caret. Bytes
// are decoded as UTF-8: "e\xcc\x81" becomes e plus the combining mark U+0301.
QString x(const char *s) { return QString::fromUtf8(s).replace(QLatin1Char('^'), QChar(0x1b)); }

// No separator at either end: parametros(3) is "1;1;1". Callers that continue a list add the ';'
// themselves.
QString parametros(int n, const char *valor = "1") {
  QStringList l;
  for (int i = 0; i < n; ++i) l << QString::fromLatin1(valor);
  return l.join(QLatin1Char(';'));
}

struct Caso {
  const char *nome;
  QStringList leituras;
  QString esperado;
};

} // namespace

// What reaches libvterm of each output, read in the chunks given.
TEST(FiltroDeSequencias, Tabela) {
  const QString dezessete = x("^[") + parametros(17) + QLatin1Char('m');
  const QString dezesseis = x("^[") + parametros(16) + QLatin1Char('m');
  const Caso casos[] = {
      {"texto comum", {QStringLiteral("olá\tmundo 😀\r\n")}, QStringLiteral("olá\tmundo 😀\r\n")},
      {"dezesseis parâmetros passam", {dezesseis}, dezesseis},
      {"o décimo sétimo cai", {dezessete}, dezesseis},
      {"com líder", {x("^[?") + parametros(20) + QLatin1Char('h')}, x("^[?") + parametros(16) + QLatin1Char('h')},
      {"subparâmetros contam", {x("^[38:2:1:2:3:4:5:6:7:8:9:1:2:3:4;4:3m")}, x("^[38:2:1:2:3:4:5:6:7:8:9:1:2:3:4;4m")},
      {"cor verdadeira com dois-pontos", {x("^[38:2::10:20:30;4:3m")}, x("^[38:2::10:20:30;4:3m")},
      {"partida entre leituras", {x("^[") + parametros(9), QLatin1Char(';') + parametros(8) + QStringLiteral("mfim")},
       dezesseis + QStringLiteral("fim")},
      {"escape no fim da leitura", {x("a^"), QStringLiteral("[2bz")}, x("a^[2bz")},
      {"valor enorme", {x("^[99999999999C")}, x("^[65535C")},
      {"zeros e ausentes", {x("^[;007H")}, x("^[;7H")},
      {"intermediário", {x("^[2 q^(B^#8")}, x("^[2 q^(B^#8")},
      {"controle no meio age antes", {x("^[1\n;2m")}, x("\n^[1;2m")},
      {"cancelada", {x("^[1;2\x18z")}, QStringLiteral("\x18z")},
      {"escape abandona a anterior", {x("^[1;2^[3m")}, x("^[3m")},
      {"inválida passa como veio", {x("^[1 2m")}, x("^[1 2m")},
      {"repetição como primeiros bytes", {x("^[2bdepois")}, QStringLiteral("depois")},
      {"repetição logo após letra", {x("x^[3b")}, x("x^[3b")},
      {"repetição após letra larga", {x("日^[3b")}, x("日^[3b")},
      {"repetição após controle", {x("x\r^[3b")}, QStringLiteral("x\r")},
      {"repetição após outra sequência", {x("x^[1m^[3b")}, x("x^[1m")},
      {"repetição após marca combinante", {x("e\xcc\x81^[2b")}, x("e\xcc\x81")},
      {"repetição após caractere sem largura", {x("\xe1\x85\xa0^[2b\xe2\x80\x8b^[2b\xc2\x9b^[2b")},
       x("\xe1\x85\xa0\xe2\x80\x8b\xc2\x9b")},
      {"repetição com controle no meio", {x("x^[\r3b")}, QStringLiteral("x\r")},
  };
  for (const Caso &c : casos) {
    FiltroDeSequencias f;
    QString saida;
    // The split row depends on the filter keeping a half-read sequence between calls: 9
    // parameters, then ';' and 8 more, count as 17, and 16 come out.
    for (const QString &l : c.leituras) saida += f.filtrar(l);
    EXPECT_EQ(saida, c.esperado) << c.nome;
  }
}

TEST(FiltroDeSequencias, ReiniciarLargaOQueEstavaPelaMetade) {
  FiltroDeSequencias f;
  // The unfinished sequence is held back, so only the x before it is returned.
  EXPECT_EQ(f.filtrar(x("x^[1;")), QStringLiteral("x"));
  f.reiniciar();
  // Nothing printed since the reset: the repeat has nothing to repeat, and
  // the rest of the old sequence is text.
  EXPECT_EQ(f.filtrar(x("^[2b")), QString());
  EXPECT_EQ(f.filtrar(QStringLiteral("2m")), QStringLiteral("2m"));
}
