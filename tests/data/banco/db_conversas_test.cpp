/*
 * Checks conversations and messages as stored by the database: saving, listing, searching,
 * deleting, merging and linking to remote ones. Small builders make the rows, and a fixture helper
 * saves a conversation together with one message, since conversations without messages stay out of
 * the lists. Two tests go further down, one counting the prepared statements on the connection and
 * one adding rows behind the Db's back. The last test uses a second Db that reads the file itself
 * but hands its writes to a callback.
 */
#include "banco_apoio.h"

#include <SQLiteCpp/Statement.h>
#include <sqlite3.h>

namespace {

Conversation conversa(const QString &id, qint64 quando = 100, const QString &conta = {},
                      const QString &projeto = {}) {
  Conversation c;
  c.id = id;
  c.title = QStringLiteral("Conversa ") + id;
  c.providerId = QStringLiteral("p");
  c.model = QStringLiteral("m");
  c.conta = conta;
  c.projeto = projeto;
  c.createdAt = quando;
  c.updatedAt = quando;
  return c;
}

Message mensagem(const QString &id, const QString &conversa, const QString &texto, qint64 quando = 1,
                 const QString &papel = QStringLiteral("user")) {
  Message m;
  m.id = id;
  m.conversationId = conversa;
  m.role = papel;
  m.parts = {ContentPart::text(texto)};
  m.createdAt = quando;
  m.updatedAt = quando;
  return m;
}

QStringList ids(const QList<Conversation> &cs) {
  QStringList r;
  for (const auto &c : cs) r << c.id;
  return r;
}

class Conversas : public ComBanco {
protected:
  // A null text saves no message, while an empty but non-null text would still save one. This is
  // how the empty conversation in the listing test is made.
  void com(const Conversation &c, const QString &texto = QStringLiteral("oi")) {
    rodar(banco().upsertConversation(c));
    if (!texto.isNull()) rodar(banco().upsertMessage(mensagem(c.id + "-m", c.id, texto, c.createdAt)));
  }
  QStringList busca(const QString &q) {
    FiltroDeConversas f;
    f.query = q;
    return ids(rodar(banco().listConversations(f)));
  }
};

} // namespace

TEST_F(Conversas, UpsertInsereEAtualizaSemPerderMensagens) {
  com(conversa("a"));
  Conversation c = conversa("a", 200);
  c.title = "Novo título";
  c.pinned = true;
  rodar(banco().upsertConversation(c));
  // Compares the whole conversation. The message saved earlier must also survive, which deleting
  // and reinserting the row might not guarantee.
  EXPECT_EQ(rodar(banco().getConversation("a")), c);
  EXPECT_EQ(rodar(banco().listMessages("a")).size(), 1);
  EXPECT_TRUE(rodar(banco().conversationExists("a")));
  EXPECT_FALSE(rodar(banco().conversationExists("b")));
  EXPECT_EQ(rodar(banco().getConversation("b")), std::nullopt);
}

TEST_F(Conversas, ListaFiltraPorContaProjetoEGenero) {
  com(conversa("solta", 1));
  com(conversa("p1", 2, {}, "proj1"));
  com(conversa("p2", 3, {}, "proj2"));
  com(conversa("outra-conta", 4, "bia"));
  com(conversa("minha", 5, "ana"));
  // Without messages it appears in no listing below; conversaVazia finds it instead.
  com(conversa("vazia", 6), QString());
  Conversation fundo = conversa("fundo", 7);
  fundo.segundoPlano = true;
  com(fundo);
  Conversation filha = conversa("filha", 8);
  // A conversation with a parent stays out of the list, as does the background one above.
  filha.conversaPaiId = "solta";
  com(filha);
  // Has the oldest time, 0, and still comes first, because pinned conversations precede the
  // others, which are sorted newest first.
  Conversation fixada = conversa("fixada", 0);
  fixada.pinned = true;
  com(fixada);

  struct Caso {
    const char *nome;
    FiltroDeConversas filtro;
    QStringList esperado;
  };
  // An account sees its own conversations and those without an owner. No project list means no
  // project filter, so the loose flag has no effect. An empty list matches nothing by itself, and
  // with the flag it leaves the conversations outside projects. With "proj2" and the flag, "p2"
  // joins the loose ones.
  const Caso casos[] = {
      {"tudo", {}, {"fixada", "minha", "outra-conta", "p2", "p1", "solta"}},
      {"conta", {.conta = "ana"}, {"fixada", "minha", "p2", "p1", "solta"}},
      {"projetos nulos ignoram soltas", {.incluirZadeSolto = true, .limit = 2}, {"fixada", "minha"}},
      {"lista vazia sem soltas", {.projetos = QStringList{}}, {}},
      {"lista vazia com soltas", {.conta = "ana", .incluirZadeSolto = true, .projetos = QStringList{}},
       {"fixada", "minha", "solta"}},
      {"um projeto", {.conta = "ana", .projetos = QStringList{"proj1"}}, {"p1"}},
      {"projeto e soltas",
       {.conta = "ana", .incluirZadeSolto = true, .projetos = QStringList{"proj2"}},
       {"fixada", "minha", "p2", "solta"}},
  };
  for (const Caso &c : casos)
    EXPECT_EQ(ids(rodar(banco().listConversations(c.filtro))), c.esperado) << c.nome;

  // The three are "fixada", "minha" and "solta". The count per project puts the same three under
  // the empty key.
  EXPECT_EQ(rodar(banco().contarSoltasPorModo("ana", {})).chats, 3);
  const auto porProjeto = rodar(banco().contarPorProjeto("ana", {}));
  EXPECT_EQ(porProjeto.value(""), 3);
  EXPECT_EQ(porProjeto.value("proj1"), 1);
  EXPECT_EQ(ids(rodar(banco().listConversasEmSegundoPlano())), QStringList{"fundo"});
  EXPECT_EQ(rodar(banco().conversaVazia())->id, "vazia");
}

// The connection's statements, counted on its own thread.
class BancoQueContaComandos : public Db {
public:
  using Db::Db;
  // sqlite3_next_stmt walks the statements still prepared on a connection, starting from null. The
  // lambda may hold `n` by reference because rodar waits for it to finish.
  int comandosPreparados() {
    int n = 0;
    rodar(aguardar(naConexao([&n](SQLite::Database &c) {
      for (sqlite3_stmt *s = sqlite3_next_stmt(c.getHandle(), nullptr); s; s = sqlite3_next_stmt(c.getHandle(), s)) ++n;
    })));
    return n;
  }
};

// The list reads ever longer pages as a person scrolls: each page size must
// not leave a statement of its own in the connection.
TEST_F(Conversas, PaginasDeTamanhosDiferentesUsamOMesmoComando) {
  BancoQueContaComandos db(pastas.suporte, temposCurtos());
  rodar(db.upsertConversation(conversa("a")));
  rodar(db.upsertMessage(mensagem("a-m", "a", "oi")));
  FiltroDeConversas f;
  f.limit = 50;
  EXPECT_EQ(ids(rodar(db.listConversations(f))), QStringList{"a"});
  // The baseline after the first page. The loop then asks for 39 further sizes, from 100 to 2000
  // in steps of 50. If the limit were written into the SQL text, each size would need a statement
  // of its own and the count would grow.
  const int depoisDaPrimeira = db.comandosPreparados();
  for (int pagina = 100; pagina <= 2000; pagina += 50) {
    f.limit = pagina;
    rodar(db.listConversations(f));
  }
  EXPECT_EQ(db.comandosPreparados(), depoisDaPrimeira);
  rodar(db.fechar());
}

TEST_F(Conversas, BuscaOlhaOsTextosNaoAsChavesDoJson) {
  com(conversa("a"), "relatório de vendas 100% certo");
  com(conversa("b"), "sub_total e c:\\pasta");
  com(conversa("e"), "ele disse \"Olá\"");
  Message img = mensagem("img", "c", "");
  img.parts = {ContentPart{.type = "image", .path = "/fotos/praia.jpg", .mime = "image/png"}};
  rodar(banco().upsertConversation(conversa("c")));
  rodar(banco().upsertMessage(img));
  rodar(banco().upsertConversation(conversa("d")));
  {
    auto con = abrirDireto(true);
    con->exec("UPDATE conversations SET title = 'Viagem' WHERE id = 'd'");
  }
  // The next row is written with the Db closed. The searches below use the same Db, which opens
  // the file again.
  rodar(banco().fechar());
  {
    auto con = abrirDireto(true);
    // Content that is not valid JSON must not break the search, and its raw text can still be
    // found.
    con->exec("INSERT INTO messages (id, conversation_id, role, content_json, created_at, updated_at)"
              " VALUES ('cru', 'd', 'user', 'rascunho que não é json', 1, 1)");
  }

  // Names of JSON keys and fields find nothing, nor does the image path with "praia". The
  // characters "%", "_" and "\" are taken literally: "s_b" finds nothing, although as a LIKE
  // pattern it would match the "sub" of "sub_total". Quotes match even though JSON stores them
  // escaped. Titles are searched too, ignoring case, so "viagem" finds "Viagem".
  struct Caso {
    const char *q;
    QStringList esperado;
  } casos[] = {
      {"text", {}},      {"type", {}},        {"local", {}},        {"storage", {}},
      {"vendas", {"a"}}, {"100%", {"a"}},     {"%", {"a"}},         {"_", {"b"}},
      {"sub_t", {"b"}},  {"s_b", {}},         {"c:\\pa", {"b"}},    {"\\", {"b"}},
      {"\"Olá\"", {"e"}}, {"Olá", {"e"}},     {"praia", {}},     {"rascunho", {"d"}}, {"viagem", {"d"}},    {"Conversa a", {"a"}},
  };
  for (const Caso &c : casos) {
    QStringList r = busca(c.q);
    r.sort();
    EXPECT_EQ(r, c.esperado) << c.q;
  }
  // The counters apply the same search as the list, so the numbers agree with what it shows.
  EXPECT_EQ(rodar(banco().contarSoltasPorModo({}, "vendas")).chats, 1);
  EXPECT_EQ(rodar(banco().contarPorProjeto({}, "text")).value(""), 0);
}

TEST_F(Conversas, ApagarLevaFilhasEMensagens) {
  com(conversa("pai"));
  Conversation filha = conversa("filha");
  filha.segundoPlano = true;
  // The parent link alone ties this conversation to "pai". Deleting the parent must remove it and
  // its messages, and leave "outra" as it was.
  filha.conversaPaiId = "pai";
  com(filha);
  com(conversa("outra"));
  rodar(banco().deleteConversation("pai"));
  EXPECT_FALSE(rodar(banco().conversationExists("filha")));
  EXPECT_TRUE(rodar(banco().listMessages("filha")).isEmpty());
  EXPECT_TRUE(rodar(banco().listMessages("pai")).isEmpty());
  EXPECT_EQ(rodar(banco().listMessages("outra")).size(), 1);
  rodar(banco().deleteAllConversations());
  EXPECT_TRUE(rodar(banco().listMessages("outra")).isEmpty());
}

TEST_F(Conversas, RetratoEJuncaoRecusamMensagemDeOutraConversa) {
  com(conversa("a"), "original");
  Conversation nova = conversa("a", 300);
  nova.title = "mudou";
  // One message of "b" among those for "a" refuses the whole snapshot. The title and the old
  // message are unchanged afterwards, so nothing was partly written.
  EXPECT_THROW(rodar(banco().replaceConversationSnapshot(
                   nova, {mensagem("x1", "a", "1"), mensagem("x2", "b", "2")})),
               ErroDeEstado);
  EXPECT_EQ(rodar(banco().getConversation("a"))->title, "Conversa a");
  EXPECT_EQ(rodar(banco().listMessages("a")).value(0).text(), "original");

  rodar(banco().replaceConversationSnapshot(nova, {mensagem("x1", "a", "1", 5), mensagem("x2", "a", "2", 6)}));
  EXPECT_EQ(rodar(banco().getConversation("a"))->title, "mudou");
  EXPECT_EQ(rodar(banco().listMessages("a")).size(), 2);

  try {
    // Merging removes the second conversation, so merging "a" with itself would delete the one
    // being kept.
    rodar(banco().juntarConversas(nova, "a", {}));
    ADD_FAILURE();
  } catch (const ErroDeEstado &e) {
    EXPECT_EQ(e.texto(), "Uma conversa não se junta com ela mesma");
  }
  EXPECT_EQ(rodar(banco().listMessages("a")).size(), 2);

  com(conversa("dup"), "duplicada");
  // The message still carries the id of the duplicate. The call fails before anything is removed,
  // and "dup" is still there.
  EXPECT_THROW(rodar(banco().juntarConversas(nova, "dup", {mensagem("y", "dup", "?")})), ErroDeEstado);
  EXPECT_TRUE(rodar(banco().conversationExists("dup")));
  rodar(banco().juntarConversas(nova, "dup", {mensagem("x1", "a", "1", 5), mensagem("y", "a", "junto", 7)}));
  EXPECT_FALSE(rodar(banco().conversationExists("dup")));
  const auto ms = rodar(banco().listMessages("a"));
  // The list given to the merge is the complete result, not an addition: "x1" and "y" remain, and
  // the earlier "x2" is gone.
  ASSERT_EQ(ms.size(), 2);
  EXPECT_EQ(ms[1].text(), "junto");
}

TEST_F(Conversas, OperacoesDeMensagens) {
  rodar(banco().upsertConversation(conversa("a")));
  Message resumo = mensagem("r", "a", "resumo", 2, "summary");
  Message stream = mensagem("s", "a", "parcial", 3, "assistant");
  stream.status = "streaming";
  rodar(banco().replaceMessages("a", {mensagem("1", "a", "um", 1), resumo, stream, mensagem("4", "a", "quatro", 4)}));
  // Marks messages created up to and including 3, but never the summary: "1" and "s" are marked,
  // "r" is skipped for its role, and "4" is too late.
  rodar(banco().marcarCompactadas("a", 3));
  auto ms = rodar(banco().listMessages("a"));
  ASSERT_EQ(ms.size(), 4);
  EXPECT_TRUE(ms[0].compacted);
  EXPECT_FALSE(ms[1].compacted);
  EXPECT_TRUE(ms[2].compacted);
  EXPECT_FALSE(ms[3].compacted);
  EXPECT_EQ(rodar(banco().listMessagesEmAndamento()).value(0).id, "s");
  // The newest creation time is the conversation's own, 0 without messages.
  com(conversa("b", 99));
  EXPECT_EQ(rodar(banco().ultimoInstanteDaConversa("a")), 4);
  EXPECT_EQ(rodar(banco().ultimoInstanteDaConversa("b")), 99);
  EXPECT_EQ(rodar(banco().ultimoInstanteDaConversa("nao-existe")), 0);
  // The given time is included: the messages at 3 and 4 go, and those at 1 and 2 stay, so the
  // latest time becomes 2.
  rodar(banco().deleteFrom("a", 3));
  EXPECT_EQ(rodar(banco().listMessages("a")).size(), 2);
  EXPECT_EQ(rodar(banco().ultimoInstanteDaConversa("a")), 2);
  rodar(banco().deleteMessage("1"));
  EXPECT_EQ(rodar(banco().listMessages("a")).size(), 1);
  // An unknown id is accepted and changes nothing.
  rodar(banco().touchConversation("nao-existe"));
  rodar(banco().touchConversation("a", 777));
  EXPECT_EQ(rodar(banco().getConversation("a"))->updatedAt, 777);
}

TEST_F(Conversas, VinculoPendentesEVinculadas) {
  Conversation v = conversa("v", 50, "ana");
  v.remoteId = "r1";
  com(v);
  com(conversa("p", 60, "ana"));
  Conversation semSync = conversa("ns", 70);
  semSync.sincroniza = false;
  com(semSync);
  com(conversa("velha", 10));
  // Leaves "p" alone: "v" is already linked, "ns" does not synchronize, and "velha" at 10 lies
  // before the limit of 20.
  EXPECT_EQ(ids(rodar(banco().listPendentesDeVinculo("ana", 20))), QStringList{"p"});
  // Both ends of the range are included, so 50 to 50 finds the conversation at 50.
  EXPECT_EQ(ids(rodar(banco().listVinculadasEntre("ana", 50, 50))), QStringList{"v"});
  EXPECT_EQ(rodar(banco().byRemoteId("r1"))->id, "v");
  // Counts "v" and "p" but not the conversations without an owner, unlike the ordinary list for an
  // account.
  EXPECT_EQ(ids(rodar(banco().listConversationsDaConta("ana"))).size(), 2);
  // At most one local conversation per remote one.
  Conversation outra = conversa("w");
  outra.remoteId = "r1";
  // The database itself enforces this, so the error comes from SQLite and not from a check in the
  // Db.
  EXPECT_THROW(rodar(banco().upsertConversation(outra)), SQLite::Exception);
}

TEST_F(Conversas, JanelaLeitoraEncaminhaEscritasELeDoArquivo) {
  com(conversa("a"));
  // The first Db finishes its work on the file before another one reads it.
  rodar(banco().fechar());

  Db leitora(pastas.suporte, temposCurtos());
  std::vector<std::pair<QString, Json>> enviados;
  // Stands in for the window that writes: it records each request and answers 3, without touching
  // the file. That answer is what adotarSemDono returns below.
  leitora.usarEscritorRemoto([&](QString acao, Json dados) -> QCoro::Task<Json> {
    enviados.emplace_back(acao, dados);
    co_return Json(3);
  });
  EXPECT_EQ(ids(rodar(leitora.listConversations())), QStringList{"a"});
  // The remote writer cannot be changed once this Db has one and has been read from.
  EXPECT_THROW(leitora.usarEscritorRemoto({}), ErroDeEstado);

  rodar(leitora.upsertConversation(conversa("b")));
  rodar(leitora.touchConversation("a"));
  // An empty account has nothing to adopt, and a transfer from "ana" to "ana" changes nothing.
  // Both return 0 without calling the writer, so three requests are recorded, not five.
  EXPECT_EQ(rodar(leitora.adotarSemDono("")), 0);
  EXPECT_EQ(rodar(leitora.adotarSemDono("ana")), 3);
  EXPECT_EQ(rodar(leitora.transferirMemorias("ana", "ana")), 0);
  ASSERT_EQ(enviados.size(), 3u);
  EXPECT_EQ(enviados[0].first, "upsert_conversation");
  EXPECT_EQ(Conversation::fromRow(Linha::deJson(enviados[0].second["row"])), conversa("b"));
  EXPECT_EQ(enviados[1].first, "touch_conversation");
  // The caller gave no time, and null passes that on, so the receiving side can tell it from an
  // explicit time.
  EXPECT_TRUE(enviados[1].second["at"].is_null());
  EXPECT_EQ(enviados[2].first, "adotar_sem_dono");
  // The write went to the callback alone, so the file, which this Db reads, has no "b".
  EXPECT_FALSE(rodar(leitora.conversationExists("b")));
  rodar(leitora.fechar());
  EXPECT_TRUE(banco().backups().isEmpty() || banco().backups().size() == 1);
}
