/*
 * Exercises stored memories: listing and lookup by account, adoption of rows without an owner,
 * transfer between accounts, and conversion to and from a row. The database tests insert rows from
 * one builder and read them back through the same database, while the last test works on values
 * alone.
 */
#include "banco_apoio.h"

namespace {

// Fills the remote fields with non-default values (id "a" gets remote id "a-r", revision 4,
// "synced"), so a transfer that failed to reset them would show.
Memoria memoria(const QString &id, const QString &conta, qint64 quando = 1, bool ativa = true) {
  Memoria m;
  m.id = id;
  m.texto = QStringLiteral("fato ") + id;
  m.conta = conta;
  m.ativa = ativa;
  m.remoteId = id + "-r";
  m.remoteRevision = 4;
  m.syncState = "synced";
  m.createdAt = quando;
  m.updatedAt = quando;
  return m;
}

class Memorias : public ComBanco {};

} // namespace

TEST_F(Memorias, ListasSoDaContaExataSemAsSemDono) {
  rodar(banco().upsertMemoria(memoria("a", "ana", 1)));
  rodar(banco().upsertMemoria(memoria("b", "ana", 3, false)));
  rodar(banco().upsertMemoria(memoria("c", "", 2)));
  // The inactive memory counts too; the one with an empty account does not.
  EXPECT_EQ(rodar(banco().countMemorias("ana")), 2);
  const auto todas = rodar(banco().listMemorias("ana"));
  ASSERT_EQ(todas.size(), 2);
  // The newest comes first: b has time 3, a has time 1. Comparing whole objects also checks that
  // every compared field survives storage.
  EXPECT_EQ(todas[0], memoria("b", "ana", 3, false));
  EXPECT_EQ(rodar(banco().listMemorias("ana", true)).size(), 1);
  EXPECT_EQ(rodar(banco().memoriaPorRemoto("a-r", "ana"))->id, "a");
  EXPECT_EQ(rodar(banco().memoriaPorRemoto("a-r", "bia")), std::nullopt);
  rodar(banco().deleteMemoria("a"));
  EXPECT_EQ(rodar(banco().countMemorias("ana")), 1);
  rodar(banco().limparMemorias());
  EXPECT_EQ(rodar(banco().countMemorias("")), 0);
}

TEST_F(Memorias, AdotarResponderComAsConversas) {
  rodar(banco().upsertMemoria(memoria("a", "")));
  rodar(banco().upsertMemoria(memoria("b", "")));
  Conversation c;
  c.id = "c";
  c.createdAt = c.updatedAt = 1;
  rodar(banco().upsertConversation(c));
  EXPECT_EQ(rodar(banco().adotarSemDono("")), 0);
  // The result counts the one conversation, not the two memories adopted with it.
  EXPECT_EQ(rodar(banco().adotarSemDono("ana")), 1);
  EXPECT_EQ(rodar(banco().countMemorias("ana")), 2);
  EXPECT_EQ(rodar(banco().getConversation("c"))->conta, "ana");
}

TEST_F(Memorias, TransferirViraFatoLocalDaNovaConta) {
  rodar(banco().upsertMemoria(memoria("a", "ana")));
  rodar(banco().upsertMemoria(memoria("b", "bia")));
  // Moving to the same account or from the empty one changes nothing and returns 0.
  EXPECT_EQ(rodar(banco().transferirMemorias("ana", "ana")), 0);
  EXPECT_EQ(rodar(banco().transferirMemorias("", "bia")), 0);
  EXPECT_EQ(rodar(banco().transferirMemorias("ana", "bia")), 1);
  const auto m = rodar(banco().listMemorias("bia"));
  ASSERT_EQ(m.size(), 2);
  // Both rows carry the same times, so the test finds the moved one by id instead of trusting the
  // order.
  const Memoria &movida = m[0].id == "a" ? m[0] : m[1];
  EXPECT_EQ(movida.remoteId, std::nullopt);
  EXPECT_EQ(movida.remoteRevision, 0);
  EXPECT_EQ(movida.syncState, "local");
}

TEST(Memoria, LinhaEChave) {
  // A null or absent flag takes its default of true, and 2.9 is cut to 2, not rounded to 3.
  const Memoria m = Memoria::fromRow(Linha{{"id", QString("x")}, {"ativa", ValorDaColuna()},
                                           {"remote_revision", 2.9}});
  EXPECT_TRUE(m.ativa);
  EXPECT_TRUE(m.automatica);
  EXPECT_EQ(m.remoteRevision, 2);
  EXPECT_EQ(m.syncState, "local");
  // A missing texto is accepted above, but one of the wrong type throws, as does a missing id.
  EXPECT_THROW(Memoria::fromRow(Linha{{"id", QString("x")}, {"texto", qint64(1)}}), ErroDeTipo);
  EXPECT_THROW(Memoria::fromRow(Linha{{"texto", QString("x")}}), ErroDeTipo);
  EXPECT_EQ(memoria("a", "ana").toRow().nomes(),
            (QStringList{"id", "texto", "remote_id", "origem", "ativa", "automatica",
                         "remote_revision", "sync_state", "conta", "created_at", "updated_at"}));
  EXPECT_EQ(Memoria::fromRow(memoria("a", "ana").toRow()), memoria("a", "ana"));

  EXPECT_EQ(Memoria::chave("  Gosta de CAFÉ,  sem   açúcar!! "), "gosta de café sem açúcar");
  EXPECT_EQ(Memoria::chave("gosta de café sem açúcar"), "gosta de café sem açúcar");
  // Only the space character separates words; tabs and line breaks are dropped, which joins their
  // neighbours.
  EXPECT_EQ(Memoria::chave("mora\tem\nSP"), "moraemsp");
}
