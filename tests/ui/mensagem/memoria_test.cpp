/*
 * Runs the cap on live message rows and the ordering of selectable pieces without opening a
 * window. The memory object is given a scheduling function, so its deferred work lands in a plain
 * vector and the end of a frame becomes an explicit call. Touches change the recency order at
 * once, while releases happen in the queued sweep.
 */
#include "ui/mensagem/memoria_da_conversa.h"

#include <gtest/gtest.h>

namespace {
struct Quadro {
  std::vector<std::function<void()>> tarefas;
  void terminar() {
    // Taking the list out first lets a task queue another one without invalidating the loop; that
    // new task waits for the next call.
    auto t = std::move(tarefas);
    for (auto &f : t) f();
  }
};
} // namespace

TEST(MemoriaDaConversa, QuarentaVivasEOTocadoDeNovoFica) {
  Quadro quadro;
  auto m = MemoriaDaConversa::nova([&](std::function<void()> f) { quadro.tarefas.push_back(std::move(f)); });
  QStringList soltas;
  auto tocar = [&](const QString &id) { m->tocar(id, [&soltas, id] { soltas << id; }); };
  for (int i = 0; i < 41; ++i) tocar(QString::number(i));
  tocar(QStringLiteral("0"));  // redrawn before the frame ends
  tocar(QStringLiteral("41"));
  EXPECT_EQ(quadro.tarefas.size(), 1u);  // one sweep for two touches over the limit
  quadro.terminar();
  // 42 distinct ids were touched and two are released, which leaves 40. Id 0 was touched again
  // after 40, so 1 and 2 are the oldest.
  EXPECT_EQ(soltas, (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
  EXPECT_EQ(m->recentes().size(), MemoriaDaConversa::limite);
  EXPECT_TRUE(m->estaViva(QStringLiteral("0")));
  EXPECT_FALSE(m->estaViva(QStringLiteral("1")));

  m->esquecer(QStringLiteral("5"));  // a disposed row leaves without its release
  EXPECT_FALSE(m->estaViva(QStringLiteral("5")));
  EXPECT_EQ(soltas.size(), 2);
}

TEST(OrdemDeSelecao, PecasSemMedidaVaoDepoisAteOQuadroSeguinte) {
  OrdemDeSelecao ordem;
  using P = OrdemDeSelecao::Peca;
  EXPECT_EQ(ordem.comparar(P{true, 10, 0}, P{true, 5, 0}), 1);
  EXPECT_FALSE(ordem.ordemPendente());
  EXPECT_EQ(ordem.comparar(P{false}, P{false}), 0);
  EXPECT_TRUE(ordem.ordemPendente());
  EXPECT_EQ(ordem.comparar(P{true, 1, 0}, P{false}), -1);

  QList<P> pecas{P{true, 30, 0}, P{false}, P{true, 10, 0}};
  EXPECT_FALSE(ordem.reordenar(pecas, false));  // one piece still unmeasured
  pecas[1] = P{true, 20, 0};
  EXPECT_FALSE(ordem.reordenar(pecas, true));  // a selection is in progress
  ASSERT_TRUE(ordem.reordenar(pecas, false));
  EXPECT_EQ(pecas[0].y, 10);
  EXPECT_EQ(pecas[2].y, 30);
  EXPECT_FALSE(ordem.ordemPendente());
}
