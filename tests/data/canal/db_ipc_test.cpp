#include "tests/data/banco/banco_apoio.h"

#include "data/canal/db_ipc.h"

#include <stdexcept>

namespace {

class CanalDoBanco : public ComBanco {};

} // namespace

// The reader's writes pass through their JSON forms to the main window's Db,
// as the channel carries them.
TEST_F(CanalDoBanco, EscritasDaLeitoraChegamAoPrincipal) {
  rodar(banco().db());
  Db leitora(pastas.suporte, temposCurtos());
  const ExecutorBancoIpc principal = executorDoDb(banco());
  leitora.usarEscritorRemoto([&principal](QString acao, Json dados) -> QCoro::Task<Json> {
    const Json texto = Json::parse(json::texto(dados));
    co_return co_await principal(acao, texto);
  });

  Conversation c;
  c.id = "c";
  c.title = "Do flutuante";
  c.createdAt = c.updatedAt = 5;
  rodar(leitora.upsertConversation(c));
  Message m;
  m.id = "m";
  m.conversationId = "c";
  m.role = "user";
  ContentPart img;
  img.type = "image";
  img.path = "/a.png";
  img.mime = "image/png";
  m.parts = {ContentPart::text("oi"), img};
  m.createdAt = m.updatedAt = 6;
  rodar(leitora.upsertMessage(m));
  EXPECT_EQ(rodar(banco().getConversation("c")), c);
  EXPECT_EQ(rodar(leitora.listMessages("c")), QList<Message>{m});

  rodar(leitora.touchConversation("c"));
  EXPECT_GT(rodar(banco().getConversation("c"))->updatedAt, 5);

  Memoria f;
  f.id = "f";
  f.texto = "fato";
  rodar(leitora.upsertMemoria(f));
  EXPECT_EQ(rodar(leitora.adotarSemDono("ana")), 1);
  EXPECT_EQ(rodar(banco().countMemorias("ana")), 1);

  const auto itens = rodar(leitora.listarImagensDaBiblioteca("ana", std::nullopt, 10)).itens;
  ASSERT_EQ(itens.size(), 1);
  EXPECT_EQ(rodar(leitora.excluirMidiasDaBiblioteca(itens)), QStringList{"/a.png"});
  EXPECT_EQ(rodar(banco().listMessages("c"))[0].parts[1].type, "media_deleted");

  EXPECT_THROW(rodar(leitora.juntarConversas(c, "c", {})), ErroDeEstado);
  rodar(leitora.deleteConversation("c"));
  EXPECT_FALSE(rodar(banco().conversationExists("c")));
  rodar(leitora.fechar());
}

TEST_F(CanalDoBanco, AcoesRecusadas) {
  const ExecutorBancoIpc principal = executorDoDb(banco());
  try {
    rodar(principal("apagar_tudo", Json::object()));
    ADD_FAILURE();
  } catch (const std::runtime_error &e) {
    EXPECT_STREQ(e.what(), "Operacao SQLite IPC desconhecida: apagar_tudo");
  }
  EXPECT_THROW(rodar(principal("delete_from", Json{{"conversation_id", "c"}, {"created_at", "x"}})),
               std::invalid_argument);
  Db leitora(pastas.suporte, temposCurtos());
  leitora.usarEscritorRemoto([](QString, Json) -> QCoro::Task<Json> { co_return Json(); });
  const ExecutorBancoIpc daLeitora = executorDoDb(leitora);
  EXPECT_THROW(rodar(daLeitora("limpar_memorias", Json::object())), ErroDeEstado);
}
