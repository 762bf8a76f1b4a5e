// A list whose rows are replaced tells a view only of the rows that come,
// go or change, checked against a view's own copy rebuilt from the signals.
#include "tests/ui/espelho_do_modelo.h"
#include "ui/comum/linhas_da_lista.h"
#include "ui/comum/mescla_de_linhas.h"

#include <gtest/gtest.h>

inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

namespace {

QList<QVariantMap> linhasDe(const QString &chaves) {
  QList<QVariantMap> r;
  for (const QString &c : chaves.split(QLatin1Char(' '), Qt::SkipEmptyParts))
    r << QVariantMap{{QStringLiteral("chave"), c}, {QStringLiteral("titulo"), QString(c.toUpper())}};
  return r;
}

struct Caso {
  const char *antes, *depois;
  bool reinicia;
  int saem, entram;
};

} // namespace

TEST(MesclaDeLinhas, SoAsLinhasQueVemEVaoSaoDitasEOResetSoQuandoAOrdemMuda) {
  const Caso casos[] = {
      {"a b c d e", "a c e", false, 2, 0},    // narrowing: runs in the middle
      {"a c e", "a b c d e f", false, 0, 3},  // widening, one at the end
      {"a b c", "x b y", false, 2, 2},        // both at once
      {"", "a b", false, 0, 2},
      {"a b", "", false, 2, 0},
      {"a b c", "a b c", false, 0, 0},
      {"a b c", "c b a", true, 0, 0},         // the kept rows change order
      {"a b", "a a b", true, 0, 0},           // a key repeats
      {"a a b", "a b", true, 0, 0},
  };
  for (const Caso &c : casos) {
    const QString antes = QString::fromLatin1(c.antes), depois = QString::fromLatin1(c.depois);
    LinhasDaLista lista({"chave", "titulo"});
    lista.definir(linhasDe(antes));
    EspelhoDoModelo espelho(lista);
    lista.mesclar(linhasDe(depois));
    EXPECT_TRUE(espelho.coerente) << c.antes << " -> " << c.depois;
    EXPECT_EQ(espelho.linhas, espelho.doModelo()) << c.antes << " -> " << c.depois;
    EXPECT_EQ(espelho.reinicios, c.reinicia ? 1 : 0) << c.antes << " -> " << c.depois;
    EXPECT_EQ(espelho.removidas, c.saem) << c.antes << " -> " << c.depois;
    EXPECT_EQ(espelho.inseridas, c.entram) << c.antes << " -> " << c.depois;
    EXPECT_EQ(espelho.mudadas, 0) << c.antes << " -> " << c.depois;
  }
}

TEST(MesclaDeLinhas, UmaLinhaQueFicaComOutroTextoEDitaComoMudada) {
  LinhasDaLista lista({"chave", "titulo"});
  lista.definir(linhasDe(QStringLiteral("a b c d")));
  EspelhoDoModelo espelho(lista);
  QList<QVariantMap> novas = linhasDe(QStringLiteral("b c e"));
  novas[1][QStringLiteral("titulo")] = QStringLiteral("outro");
  lista.mesclar(novas);
  EXPECT_TRUE(espelho.coerente);
  EXPECT_EQ(espelho.linhas, espelho.doModelo());
  EXPECT_EQ(espelho.reinicios, 0);
  EXPECT_EQ(espelho.mudadas, 1);
  EXPECT_EQ(lista.linhas(), novas);
}
