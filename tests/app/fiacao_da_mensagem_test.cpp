/*
 * Wires the message hooks to an AppState over a temporary store, then changes the state, the store
 * and the account neighbour to see the hooks' answers follow.
 */
#include "app/fiacao_da_mensagem.h"

#include "core/conversa/app_state.h"
#include "data/preferencias/cofre_seguro.h"
#include "support/pastas_de_teste.h"
#include "support/rodar.h"
#include "ui/mensagem/servicos_da_mensagem.h"

// The message views' hooks read the real state object and store.
class FiacaoDaMensagem : public ComPastas {};

TEST_F(FiacaoDaMensagem, GanchosLeemOEstadoEAsPreferencias) {
  Store store(pastas.suporte, std::make_shared<CofreEmMemoria>());
  rodar(store.init());
  Db db(pastas.suporte);
  Vizinhos v;
  bool admin = false;
  // Captured by reference, so flipping the variable later changes the answer without wiring again.
  v.conta.souAdmin = [&] { return admin; };
  AppState estado(store, db, v);
  GanchosDaMensagem g;
  ligarMensagens(g, [&]() -> AppState & { return estado; });

  EXPECT_EQ(g.estado.rotuloDoModelo(QStringLiteral("modelo-x")), estado.rotuloDoModelo(QStringLiteral("modelo-x")));
  EXPECT_EQ(g.estado.erroParaTela(std::nullopt), estado.erroParaTela(std::nullopt));
  EXPECT_FALSE(g.estado.souAdmin());
  admin = true;
  EXPECT_TRUE(g.estado.souAdmin());
  // Nothing is stored under show_reasoning yet, so this checks the default before the write below
  // turns it off.
  EXPECT_TRUE(g.estado.mostrarRaciocinio());
  rodar(store.gravar(QStringLiteral("show_reasoning"), false));
  EXPECT_FALSE(g.estado.mostrarRaciocinio());
  EXPECT_TRUE(g.estado.recusaDaConta(QStringLiteral("daily_limit_reached: volte amanhã")));

  ProviderProfile p;
  p.id = QStringLiteral("p1");
  p.name = QStringLiteral("Claude");
  estado.providers = {p};
  Conversation c;
  c.id = QStringLiteral("c1");
  c.providerId = QStringLiteral("p1");
  estado.conversations = {c};
  Message m;
  m.conversationId = QStringLiteral("c1");
  // The provider is found through the conversation: the message names c1, whose providerId p1
  // matches the profile. An unknown conversation, as below, yields none.
  ASSERT_TRUE(g.estado.provedorDaMensagem(m));
  EXPECT_EQ(g.estado.provedorDaMensagem(m)->id, QStringLiteral("p1"));
  m.conversationId = QStringLiteral("outra");
  EXPECT_FALSE(g.estado.provedorDaMensagem(m));
}
