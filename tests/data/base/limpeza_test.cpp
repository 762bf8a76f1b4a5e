#include "data/base/json.h"
#include "data/base/texto.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(Texto, LimpaControlesDeTerminal) {
  struct Caso {
    QString entrada, esperado;
  };
  const QString esc(QChar(0x1B));
  const Caso casos[] = {
      {esc + u"[1;31mvermelho"_s + esc + u"[0m"_s, u"vermelho"_s},
      {QString(QChar(0x9B)) + u"2Kapagado"_s, u"apagado"_s},
      {esc + u"]0;titulo\x07"_s + u"resto"_s, u"resto"_s},
      {esc + u"]8;;http://x"_s + esc + u"\\link"_s, u"link"_s},
      {esc + u"(Bcarga"_s, u"carga"_s},
      {u"a\r\nb\rc\n"_s, u"a\nb\nc\n"_s},
      {u"x\x01\x08y\x7F\tz"_s, u"xy\tz"_s},
      // A lone escape is not a sequence and stays.
      {esc + u"solto"_s, esc + u"solto"_s},
  };
  for (const auto &c : casos) EXPECT_EQ(texto::limparControlesDeTerminal(c.entrada), c.esperado) << c.entrada.toStdString();
}

TEST(Json, ComoTextoDeQualquerValor) {
  const Json j = Json::parse(R"({"s":"a","n":5,"f":2.5,"b":true,"o":{"k":1},"z":null})");
  EXPECT_EQ(json::comoTexto(j, "s"), u"a"_s);
  EXPECT_EQ(json::comoTexto(j, "n"), u"5"_s);
  EXPECT_EQ(json::comoTexto(j, "f"), u"2.5"_s);
  EXPECT_EQ(json::comoTexto(j, "b"), u"true"_s);
  EXPECT_EQ(json::comoTexto(j, "o"), u"{\"k\":1}"_s);
  EXPECT_FALSE(json::comoTexto(j, "z").has_value());
  EXPECT_EQ(json::comoTexto(j, "falta", u"p"_s), u"p"_s);
  EXPECT_FALSE(json::comoTexto(Json::array(), "s").has_value());
}
