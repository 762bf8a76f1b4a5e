// The template sheet's fields and preview: how many fields a template gets
// (its count, bounded by its body's highest placeholder and by 100) and how
// values are put into the body (literally, once).
#include "ui/mensageiro/modelos_aprovados.h"

#include <gtest/gtest.h>

namespace {

Json modelo(const char *texto, Json variaveis) { return Json{{"texto", texto}, {"variaveis", variaveis}}; }

} // namespace

TEST(CamposDoModelo, ContagemLimitadaPeloCorpoEPorCem) {
  struct Caso {
    Json m;
    int campos;
  } casos[] = {
      {modelo("Olá {{1}}, aqui é da {{2}}.", 2.0), 2},
      {modelo("Olá {{1}}, aqui é da {{2}}.", 2.9), 2},
      {modelo("Olá {{1}}", -1), 0},
      {modelo("Olá {{1}}", nullptr), 0},
      {modelo("Olá {{1}}", "2"), 0},
      {modelo("Sem variáveis", 3), 0},
      {modelo("A {{ 1 }} e {{10}}", 10), 10},
      {modelo("A {{ 1 }} e {{10}}", 1e9), 10},
      {modelo("A {{1}} e {{999999}}", 1e9), 100},
      {Json{{"variaveis", 2}}, 0},
  };
  for (const Caso &c : casos) EXPECT_EQ(ModelosAprovados::camposDe(c.m), c.campos) << c.m.dump();
}

TEST(PreviaDoModelo, ValoresEntramComoDigitadosEUmaVezSo) {
  const QString corpo = QStringLiteral("Pedido {{ 1 }} de {{2}}; código {{10}}.");
  EXPECT_EQ(ModelosAprovados::preencher(corpo, {QStringLiteral("$1"), QStringLiteral("\\")}),
            QStringLiteral("Pedido $1 de \\; código {{10}}."));
  // A value holding a placeholder is not filled by the next one.
  EXPECT_EQ(ModelosAprovados::preencher(corpo, {QStringLiteral("{{2}}"), QStringLiteral("Ana")}),
            QStringLiteral("Pedido {{2}} de Ana; código {{10}}."));
  // A blank value shows its placeholder; variable 1 never fills {{10}}.
  QStringList dez(10);
  dez[0] = QStringLiteral("  x  ");
  EXPECT_EQ(ModelosAprovados::preencher(corpo, dez), QStringLiteral("Pedido x de {{2}}; código {{10}}."));
  dez[9] = QStringLiteral("Z");
  EXPECT_EQ(ModelosAprovados::preencher(corpo, dez), QStringLiteral("Pedido x de {{2}}; código Z."));
}
