// The library's files on the account, against the service's loopback
// stand-in: media deleted everywhere (a stale revision answered by one
// repeat, a conversation the account no longer has, a refusal), a file's
// cloud copy added and removed, the storage figures, and what may leave the
// disk: only the library folder's own copies.
#include "com_estado.h"
#include "sync/qb_sync.h"
#include "data/base/console.h"
#include "llm/imagens.h"
#include "llm/llm_exception.h"
#include "tools/servico/servico_falso.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// Adds the service to the fixture and leaves the state signed out. Tests call entrar() when they
// need the account, so they can check the signed-out refusal first.
class BibliotecaNaConta : public ComEstado {
protected:
  void SetUp() override {
    ComEstado::SetUp();
    // The service must be listening before entrar() builds an address from it. A fatal failure in
    // SetUp keeps the test body from running.
    ASSERT_NE(servico.ouvir(), 0);
    criar();
  }

  // Signed in: a provider linked to the account, its key in the store.
  void entrar() {
    ProviderProfile p = perfil(QStringLiteral("casa"), QStringLiteral("Vexora"), QStringLiteral("vexora"));
    p.baseUrl = servico.baseUrl() + QStringLiteral("/v1");
    p.qbSync = true;
    // Set in memory only, without saveProvider(), so another criar() would lose it. The key goes
    // through the store.
    estado->providers = {p};
    rodar(store->writeKey(p.id, QStringLiteral("chave-da-casa")));
  }

  // Creates the missing folders, writes the bytes and returns the path, so that calls can be
  // nested. The file is closed when `f` goes out of scope, before the caller uses it.
  QString arquivo(const QString &caminho, const QByteArray &bytes = "png") {
    QDir().mkpath(QFileInfo(caminho).absolutePath());
    QFile f(caminho);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return caminho;
  }
  // Puts the file inside the library's image folder, the place from which a deletion may remove
  // it.
  QString naBiblioteca(const QString &nome) { return arquivo(QDir(pastaDaBiblioteca(QStringLiteral("imagens"))).filePath(nome)); }

  // A conversation of the account, known to the service as `remoto`.
  void conversaDaConta(const QString &id, std::optional<QString> remoto, qint64 revisao) {
    Conversation c = conversa(id);
    // The same account name that itens() asks for; a conversation without it would not be listed
    // there.
    c.conta = QStringLiteral("ana");
    // An empty `remoto` is a conversation not yet linked to the account, which an upload has to
    // resolve first.
    c.remoteId = remoto;
    c.revision = revisao;
    rodar(db->upsertConversation(c));
  }
  void mensagem(const QString &id, const QString &conversaId, QList<ContentPart> partes,
                const QString &papel = QStringLiteral("user")) {
    Message m;
    m.id = id;
    m.conversationId = conversaId;
    m.role = papel;
    m.parts = std::move(partes);
    m.createdAt = m.updatedAt = nowMs();
    rodar(db->upsertMessage(m));
  }
  static ContentPart imagem(const QString &caminho, bool sensivel = false) {
    ContentPart p;
    p.type = QStringLiteral("image");
    p.path = caminho;
    p.mime = QStringLiteral("image/png");
    // The name comes from the path; it is the one the upload sends to the service.
    p.nome = QFileInfo(caminho).fileName();
    p.sensitive = sensivel;
    return p;
  }
  // Reads the library from the database each time, so the result shows what an operation stored.
  // The items are copies and do not follow later changes.
  QList<ItemDaBiblioteca> itens(const QString &conversaId) {
    return rodar(db->listarImagensDaBiblioteca(QStringLiteral("ana"), conversaId, 24)).itens;
  }
  // Looks only in conversation c1. An unknown message gives an empty string, and an index past the
  // end gives the type of a default part instead of a crash.
  QString tipoDaParte(const QString &mensagemId, int indice) {
    for (const Message &m : rodar(db->listMessages(QStringLiteral("c1"))))
      if (m.id == mensagemId) return m.parts.value(indice).type;
    return {};
  }
  // A body that can't be parsed becomes an empty Json, so the comparison fails without an
  // exception.
  Json corpo(const ServicoFalso::Relato &r) { return json::ler(r.corpo.toStdString()).value_or(Json()); }

  ServicoFalso servico;
};

} // namespace

// The account's copy at another revision: one 409, the revision read and
// the deletion sent again; then the parts become markers and only the
// library's own copies leave the disk.
TEST_F(BibliotecaNaConta, ExclusaoRepeteComARevisaoDaContaEApagaSoACopiaDaBiblioteca) {
  entrar();
  // The service is at revision 5 and the local copy at 3. The first request carries "3" and is
  // refused, the second carries "5" and passes, and the service moves on to 6.
  servico.revisoes.insert(QStringLiteral("r1"), 5);
  conversaDaConta(QStringLiteral("c1"), QStringLiteral("r1"), 3);
  const QString copia = naBiblioteca(QStringLiteral("a.png"));
  const QString fora = arquivo(home(QStringLiteral("Imagens/ferias.png")));
  // The text takes index 0, so the images are parts 1 and 2 of this message. The message id
  // carries the remote conversation's id as a prefix.
  mensagem(QStringLiteral("r1:m1"), QStringLiteral("c1"), {ContentPart::text(QStringLiteral("veja")), imagem(copia), imagem(fora)});
  const auto alvo = itens(QStringLiteral("c1"));
  ASSERT_EQ(alvo.size(), 2);

  // Has to exist before the deletion to catch the line it prints about the file outside the
  // folder.
  console::Captura linhas;
  EXPECT_TRUE(rodar(estado->excluirMidiasDaBiblioteca(alvo)));
  EXPECT_FALSE(estado->erroSync);

  const auto pedidos = servico.exclusoesDeMidia();
  ASSERT_EQ(pedidos.size(), 2);
  EXPECT_EQ(pedidos[0].caminho, QStringLiteral("DELETE /v1/qb/conversations/r1/media"));
  EXPECT_EQ(pedidos[0].seRevisao, "3");
  EXPECT_EQ(pedidos[1].seRevisao, "5");
  EXPECT_EQ(pedidos[1].autorizacao, "Bearer chave-da-casa");
  // The account counts differently: "r1:m1" loses its prefix and becomes "m1", and the two images
  // go as 0 and 1, counted without the text, while the local parts are 1 and 2.
  EXPECT_EQ(corpo(pedidos[1]), Json::parse(R"({"items":[{"message_id":"m1","index":0},{"message_id":"m1","index":1}]})"));
  EXPECT_EQ(servico.revisoes.value(QStringLiteral("r1")), 6);

  EXPECT_EQ(tipoDaParte(QStringLiteral("r1:m1"), 1), QStringLiteral("media_deleted"));
  EXPECT_EQ(tipoDaParte(QStringLiteral("r1:m1"), 2), QStringLiteral("media_deleted"));
  EXPECT_FALSE(QFile::exists(copia));
  // A part that named a file elsewhere on the computer never deletes it.
  EXPECT_TRUE(QFile::exists(fora));
  EXPECT_TRUE(linhas.linhas().join(u'\n').contains(QStringLiteral("fora da pasta da biblioteca")));
  // Markers are not images, so the library has nothing left to list for this conversation.
  EXPECT_TRUE(itens(QStringLiteral("c1")).isEmpty());
}

TEST_F(BibliotecaNaConta, ExclusaoDeConversaQueAContaNaoTemMaisApagaAqui) {
  entrar();
  // The service holds no revision for this id. A conversation missing there counts as already
  // deleted, so the local part and file go too.
  conversaDaConta(QStringLiteral("c1"), QStringLiteral("sumiu"), 2);
  const QString copia = naBiblioteca(QStringLiteral("b.png"));
  mensagem(QStringLiteral("m1"), QStringLiteral("c1"), {imagem(copia)});
  EXPECT_TRUE(rodar(estado->excluirMidiasDaBiblioteca(itens(QStringLiteral("c1")))));
  // One request only: a missing conversation is not tried again, unlike a stale revision.
  ASSERT_EQ(servico.exclusoesDeMidia().size(), 1);
  // The local id had no remote prefix: it goes unchanged.
  EXPECT_EQ(corpo(servico.exclusoesDeMidia()[0])["items"][0]["message_id"], "m1");
  EXPECT_EQ(tipoDaParte(QStringLiteral("m1"), 0), QStringLiteral("media_deleted"));
  EXPECT_FALSE(QFile::exists(copia));
}

TEST_F(BibliotecaNaConta, ExclusaoRecusadaOuSemContaNaoMexeEmNada) {
  // No entrar() yet. The conversation belongs to an account, so its media can't be deleted without
  // asking there.
  conversaDaConta(QStringLiteral("c1"), QStringLiteral("r1"), 1);
  const QString copia = naBiblioteca(QStringLiteral("c.png"));
  mensagem(QStringLiteral("m1"), QStringLiteral("c1"), {imagem(copia)});
  const auto alvo = itens(QStringLiteral("c1"));

  // Signed out, an account's conversation waits for the account.
  EXPECT_FALSE(rodar(estado->excluirMidiasDaBiblioteca(alvo)));
  EXPECT_EQ(estado->erroSync,
            QStringLiteral("Não apaguei a mídia: conecte a conta para confirmar a exclusão em todos os aparelhos."));

  entrar();
  // The revisions agree, so the 500 below is the only cause of the refusal. It is a list of one:
  // the next write fails and the later try gets the normal answer.
  servico.revisoes.insert(QStringLiteral("r1"), 1);
  servico.statusDasEscritas = {500};
  EXPECT_FALSE(rodar(estado->excluirMidiasDaBiblioteca(alvo)));
  EXPECT_TRUE(estado->erroSync->startsWith(QStringLiteral("Não apaguei a mídia: a conta não confirmou. ")));
  // The local part and the file change only after the account confirms, so a refusal leaves both
  // as they were.
  EXPECT_EQ(tipoDaParte(QStringLiteral("m1"), 0), QStringLiteral("image"));
  EXPECT_TRUE(QFile::exists(copia));

  // A later success clears the sentence.
  EXPECT_TRUE(rodar(estado->excluirMidiasDaBiblioteca(alvo)));
  EXPECT_FALSE(estado->erroSync);
  EXPECT_FALSE(QFile::exists(copia));
  // An empty selection counts as success.
  EXPECT_TRUE(rodar(estado->excluirMidiasDaBiblioteca({})));
}

// A conversation that never belonged to an account is deleted here alone.
TEST_F(BibliotecaNaConta, ConversaSoDesteAparelhoApagaSemPerguntarAConta) {
  rodar(db->upsertConversation(conversa(QStringLiteral("c1"))));
  const QString copia = naBiblioteca(QStringLiteral("d.png"));
  mensagem(QStringLiteral("m1"), QStringLiteral("c1"), {imagem(copia)});
  // Asked with an empty account, because itens() filters by the account's name and would not find
  // this conversation.
  const auto alvo = rodar(db->listarImagensDaBiblioteca({}, QStringLiteral("c1"), 24)).itens;
  ASSERT_EQ(alvo.size(), 1);
  // Succeeds with nobody signed in, which the same call refuses for a conversation of the account.
  EXPECT_TRUE(rodar(estado->excluirMidiasDaBiblioteca(alvo)));
  EXPECT_TRUE(servico.exclusoesDeMidia().isEmpty());
  EXPECT_FALSE(QFile::exists(copia));
}

// A round trip: the upload fills in the cloud id and the remote index, and the removal uses them
// and leaves the local file in place.
TEST_F(BibliotecaNaConta, NuvemSobeComOArquivoERetiraDepois) {
  entrar();
  servico.revisoes.insert(QStringLiteral("r1"), 4);
  // The conversation knows no remote id: the account confirms it.
  servico.vinculos.insert(QStringLiteral("c1"), QStringLiteral("r1"));
  conversaDaConta(QStringLiteral("c1"), std::nullopt, 0);
  const QString copia = naBiblioteca(QStringLiteral("e.png"));
  mensagem(QStringLiteral("m1"), QStringLiteral("c1"), {imagem(copia, true)}, QStringLiteral("user"));
  ItemDaBiblioteca item = itens(QStringLiteral("c1")).value(0);

  EXPECT_TRUE(rodar(estado->adicionarArquivoNaNuvem(item)));
  ASSERT_EQ(servico.envios().size(), 1);
  // The upload carries no revision, unlike a deletion, which sends one to detect a stale copy.
  EXPECT_TRUE(servico.envios()[0].seRevisao.isEmpty());
  const Json enviado = corpo(servico.envios()[0]);
  EXPECT_EQ(enviado["target_role"], "user");
  // The target is described by its role; no message id is sent.
  EXPECT_FALSE(enviado.contains("message_id"));
  EXPECT_EQ(enviado["files"][0]["name"], "e.png");
  EXPECT_EQ(enviado["files"][0]["sensitive"], true);
  // "png" is the default content that arquivo() writes, so this compares the bytes sent with those
  // on disk.
  EXPECT_EQ(QByteArray::fromBase64(QByteArray::fromStdString(enviado["files"][0]["base64"].get<std::string>())), "png");
  // Read again because the old copy knows nothing of the upload; the removal needs the new cloud
  // data.
  item = itens(QStringLiteral("c1")).value(0);
  EXPECT_TRUE(item.naNuvem());
  EXPECT_EQ(item.cloudId, QStringLiteral("arq-1"));
  EXPECT_EQ(item.indiceRemoto, 0);

  EXPECT_TRUE(rodar(estado->removerArquivoDaNuvem(item)));
  ASSERT_EQ(servico.exclusoesDeMidia().size(), 1);
  EXPECT_EQ(corpo(servico.exclusoesDeMidia()[0]), Json::parse(R"({"items":[{"message_id":"m1","index":0}]})"));
  item = itens(QStringLiteral("c1")).value(0);
  EXPECT_FALSE(item.naNuvem());
  EXPECT_EQ(item.storage, QStringLiteral("local"));
  // Taking a file out of the cloud is not a deletion: the part goes back to "local" storage and
  // the file stays.
  EXPECT_TRUE(QFile::exists(copia));
}

// Goes through the reasons one by one: signed out, local file missing, conversation unknown to the
// service, conversation not linked yet. Each has its own sentence.
TEST_F(BibliotecaNaConta, NuvemDizPorQueNaoSobe) {
  conversaDaConta(QStringLiteral("c1"), QStringLiteral("r1"), 1);
  const QString copia = naBiblioteca(QStringLiteral("f.png"));
  mensagem(QStringLiteral("m1"), QStringLiteral("c1"), {imagem(copia)});
  const ItemDaBiblioteca item = itens(QStringLiteral("c1")).value(0);
  EXPECT_FALSE(rodar(estado->adicionarArquivoNaNuvem(item)));
  EXPECT_EQ(estado->erroSync, QStringLiteral("Entre na conta e ative a sincronia desta conversa para usar a nuvem."));

  entrar();
  ItemDaBiblioteca sumido = item;
  // Only the path changes, so the missing file is what this refusal is about.
  sumido.caminho = home(QStringLiteral("nada.png"));
  EXPECT_FALSE(rodar(estado->adicionarArquivoNaNuvem(sumido)));
  EXPECT_EQ(estado->erroSync, QStringLiteral("O arquivo local não existe ou não é permitido na Biblioteca."));

  // The service no longer has the conversation.
  EXPECT_FALSE(rodar(estado->adicionarArquivoNaNuvem(item)));
  EXPECT_TRUE(estado->erroSync->startsWith(QStringLiteral("Não enviei o arquivo para a nuvem: ")));

  // An account's conversation with no remote id, and the service has no link for it either, so it
  // can't be resolved and the user is told to wait.
  rodar(db->upsertConversation([&] {
    Conversation c = conversa(QStringLiteral("c2"));
    c.conta = QStringLiteral("ana");
    return c;
  }()));
  ItemDaBiblioteca semVinculo = item;
  semVinculo.conversaId = QStringLiteral("c2");
  EXPECT_FALSE(rodar(estado->adicionarArquivoNaNuvem(semVinculo)));
  EXPECT_EQ(estado->erroSync, QStringLiteral("A conversa ainda está sincronizando. Tente novamente em instantes."));
  // Nothing in the cloud: nothing to take out, and the sentence stays.
  EXPECT_FALSE(rodar(estado->removerArquivoDaNuvem(item)));
  EXPECT_EQ(estado->erroSync, QStringLiteral("A conversa ainda está sincronizando. Tente novamente em instantes."));
}

TEST_F(BibliotecaNaConta, FigurasDoArmazenamento) {
  servico.armazenamento = R"({"unlimited":false,"used_bytes":950,"limit_bytes":1000})";
  // Uses the client directly, without the state. The service's address needs the "/v1" suffix, as
  // in entrar().
  QbSync cliente(servico.baseUrl() + QStringLiteral("/v1"), QStringLiteral("chave"), std::chrono::seconds(5));
  const Json r = rodar(cliente.storage());
  EXPECT_EQ(json::inteiro(r, "used_bytes"), 950);
  EXPECT_EQ(json::inteiro(r, "limit_bytes"), 1000);
  EXPECT_FALSE(json::booleano(r, "unlimited"));
  servico.statusDoArmazenamento = 503;
  EXPECT_THROW(rodar(cliente.storage()), LlmException);
  // One good answer and one 503 make 2 requests: the failure is thrown at once, not tried again.
  EXPECT_EQ(servico.pedidosDoArmazenamento, 2);
}
