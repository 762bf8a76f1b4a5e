// The event reader takes from a standard event-stream server (npm
// "better-sse": "retry:", "id:", "event:ready" without a blank, ":"
// keep-alives) the same events it takes from the account stand-in.
#include "data/base/espera_de_processo.h"
#include "support/pastas_de_teste.h"
#include "support/rodar.h"
#include "sync/qb_sync.h"
#include "tools/servico/servico_da_conta.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

namespace {

QCoro::Task<std::vector<QbEvent>> colher(QCoro::AsyncGenerator<QbEvent> g, size_t quantos) {
  std::vector<QbEvent> r;
  auto it = co_await g.begin();
  while (it != g.end()) {
    r.push_back(*it);
    if (r.size() >= quantos) break;
    co_await ++it;
  }
  co_return r;
}

} // namespace

TEST(ParBetterSse, MesmosEventosQueOServico) {
  const QString npm = aoLadoDoTeste(VEXORA_SERVICO_NPM);
  if (!QFile::exists(npm + QStringLiteral("/node_modules/better-sse")))
    GTEST_SKIP() << "run scripts/setup to install the peers of tools/servico/npm";

  // The stand-in's stream: two conversations, a rename, a deletion.
  ServicoDaConta servico;
  ASSERT_NE(servico.ouvir(), 0);
  const QString chave = servico.criarConta(QStringLiteral("ana@exemplo.test"), QStringLiteral("s"));
  const QString a = servico.outroAparelhoCriaConversa(chave, QStringLiteral("A"));
  const QString b = servico.outroAparelhoCriaConversa(chave, QStringLiteral("B"), {}, QStringLiteral("local-b"));
  servico.outroAparelhoRenomeia(chave, a, QStringLiteral("A2"));
  servico.outroAparelhoApaga(chave, b);
  QbSync doServico(servico.baseUrl(), chave);
  // The replay gives each conversation's latest change: A renamed, B gone.
  const std::vector<QbEvent> esperados = rodar(colher(doServico.eventos(0), 3));
  ASSERT_EQ(esperados.size(), 3u);
  EXPECT_EQ(esperados[0].nome, QStringLiteral("ready"));
  EXPECT_EQ(esperados[1].id(), a);
  EXPECT_EQ(esperados[2].nome, QStringLiteral("conversation.deleted"));

  // The same events sent by better-sse.
  Json lista = Json::array();
  for (const QbEvent &e : esperados) lista.push_back({{"nome", json::u8(e.nome)}, {"dados", e.dados}});
  QProcess node;
  node.start(QStringLiteral("node"), {aoLadoDoTeste(VEXORA_PAR_BETTER_SSE), npm, json::qtexto(lista)});
  ASSERT_TRUE(QTest::qWaitFor([&] { return node.canReadLine() || node.state() == QProcess::NotRunning; }, 20000));
  const int porta = node.readLine().trimmed().toInt();
  ASSERT_GT(porta, 0) << node.readAllStandardError().toStdString();
  QbSync doPar(QStringLiteral("http://127.0.0.1:%1/v1").arg(porta), chave);
  const std::vector<QbEvent> lidos = rodar(colher(doPar.eventos(0), 3));
  node.kill();
  rodar(processoTerminado(&node, 5000));

  ASSERT_EQ(lidos.size(), esperados.size());
  for (size_t i = 0; i < lidos.size(); ++i) {
    EXPECT_EQ(lidos[i].nome, esperados[i].nome) << i;
    EXPECT_EQ(json::texto(lidos[i].dados), json::texto(esperados[i].dados)) << i;
  }
}
