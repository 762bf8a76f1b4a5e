// Which requests open an execution record, and what it starts with.
#include "core/tarefas/conclusao_deterministica.h"

#include <gtest/gtest.h>

namespace {

struct Caso {
  const char *pedido;
  bool abre;
  bool exigeAlteracao;
};

} // namespace

TEST(ConclusaoDeterministica, PedidoDeAcaoAbreORegistroEPerguntaOuAnaliseNao) {
  const Caso casos[] = {
      {"rode os testes", true, false},
      {"arruma o cabeçalho", true, true},
      {"arruma o cabeçalho?", false, false},
      {"explique o projeto", false, false},
      {"continue e analise o erro", false, false},
      {"pode criar o arquivo?", true, true},
      {"continue", true, false},
      {"Olha o log. Depois conserta o parser.", true, true},
      {"fix the build", true, true},
      {"añade una prueba", true, true},
      {"テストを実行して", true, false},
      {"bom dia", false, false},
  };
  for (const Caso &c : casos) {
    SCOPED_TRACE(c.pedido);
    const auto e = ConclusaoDeterministica::iniciar(42, false, true, QString::fromUtf8(c.pedido));
    ASSERT_EQ(e.has_value(), c.abre);
    if (!e) continue;
    EXPECT_EQ(e->etapa, QStringLiteral("analisando"));
    EXPECT_TRUE(e->exigeAcao);
    EXPECT_EQ(e->exigeAlteracao, c.exigeAlteracao);
    EXPECT_FALSE(e->exigeVerificacao);
    EXPECT_EQ(e->atualizadaEm, 42);
    EXPECT_TRUE(e->evidencias.isEmpty());
    EXPECT_TRUE(e->pendencias.isEmpty());
    EXPECT_FALSE(e->checkpoint);
    EXPECT_EQ(e->criterios, (QStringList{QStringLiteral("Atender ao pedido: ") + QString::fromUtf8(c.pedido),
                                         QStringLiteral("Executar a ação no projeto desta conversa"),
                                         QStringLiteral("Verificar o resultado depois da última alteração"),
                                         QStringLiteral("Relatar somente o que foi realmente concluído")}));
  }
  // Chat mode and QB mode open none, whatever the request.
  EXPECT_FALSE(ConclusaoDeterministica::iniciar(1, false, false, QStringLiteral("crie o arquivo")));
  EXPECT_FALSE(ConclusaoDeterministica::iniciar(1, true, true, QStringLiteral("crie o arquivo")));
}

// The stored request is collapsed and cut, the change test sees it whole.
TEST(ConclusaoDeterministica, PedidoLongoGuardadoCortadoMasLidoInteiro) {
  const QString longo = QStringLiteral("veja   isto\n\t") + QString(300, u'x') + QStringLiteral(" e crie o teste");
  const auto e = ConclusaoDeterministica::iniciar(1, false, true, longo);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->pedido.size(), 218);
  EXPECT_TRUE(e->pedido.startsWith(QStringLiteral("veja isto xxx")));
  EXPECT_TRUE(e->pedido.endsWith(QStringLiteral("…")));
  EXPECT_TRUE(e->exigeAlteracao);
  const QString exato = QString(220, u'a').replace(0, 5, QStringLiteral("crie "));
  EXPECT_EQ(ConclusaoDeterministica::iniciar(1, false, true, exato)->pedido, exato);

  const ExecucaoDaTarefa a = ConclusaoDeterministica::iniciarPorAlteracao(7, QStringLiteral("  "));
  EXPECT_EQ(a.pedido, QStringLiteral("Alteração de arquivo iniciada pela IA"));
  EXPECT_EQ(a.etapa, QStringLiteral("planejando"));
  EXPECT_FALSE(a.exigeAcao);
  EXPECT_TRUE(a.exigeAlteracao);
  EXPECT_EQ(a.criterios.value(1), QStringLiteral("Proteger o conteúdo anterior antes de cada alteração"));
  const ExecucaoDaTarefa m = ConclusaoDeterministica::iniciarPorAcaoDaMissao(7, QString());
  EXPECT_EQ(m.pedido, QStringLiteral("Ação iniciada pela IA na missão longa"));
  EXPECT_EQ(m.etapa, QStringLiteral("executando"));
  EXPECT_FALSE(m.exigeAlteracao);
}
