// The finish every screen shares, in the shipped program read over the
// accessibility bus.
#include "programa.h"

// The wide settings hub has one way out, its side menu's "Voltar ao
// aplicativo", which closes it.
TEST_F(ProgramaReal, AjustesLargosTemUmaSoSaidaNoLeitorDeTela) {
  if (!BarramentoAcessivel::existe()) GTEST_SKIP() << "sem at-spi2-core ou python3-pyatspi";
  const QString saida = leitorNoPrograma(raiz.path(), aoLadoDoTeste(VEXORA_LEITOR_ACABAMENTO), 120000);
  EXPECT_TRUE(saida.contains(QStringLiteral("acabamento: ok"))) << saida.toStdString();
}
