// Every endpoint method of the service client against a peer that records
// the bytes: the rows' method, address, body and "If-Match".
#include "llm/llm_exception.h"
#include "support/rodar.h"
#include "sync/qb_sync.h"
#include "sync/linhas_dos_pontos.h"
#include "sync/servidor_cru.h"

#include <QTest>
#include <functional>
#include <gtest/gtest.h>


// Each row pairs a client call with the bytes it must produce, so covering a new endpoint method
// means adding a row in pontos::linhas().
TEST(PontosDoServico, CadaLinhaComMetodoEnderecoCorpoERevisao) {
  ServidorCru s;
  QbSync qb(s.base(), QStringLiteral("vx-k"));
  for (const pontos::Linha &l : pontos::linhas()) {
    // Cleared per row so that pedidos[0] belongs to this call and the size check catches a method
    // that sends nothing or sends twice.
    s.pedidos.clear();
    rodar(l.chamar(qb));
    ASSERT_EQ(s.pedidos.size(), 1) << l.nome;
    const PedidoRecebido &p = s.pedidos[0];
    // A row's address is taken as relative to "/v1" unless it starts with '!', which marks a full
    // path: "/x" expects "/v1/x", "!/y" expects "/y".
    const QByteArray alvo = l.alvo.startsWith('!') ? l.alvo.mid(1) : "/v1" + l.alvo;
    EXPECT_EQ(p.metodo, l.metodo) << l.nome;
    EXPECT_EQ(p.alvo, alvo) << l.nome;
    EXPECT_EQ(p.corpo, l.corpo) << l.nome;
    EXPECT_EQ(p.cabecalho("If-Match"), l.ifMatch) << l.nome;
    // Comparing the value alone would not tell an empty header from an absent one, so presence is
    // checked too.
    EXPECT_EQ(p.tem("If-Match"), !l.ifMatch.isEmpty()) << l.nome;
    EXPECT_EQ(p.cabecalho("Authorization"), "Bearer vx-k") << l.nome;
  }
}

// The answer given to responder stays in force until it is replaced, which is why several calls
// below share one.
TEST(PontosDoServico, RespostasQueOsMetodosLeem) {
  ServidorCru s;
  QbSync qb(s.base(), QStringLiteral("k"));
  s.responder(200, R"({"data":[{"id":"c1","revision":2}],"next_cursor":"n2","has_more":true,
                      "deleted":[{"id":"d1"},{"client_id":"sem id"},3]})");
  const QbPage p = rodar(qb.list());
  ASSERT_EQ(p.conversations.size(), 1);
  EXPECT_EQ(p.nextCursor, QStringLiteral("n2"));
  EXPECT_TRUE(p.hasMore);
  // Of the three entries only d1 counts: one has no "id" and one is a bare number, and neither
  // fails the page.
  ASSERT_EQ(p.deleted.size(), 1);
  // A field of the wrong type fails the whole page instead of being read as its default.
  for (const char *ruim : {R"({"has_more":"yes"})", R"({"next_cursor":5})", R"({"data":[1]})"}) {
    s.responder(200, ruim);
    EXPECT_THROW(rodar(qb.list()), LlmException) << ruim;
  }
  // A null cursor reads the same as a missing one: there is no next page.
  s.responder(200, R"({"next_cursor":null})");
  EXPECT_FALSE(rodar(qb.list()).nextCursor);

  // The link: none for an empty id; only vinculoConfirmado passes a 500 on.
  s.responder(200, R"({"conversation_id":""})");
  EXPECT_FALSE(rodar(qb.vinculo(QStringLiteral("l"))));
  EXPECT_FALSE(rodar(qb.vinculoConfirmado(QStringLiteral("l"))));
  s.responder(200, R"({"conversation_id":"r9"})");
  EXPECT_EQ(rodar(qb.vinculoConfirmado(QStringLiteral("l"))), QStringLiteral("r9"));
  s.responder(500, "{}");
  EXPECT_FALSE(rodar(qb.vinculo(QStringLiteral("l"))));
  EXPECT_THROW(rodar(qb.vinculoConfirmado(QStringLiteral("l"))), LlmException);
  // A 404 is a definite answer that there is no link, so vinculoConfirmado returns none here where
  // it threw on the 500.
  s.responder(404, "{}");
  EXPECT_FALSE(rodar(qb.vinculoConfirmado(QStringLiteral("l"))));

  s.responder(200, R"({"data":[{"id":"m1","texto":"  "},{"id":"m2","texto":"fica"}]})");
  const QList<QbMemory> ms = rodar(qb.memorias());
  // m1 is dropped because its text is only blanks.
  ASSERT_EQ(ms.size(), 1);
  EXPECT_EQ(ms[0].id, QStringLiteral("m2"));

  s.responder(200, R"({"results":[{"title":"a"},"x",{"title":"b"}]})");
  const QList<Json> r = rodar(qb.pesquisarInternet(QStringLiteral("q"), 5));
  // The bare "x" is skipped and the order of the others kept, so "b" moves to index 1.
  ASSERT_EQ(r.size(), 2);
  EXPECT_EQ(json::str(r[1], "title"), QStringLiteral("b"));
  s.responder(200, R"({"results":{}})");
  // A "results" that is not a list is a failure, not an empty search.
  EXPECT_THROW(rodar(qb.pesquisarInternet(QStringLiteral("q"), 5)), LlmException);

  // The use count swallows every failure; the coding evidence does not.
  s.responder(500, "{}");
  rodar(qb.registrarUsoDeRecurso(QStringLiteral("x")));
  EXPECT_THROW(rodar(qb.enviarEvidenciaCoding(Json::object())), LlmException);
  // Sessions: the device header only when there is a device.
  s.responder(200, "[]");
  // The bare array of the answer arrives wrapped under "data".
  EXPECT_TRUE(rodar(qb.sessoes(QString())).contains("data"));
  EXPECT_FALSE(s.pedidos.last().tem("x-vexora-aparelho"));
  rodar(qb.sessoes(QStringLiteral("ap")));
  EXPECT_EQ(s.pedidos.last().cabecalho("x-vexora-aparelho"), "ap");
}
