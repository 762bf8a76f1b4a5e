#include "data/base/json.h"
#include "data/base/texto.h"

#include <gtest/gtest.h>
#include <limits>

TEST(Texto, CorteNuncaPartePar) {
  const QString s = QStringLiteral("ab") + QString::fromUcs4(U"😀") + QStringLiteral("c");
  EXPECT_EQ(texto::cortar(s, 3), QStringLiteral("ab"));
  EXPECT_EQ(texto::cortar(s, 4), s.left(4));
  EXPECT_EQ(texto::cortar(s, 10), s);
  EXPECT_EQ(texto::cortar(s, 0), QString());
  EXPECT_EQ(texto::cortarCom(s, 3, QStringLiteral("…")), QStringLiteral("ab…"));
}

TEST(Texto, FinalNuncaPartePar) {
  const QString s = QStringLiteral("a") + QString::fromUcs4(U"😀") + QStringLiteral("bc");
  EXPECT_EQ(texto::finalDe(s, 3), QStringLiteral("bc"));
  EXPECT_EQ(texto::finalDe(s, 4), s.right(4));
  EXPECT_EQ(texto::finalDe(s, 10), s);
  EXPECT_EQ(texto::finalDe(s, 0), QString());
}

TEST(Json, NumeroForaDaFaixaEIlegivelComoTipoErrado) {
  const Json j = Json::parse(R"({"i": 7, "f": -2.9, "enorme": 1e300, "grande": 18446744073709551615,
                                "limite": 9223372036854775807, "int": 3000000000, "t": "5", "b": true})");
  EXPECT_EQ(json::inteiroOpt(j, "i"), 7);
  EXPECT_EQ(json::inteiroOpt(j, "f"), -2);
  EXPECT_EQ(json::inteiroOpt(j, "enorme"), std::nullopt);
  EXPECT_EQ(json::inteiroOpt(j, "grande"), std::nullopt);
  EXPECT_EQ(json::inteiroOpt(j, "limite"), std::numeric_limits<qint64>::max());
  EXPECT_EQ(json::inteiroOpt(j, "t"), std::nullopt);
  EXPECT_EQ(json::inteiro(j, "enorme", -1), -1);
  EXPECT_EQ(json::intOpt(j, "int"), std::nullopt);
  EXPECT_EQ(json::intOpt(j, "i"), 7);
  EXPECT_EQ(json::comoInteiro(Json(9.3e18)), std::nullopt);
  EXPECT_EQ(json::comoInteiro(Json(-9.2e18)), qint64(-9.2e18));
  EXPECT_EQ(json::comoInt(Json(true)), std::nullopt);
  EXPECT_EQ(json::numero(j, "enorme"), 1e300);
  EXPECT_EQ(json::comoReal(Json(std::numeric_limits<double>::infinity())), std::nullopt);
}

TEST(Texto, Fnv1aEstavel) {
  EXPECT_EQ(texto::fnv1a(QString()), 2166136261u);
  EXPECT_EQ(texto::fnv1a(QStringLiteral("a")), (2166136261u ^ 0x61u) * 16777619u);
  EXPECT_NE(texto::fnv1a(QStringLiteral("ab")), texto::fnv1a(QStringLiteral("ba")));
}

TEST(Json, TextoSemEscapesDesnecessarios) {
  Json j;
  j["b"] = "ação/ü";
  j["a"] = 1;
  EXPECT_EQ(json::texto(j), std::string("{\"b\":\"ação/ü\",\"a\":1}"));
  EXPECT_FALSE(json::ler(std::string("{nope")).has_value());
}
