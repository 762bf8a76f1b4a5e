// Opening a conversation a link names, through the state signed in to the
// account stand-in: by local or remote id without asking the account, from
// the account through the conversation sync's applier, and never for an id
// outside the link grammar or a deleted one.
#include "com_estado.h"
#include "core/conversa/abertura_por_link.h"
#include "tools/servico/servico_da_conta.h"

#include <QJsonArray>

namespace {

const QString kNaConta = QStringLiteral("7c1e2a4b-5d6f-4a8b-9c0d-1e2f3a4b5c6d");

class LinkNoEstado : public ComEstado {
protected:
  void SetUp() override {
    ComEstado::SetUp();
    ASSERT_NE(servico.ouvir(), 0);
    chave = servico.criarConta(QStringLiteral("ana@ex.com"), QStringLiteral("segredo123"));
    AppState &a = criar(Vizinhos{});
    ProviderProfile p = perfil(QStringLiteral("casa"), QStringLiteral("vexora-zade"), QStringLiteral("vexora"));
    p.baseUrl = servico.baseUrl();
    p.qbSync = true;
    rodar(a.saveProvider(p, chave));
    estado = &a;
    // Stands in for the conversation sync's applier: the account's copy
    // under a local id of its own.
    vizinhos.aplicar = [this](QbConversation c) -> QCoro::Task<void> {
      ++aplicadas;
      Conversation local = conversa(QStringLiteral("local-de-") + c.id);
      local.remoteId = c.id;
      local.title = c.title;
      co_await estado->db.upsertConversation(local);
    };
  }
  bool abrir(const QString &id) { return rodar(abrirConversaPorLink(*estado, id, vizinhos)); }

  ServicoDaConta servico;
  QString chave;
  AppState *estado = nullptr;
  VizinhosDoLink vizinhos;
  int aplicadas = 0;
};

} // namespace

TEST_F(LinkNoEstado, AquiPorIdLocalOuRemotoSemPerguntarAConta) {
  Conversation c = conversa(QStringLiteral("c-local"));
  c.remoteId = QStringLiteral("2b7e1c3a-4d5f-4e6a-8b7c-9d0e1f2a3b4c");
  rodar(estado->db.upsertConversation(c));
  servico.limparPedidos();
  EXPECT_TRUE(abrir(QStringLiteral("c-local")));
  EXPECT_EQ(estado->current->id, QStringLiteral("c-local"));
  estado->current.reset();
  EXPECT_TRUE(abrir(*c.remoteId));
  EXPECT_EQ(estado->current->id, QStringLiteral("c-local"));
  EXPECT_TRUE(servico.pedidos().isEmpty());
  EXPECT_EQ(aplicadas, 0);
}

TEST_F(LinkNoEstado, SoDaContaEBuscadaEAberta) {
  ASSERT_FALSE(servico.outroAparelhoCriaConversa(chave, QStringLiteral("Do celular"), QJsonArray(), {}, kNaConta).isEmpty());
  EXPECT_TRUE(abrir(kNaConta));
  EXPECT_EQ(aplicadas, 1);
  ASSERT_TRUE(estado->current);
  EXPECT_EQ(estado->current->remoteId, kNaConta);
  EXPECT_EQ(estado->current->title, QStringLiteral("Do celular"));
}

TEST_F(LinkNoEstado, IdForaDaGramaticaApagadoOuSemContaNaoAbreNada) {
  QMap<QString, qint64> apagadas;
  apagadas.insert(kNaConta, 1);
  rodar(estado->store.setConversasApagadas(apagadas));
  servico.outroAparelhoCriaConversa(chave, QStringLiteral("Apagada"), QJsonArray(), {}, kNaConta);
  servico.limparPedidos();
  for (const QString &id : {QStringLiteral("0123456789abcdef0123456789abcde"), QStringLiteral(".."),
                            QStringLiteral("../../qb/me"), kNaConta, QString()})
    EXPECT_FALSE(abrir(id)) << id.toStdString();
  EXPECT_TRUE(servico.pedidos().isEmpty());
  EXPECT_EQ(aplicadas, 0);
  // Without the conversation sync's applier nothing is fetched either.
  vizinhos.aplicar = nullptr;
  EXPECT_FALSE(abrir(QStringLiteral("9a8b7c6d-5e4f-4a3b-8c2d-1e0f9a8b7c6d")));
  EXPECT_TRUE(servico.pedidos().isEmpty());
}

TEST_F(LinkNoEstado, FalhaDaContaDaFalso) {
  servico.roteirizar(QStringLiteral("GET /v1/qb/conversations/*"), ServicoDaConta::Resposta::de(500));
  EXPECT_FALSE(abrir(kNaConta));
  EXPECT_EQ(aplicadas, 0);
  EXPECT_FALSE(estado->current);
}
