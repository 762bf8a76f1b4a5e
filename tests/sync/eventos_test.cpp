// The account's event stream read from loopback peers that write the bytes
// of each case: names kept across lines, one event per "data:" line, bad
// lines skipped, a refusal, silence, a line without end, a burst, a cancel.
#include "llm/llm_exception.h"
#include "support/rodar.h"
#include "sync/qb_sync.h"
#include "sync/servidor_cru.h"

#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

struct Colheita {
  std::vector<QbEvent> eventos;
  QString falha;
};

// Reads up to `maximo` events, then drops the stream.
QCoro::Task<Colheita> colher(QCoro::AsyncGenerator<QbEvent> g, size_t maximo = size_t(-1)) {
  Colheita c;
  try {
    auto it = co_await g.begin();
    while (it != g.end()) {
      c.eventos.push_back(*it);
      if (c.eventos.size() >= maximo) break;
      co_await ++it;
    }
  } catch (const LlmException &e) {
    c.falha = e.mensagem;
  }
  co_return c;
}

// A stream whose body is `corpo`, ended by closing.
ServidorCru::Atender fluxo(QByteArray corpo, bool fechar = true) {
  return [corpo, fechar](const PedidoRecebido &, QTcpSocket *s) {
    s->write("HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\nConnection: close\r\n\r\n" + corpo);
    return fechar;
  };
}

} // namespace

TEST(EventosDoServico, LinhasViramEventos) {
  ServidorCru s;
  s.atender = fluxo("retry: 3000\n"
                    "data: {\"sem\":\"nome\"}\n"
                    ": keep-alive\n"
                    "\n"
                    "event:ready\n"
                    "id: 9\n"
                    "data: {\"cursor\":12}\n"
                    "\r\n"
                    "event: conversation.updated\r\n"
                    "data: {\"id\":\"c1\",\"revision\":13}\r\n"
                    "data: [1,2]\r"
                    "data: {quebrado\n"
                    "data: \n"
                    "data:{\"id\":\"c2\",\"revision\":14}\n"
                    "event: conversation.deleted\n"
                    "data: {\"id\":\"c3\",\"client_id\":\"l3\",\"deleted_at\":5}");
  QbSync qb(s.base(), QStringLiteral("vx-k"));
  auto g = qb.eventos(5);
  EXPECT_TRUE(s.pedidos.isEmpty()); // nothing until it is read
  const Colheita c = rodar(colher(std::move(g)));
  EXPECT_TRUE(c.falha.isEmpty()) << c.falha.toStdString();
  ASSERT_EQ(c.eventos.size(), 5u);
  EXPECT_EQ(c.eventos[0].nome, QString());
  EXPECT_EQ(c.eventos[1].nome, QStringLiteral("ready"));
  EXPECT_EQ(json::inteiro(c.eventos[1].dados, "cursor"), 12);
  EXPECT_EQ(c.eventos[2].nome, QStringLiteral("conversation.updated"));
  EXPECT_EQ(c.eventos[2].revision(), 13);
  EXPECT_EQ(c.eventos[3].nome, QStringLiteral("conversation.updated"));
  EXPECT_EQ(c.eventos[3].id(), QStringLiteral("c2"));
  EXPECT_EQ(c.eventos[4].nome, QStringLiteral("conversation.deleted"));
  EXPECT_EQ(QbDeletedConversation::fromJson(c.eventos[4].dados).clientId, QStringLiteral("l3"));
  ASSERT_EQ(s.pedidos.size(), 1);
  const PedidoRecebido &p = s.pedidos[0];
  EXPECT_EQ(p.alvo, "/v1/qb/conversations/events?cursor=5");
  EXPECT_EQ(p.cabecalho("Accept"), "text/event-stream");
  EXPECT_EQ(p.cabecalho("Content-Type"), "application/json");
  EXPECT_EQ(p.cabecalho("Authorization"), "Bearer vx-k");
}

TEST(EventosDoServico, RecusaSilencioELinhaSemFim) {
  ServidorCru s;
  QbSync qb(s.base(), QStringLiteral("k"));
  s.responder(401, R"({"error":{"type":"invalid_credentials","message":"Chave inválida."}})");
  const Colheita recusada = rodar(colher(qb.eventos(0)));
  EXPECT_TRUE(recusada.falha.contains(QStringLiteral("Chave inválida."))) << recusada.falha.toStdString();

  // One event, then nothing: the stream fails once the silence runs out.
  const auto antes = QbSync::silencioDosEventos();
  QbSync::silencioDosEventos() = 300ms;
  s.atender = fluxo("event: ready\ndata: {\"cursor\":1}\n\n", false);
  const Colheita calada = rodar(colher(qb.eventos(0)));
  QbSync::silencioDosEventos() = antes;
  EXPECT_EQ(calada.eventos.size(), 1u);
  EXPECT_FALSE(calada.falha.isEmpty());

  // A line of 20 MiB without a break fails instead of growing.
  s.atender = [](const PedidoRecebido &, QTcpSocket *sock) {
    sock->write("HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\n\r\ndata: ");
    const QByteArray bloco(1 << 20, 'x');
    for (int i = 0; i < 20; ++i) sock->write(bloco);
    return true;
  };
  const Colheita longa = rodar(colher(qb.eventos(0)));
  EXPECT_TRUE(longa.eventos.empty());
  EXPECT_FALSE(longa.falha.isEmpty());

  // The key never goes in the clear to another computer.
  QbSync longe(QStringLiteral("http://servico.exemplo.invalid/v1"), QStringLiteral("k"));
  EXPECT_TRUE(rodar(colher(longe.eventos(0))).falha.startsWith(QStringLiteral("A chave não foi enviada")));
}

TEST(EventosDoServico, RajadaDeCemMilEventos) {
  ServidorCru s;
  QByteArray corpo = "event: conversation.updated\n";
  for (int i = 1; i <= 100000; ++i) corpo += "data: {\"id\":\"c\",\"revision\":" + QByteArray::number(i) + "}\n";
  s.atender = fluxo(corpo);
  QbSync qb(s.base(), QStringLiteral("k"));
  const Colheita c = rodar(colher(qb.eventos(0)));
  ASSERT_EQ(c.eventos.size(), 100000u);
  EXPECT_EQ(c.eventos.back().revision(), 100000);
}

TEST(EventosDoServico, SoltarOFluxoFechaAConexao) {
  ServidorCru s;
  QPointer<QTcpSocket> aberta;
  s.atender = [&aberta](const PedidoRecebido &, QTcpSocket *sock) {
    aberta = sock;
    sock->write("HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\n\r\nevent: ready\ndata: {\"cursor\":3}\n\n");
    return false;
  };
  QbSync qb(s.base(), QStringLiteral("k"));
  const Colheita c = rodar(colher(qb.eventos(0), 1));
  ASSERT_EQ(c.eventos.size(), 1u);
  EXPECT_TRUE(QTest::qWaitFor([&] { return s.abertas == 0; }, 5000));
  // Lines written after the cancel reach no one.
  if (aberta) aberta->write("data: {\"depois\":1}\n");
}
