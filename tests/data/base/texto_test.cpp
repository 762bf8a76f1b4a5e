#include "data/base/json.h"
#include "data/base/texto.h"

#include <gtest/gtest.h>
#include <limits>
#include <random>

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

// The hand-written compact text is the library's own, byte for byte: every
// escape, well-formed UTF-8 at each length boundary, broken UTF-8 (replaced
// as the library replaces it), numbers of every kind, nesting, and a few
// thousand random byte strings.
TEST(Json, TextoIgualAoDaBiblioteca) {
  auto daBiblioteca = [](const Json &j) { return j.dump(-1, ' ', false, Json::error_handler_t::replace); };
  std::vector<std::string> textos = {"", "a", "\"", "\\", "/", "\x7f", "ação", "😀", "\x80", "\xC0\x80", "\xC2",
                                     "\xE0\x80\x80", "\xE0\xA0\x80", "\xED\x9F\xBF", "\xED\xA0\x80",
                                     "\xEF\xBF\xBF", "\xF0\x90\x80\x80", "\xF4\x8F\xBF\xBF", "\xF4\x90\x80\x80",
                                     "\xF5\x80\x80\x80", "\xFF", "ok\xE2\x82", "\xE2\x82ok", "x\xC3\xA7\xC3"};
  std::string controles;
  for (int c = 0; c < 0x80; ++c) controles += char(c);
  textos.push_back(controles);
  std::mt19937 sorte(20261216);
  for (int i = 0; i < 3000; ++i) {
    std::string t(sorte() % 12, ' ');
    for (char &c : t) {
      const unsigned r = sorte() % 10;
      c = char(r < 3 ? sorte() % 0x80 : r < 5 ? 0x80 + sorte() % 0x40 : 0xC0 + sorte() % 0x40);
    }
    textos.push_back(t);
  }
  for (const std::string &t : textos) {
    const Json j = t;
    ASSERT_EQ(json::texto(j), daBiblioteca(j)) << testing::PrintToString(t);
    Json o = Json::object();
    o[t] = Json::array({t, 1});
    ASSERT_EQ(json::texto(o), daBiblioteca(o)) << testing::PrintToString(t);
  }
  Json d = Json::object();
  d["inteiros"] = Json::array({0, -1, std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max(),
                               std::numeric_limits<std::uint64_t>::max()});
  d["fracoes"] = Json::array({0.1, -0.0, 1e300, 2.5, std::nan(""), 1.0 / 3});
  d["outros"] = Json::array({true, false, nullptr, Json::object(), Json::array(), Json::binary({1, 2, 3})});
  d["aninhado"] = Json{{"z", Json{{"a", Json::array({Json::array({"x\n"})})}}}, {"b", "ü"}};
  EXPECT_EQ(json::texto(d), daBiblioteca(d));
}
