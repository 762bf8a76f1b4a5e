#include "data/base/json.h"
#include "data/base/texto.h"

#include <gtest/gtest.h>

TEST(Texto, CorteNuncaPartePar) {
  const QString s = QStringLiteral("ab") + QString::fromUcs4(U"😀") + QStringLiteral("c");
  EXPECT_EQ(texto::cortar(s, 3), QStringLiteral("ab"));
  EXPECT_EQ(texto::cortar(s, 4), s.left(4));
  EXPECT_EQ(texto::cortar(s, 10), s);
  EXPECT_EQ(texto::cortar(s, 0), QString());
  EXPECT_EQ(texto::cortarCom(s, 3, QStringLiteral("…")), QStringLiteral("ab…"));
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
