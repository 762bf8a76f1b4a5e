// The report desk's client against a loopback desk: the intake chat, and
// filing through the account or to the desk itself.
#include "llm/llm_exception.h"
#include "support/rodar.h"
#include "sync/relatos.h"
#include "sync/servidor_cru.h"

#include <gtest/gtest.h>

namespace {
// The desk at this peer while it lives.
struct BalcaoEm {
  explicit BalcaoEm(const ServidorCru &s) : antes(Relatos::balcao()) { Relatos::balcao() = s.base(QString()); }
  ~BalcaoEm() { Relatos::balcao() = antes; }
  QString antes;
};

QString falhaAoCriar(std::optional<QUrl> base, QString chave) {
  try {
    rodar(Relatos::criar(std::move(base), std::move(chave), QStringLiteral("d"), QString(), QStringLiteral("windows"),
                         QString(), std::nullopt, QString()));
  } catch (const RelatoNaoRegistrado &e) {
    return e.mensagem;
  }
  return {};
}
} // namespace

TEST(Relatos, ConversaComATriagem) {
  ServidorCru s;
  BalcaoEm balcao(s);
  s.responder(200, R"({"ready":true,"reply":"Pronto.","ticket":{"titulo":"t"}})");
  const RespostaDoRelato r = rodar(Relatos::conversar(Json::parse(R"([{"role":"user","content":"falha"}])")));
  EXPECT_TRUE(r.pronto);
  EXPECT_EQ(r.resposta, QStringLiteral("Pronto."));
  ASSERT_TRUE(r.ticket);
  EXPECT_EQ(s.pedidos.last().alvo, "/relato-intake");
  EXPECT_EQ(s.pedidos.last().corpo,
            QByteArray(R"({"messages":[{"role":"user","content":"falha"}],"produto":"zade-vexora-ia"})"));
  s.responder(200, R"({"ready":"true","ticket":[1]})");
  const RespostaDoRelato vazia = rodar(Relatos::conversar(Json::array()));
  EXPECT_FALSE(vazia.pronto);
  EXPECT_TRUE(vazia.resposta.isEmpty());
  EXPECT_FALSE(vazia.ticket);
  s.responder(503, "<html>");
  try {
    rodar(Relatos::conversar(Json::array()));
    FAIL();
  } catch (const std::runtime_error &e) {
    EXPECT_STREQ(e.what(), "Central de Relatos respondeu 503");
  }
}

TEST(Relatos, RegistroPelaContaOuPeloBalcao) {
  ServidorCru s;
  BalcaoEm balcao(s);
  s.responder(200, R"({"ok":true})");
  struct Caso {
    QString caminho;
    QByteArray alvo;
  };
  for (const Caso &c : {Caso{QStringLiteral("/v1"), "/v1/qb/relato"}, Caso{QStringLiteral("/v1/"), "/v1/qb/relato"},
                        Caso{QStringLiteral("/api"), "/api/v1/qb/relato"}}) {
    EXPECT_TRUE(falhaAoCriar(QUrl(s.base(c.caminho)), QStringLiteral("vx-k")).isEmpty());
    EXPECT_EQ(s.pedidos.last().alvo, c.alvo);
    EXPECT_EQ(s.pedidos.last().cabecalho("Authorization"), "Bearer vx-k");
  }
  EXPECT_TRUE(falhaAoCriar(QUrl(s.base()), QString()).isEmpty());
  EXPECT_EQ(s.pedidos.last().alvo, "/relato-criar");
  EXPECT_FALSE(s.pedidos.last().tem("Authorization"));
  EXPECT_EQ(s.pedidos.last().corpo, QByteArray(R"({"produto":"zade-vexora-ia","solicitante":"anônimo","ticket":{},)"
                                               R"("descricao":"d","imagem":"","plataforma":"windows"})"));

  s.responder(200, R"({"ok":false,"erro":"Descreva melhor."})");
  EXPECT_EQ(falhaAoCriar(std::nullopt, QString()), QStringLiteral("Descreva melhor."));
  s.responder(200, "não é json");
  EXPECT_EQ(falhaAoCriar(std::nullopt, QString()), QStringLiteral("Não consegui registrar agora. Tenta de novo?"));
  s.responder(500, R"({"ok":true})");
  EXPECT_EQ(falhaAoCriar(std::nullopt, QString()), QStringLiteral("Não consegui registrar agora. Tenta de novo?"));
  // The key never goes in the clear to another computer.
  const qsizetype antes = s.pedidos.size();
  EXPECT_THROW(falhaAoCriar(QUrl(QStringLiteral("http://servico.exemplo.invalid/v1")), QStringLiteral("vx-k")), LlmException);
  EXPECT_EQ(s.pedidos.size(), antes);
}
