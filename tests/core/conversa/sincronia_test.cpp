// Conversations in step with the account against the account service's
// stand-in: the paged pull with its retries, the end-of-turn mirror with
// its files, a remote conversation applied here, twins merged, and the live
// events; and the rules underneath by tables.
#include "com_estado.h"

#include "core/conversa/sincronia.h"
#include "tools/servico/servico_da_conta.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

namespace {

QJsonObject msg(const char *role, const QString &texto) {
  return {{QStringLiteral("role"), QString::fromLatin1(role)}, {QStringLiteral("content"), texto}};
}

// Builds a question followed by its answer. The order matters to tests that read the first message
// as the user's.
QJsonArray troca(const QString &pergunta, const QString &resposta) {
  return {msg("user", pergunta), msg("assistant", resposta)};
}

// Encodes a small real picture in memory, so that code which checks or decodes images gets valid
// PNG bytes.
QByteArray png() {
  QImage img(4, 4, QImage::Format_RGB32);
  img.fill(Qt::blue);
  QByteArray bytes;
  QBuffer b(&bytes);
  b.open(QIODevice::WriteOnly);
  // The format is named because a buffer has no file extension from which Qt could infer it.
  img.save(&b, "PNG");
  return bytes;
}

// Adds an account service running in the same process to the state fixture. Requests travel over
// real sockets while retries and pauses follow relogio, which is why tests advance the clock for a
// delay and use qWaitFor for an answer.
class Sincronia : public ComEstado {
protected:
  void SetUp() override {
    ComEstado::SetUp();
    // ouvir() gives 0 when the service could not listen. A fatal failure in SetUp keeps the test
    // body from running against nothing.
    ASSERT_NE(servico.ouvir(), 0);
    chave = servico.criarConta(QStringLiteral("ana@exemplo.test"), QStringLiteral("senha-boa-1"));
    ASSERT_FALSE(chave.isEmpty());
  }

  // A device signed into the stand-in's account.
  AppState &aparelho() {
    AppState &a = criar();
    ProviderProfile p = perfil(QStringLiteral("conta"), QStringLiteral("vexora-zade"));
    p.baseUrl = servico.baseUrl();
    // This flag makes the profile the one that syncs. Without such a profile sincronizar() stops
    // with an error message, as a later test checks.
    p.qbSync = true;
    a.providers = {p};
    // The key is stored under the profile's id, apart from the profile itself, so it has to be
    // written before the first request.
    rodar(store->writeKey(p.id, chave));
    return a;
  }
  // Needs aparelho() to have run first: first() on an empty list is not allowed.
  ProviderProfile provedor() { return estado->providers.first(); }

  QList<Conversation> locais() { return rodar(db->listConversations()); }
  std::optional<Conversation> daRemota(const QString &id) { return rodar(db->byRemoteId(id)); }

  ServicoDaConta servico;
  QString chave;
};

} // namespace

// ------------------------------------------------------------------ rules

TEST(SincroniaRegras, IdentidadeDoEspelhoPaginaEAvisos) {
  // The identity is the trimmed remote id, "  c-9 " giving "c-9". With sync off, or with a remote
  // id made of blanks, the local id is used instead.
  Conversation c;
  c.id = QStringLiteral("local-1");
  c.remoteId = QStringLiteral("  c-9 ");
  EXPECT_EQ(sincronia::identidadeDoEspelho(c), QStringLiteral("c-9"));
  c.sincroniza = false;
  EXPECT_EQ(sincronia::identidadeDoEspelho(c), QStringLiteral("local-1"));
  c.sincroniza = true;
  c.remoteId = QStringLiteral("   ");
  EXPECT_EQ(sincronia::identidadeDoEspelho(c), QStringLiteral("local-1"));

  QbConversation velha;
  velha.updatedAt = 100;
  // updatedAt is in seconds, the mark in milliseconds. The conversation's 100 s are 100,000 ms:
  // not later than 100,999, so paging stops, but later than 99,999, so it goes on. A mark of 0,
  // meaning no sync yet, and an empty page do not stop it.
  const QList<std::tuple<qint64, QList<QbConversation>, bool>> paginas{
      {0, {velha}, false}, {100'000, {}, false}, {100'999, {velha}, true}, {99'999, {velha}, false}};
  for (const auto &[ms, pagina, para] : paginas)
    EXPECT_EQ(sincronia::paginaAlcancouUltimoSync(pagina, ms), para) << ms;

  // Clear of the team space's notices (7000 and up), one per conversation.
  for (const QString &id : {QStringLiteral("c-1"), QStringLiteral("x"), QString(10000, u'z')}) {
    const int n = sincronia::idDoAvisoDeConversaNova(id);
    EXPECT_GE(n, 5000);
    EXPECT_LT(n, 7000);
    // The same id gives the same number on a second call, so a repeated notice about one
    // conversation keeps its number.
    EXPECT_EQ(n, sincronia::idDoAvisoDeConversaNova(id));
  }
}

TEST(SincroniaRegras, MedidoLocalTextoRemotoEReconstrucao) {
  Message u, a;
  u.id = QStringLiteral("u-local");
  u.role = QStringLiteral("user");
  a.id = QStringLiteral("c:m2");
  a.role = QStringLiteral("assistant");
  // Pairs remote messages with local ones, by id where possible and otherwise by role. "c:m1" has
  // no local namesake and takes the user message; "c:m2" is found by id. The second user request
  // gets null, because the one local user message is already taken.
  sincronia::MedidoLocal medido({u, a});
  const Message *primeira = medido.casar(QStringLiteral("c:m1"), QStringLiteral("user"));
  ASSERT_TRUE(primeira);
  EXPECT_EQ(primeira->id, QStringLiteral("u-local"));
  const Message *segunda = medido.casar(QStringLiteral("c:m2"), QStringLiteral("assistant"));
  ASSERT_TRUE(segunda);
  EXPECT_EQ(segunda->id, QStringLiteral("c:m2"));
  EXPECT_FALSE(medido.casar(QStringLiteral("c:m3"), QStringLiteral("user")));

  // The "[imagem]" line is cut when the second argument is true and stays part of the text when it
  // is false.
  EXPECT_EQ(sincronia::textoDaMensagemRemota(QStringLiteral("[imagem]\nVeja a foto"), true, {}),
            QStringLiteral("Veja a foto"));
  EXPECT_EQ(sincronia::textoDaMensagemRemota(QStringLiteral("[imagem]\nVeja"), false, {}),
            QStringLiteral("[imagem]\nVeja"));
  // When the first two ids are equal the result is empty; when the first is empty the remote id
  // given as third argument is returned.
  EXPECT_EQ(sincronia::origemRemotaAoReconstruir(QStringLiteral("l1"), QStringLiteral("l1"), QStringLiteral("r"), {}),
            QString());
  EXPECT_EQ(sincronia::origemRemotaAoReconstruir({}, QStringLiteral("l1"), QStringLiteral("r"), {}), QStringLiteral("r"));

  QbCloudFile f;
  // A cloud file id is accepted as 32 hexadecimal digits; a path is refused.
  f.id = QStringLiteral("../../etc/passwd");
  EXPECT_FALSE(sincronia::arquivoDaNuvemAceito(f));
  f.id = QStringLiteral("0123456789abcdef0123456789abcdef");
  EXPECT_TRUE(sincronia::arquivoDaNuvemAceito(f));
  EXPECT_FALSE(sincronia::imagemEmLinhaAceita(QStringLiteral("data:text/html;base64,AAAA")));
  // The type is right here, so it is the length that is refused: 5 << 20 is 5,242,880 base64
  // characters. The case above fails on its type instead.
  EXPECT_FALSE(sincronia::imagemEmLinhaAceita(QStringLiteral("data:image/png;base64,") + QString(5 << 20, u'A')));
}

// ------------------------------------------------------------------ the pull

TEST_F(Sincronia, PrimeiraSincroniaTrazConversasPulaVaziasEApagadasEDepoisNadaMuda) {
  // Three remote conversations, of which one may arrive: r1 has messages, r2 is empty, and r3 gets
  // a deletion mark on this device before the first sync.
  const QString r1 = servico.outroAparelhoCriaConversa(chave, QStringLiteral("Receita"),
                                                       troca(QStringLiteral("Como faço pão?"), QStringLiteral("Farinha.")));
  const QString r2 = servico.outroAparelhoCriaConversa(chave, QStringLiteral("Vazia"));
  const QString r3 = servico.outroAparelhoCriaConversa(chave, QStringLiteral("Apagada aqui"),
                                                       troca(QStringLiteral("oi"), QStringLiteral("olá")));
  AppState &a = aparelho();
  // Deletion marks for remote ids carry the prefix "r:", with the time of deletion in seconds as
  // the value.
  rodar(store->setConversasApagadas({{QStringLiteral("r:") + r3, QDateTime::currentSecsSinceEpoch()}}));

  // The return value counts the conversations brought in, not those listed.
  EXPECT_EQ(rodar(a.sincronizar()), 1);
  EXPECT_FALSE(a.sincronizando);
  EXPECT_FALSE(a.erroSync);
  // One page was enough for three conversations, out of a limit of six pages when no argument is
  // given.
  EXPECT_EQ(a.syncPaginas, 1);
  EXPECT_EQ(a.syncPaginasTotal, 6);
  EXPECT_GT(store->lastSync(), 0);
  const std::optional<Conversation> c = daRemota(r1);
  ASSERT_TRUE(c);
  EXPECT_EQ(c->title, QStringLiteral("Receita"));
  EXPECT_EQ(c->syncState, QStringLiteral("synced"));
  EXPECT_FALSE(daRemota(r2));
  EXPECT_FALSE(daRemota(r3));
  const QList<Message> ms = rodar(db->listMessages(c->id));
  ASSERT_EQ(ms.size(), 2);
  // Pulled messages get local ids that begin with the remote conversation id and a colon, which
  // gives a later pull something to match them by.
  EXPECT_TRUE(ms[0].id.startsWith(r1 + u':'));
  EXPECT_EQ(ms[1].text(), QStringLiteral("Farinha."));
  EXPECT_EQ(ms[1].status, QStringLiteral("completed"));

  // Unchanged since: no fetch at all.
  servico.limparPedidos();
  EXPECT_EQ(rodar(a.sincronizar()), 0);
  // The list may still be asked for. What must be missing is the request for this one
  // conversation, since its revision has not changed.
  EXPECT_TRUE(servico.pedidosDe(QStringLiteral("GET /v1/qb/conversations/") + r1).isEmpty());

  // Another device's rename raises the revision: the copy follows, its id stays.
  ASSERT_TRUE(servico.outroAparelhoRenomeia(chave, r1, QStringLiteral("Pão caseiro")));
  EXPECT_EQ(rodar(a.sincronizar()), 1);
  EXPECT_EQ(daRemota(r1)->title, QStringLiteral("Pão caseiro"));
  EXPECT_EQ(daRemota(r1)->id, c->id);
  EXPECT_EQ(locais().size(), 1);
}

// Step 6 reads the folders the workspace merge left: a conversation the
// account files in a folder arrives with no page read, in that folder and
// in the mode the account marks; one it has tombstoned stays away.
TEST_F(Sincronia, ConversasDeProjetoDaContaChegamSemPaginasNaPastaENoModoDaConta) {
  // r1 and r2 are filed in folders, r3 is filed too but deleted here, and r4 is in no folder.
  const QString r1 = servico.outroAparelhoCriaConversa(chave, QStringLiteral("Planta"),
                                                       troca(QStringLiteral("Que viga?"), QStringLiteral("A de aço.")));
  const QString r2 = servico.outroAparelhoCriaConversa(chave, QStringLiteral("Orçamento"),
                                                       troca(QStringLiteral("Quanto?"), QStringLiteral("Mil.")));
  const QString r3 = servico.outroAparelhoCriaConversa(chave, QStringLiteral("Apagada"),
                                                       troca(QStringLiteral("oi"), QStringLiteral("olá")));
  const QString r4 = servico.outroAparelhoCriaConversa(chave, QStringLiteral("Fora de pasta"),
                                                       troca(QStringLiteral("e aí"), QStringLiteral("tudo")));
  const qint64 agora = QDateTime::currentSecsSinceEpoch();
  QJsonObject e;
  e[QStringLiteral("pastas")] = QJsonArray{QStringLiteral("Obras"), QStringLiteral("Casa")};
  e[QStringLiteral("pastas_em")] = QJsonObject{{QStringLiteral("Obras"), agora}, {QStringLiteral("Casa"), agora}};
  // The "qb" field is written only when true, so its absence has to be read as false.
  const auto marca = [agora](const char *pasta, bool qb) {
    QJsonObject m{{QStringLiteral("pasta"), QString::fromUtf8(pasta)}, {QStringLiteral("em"), agora}};
    if (qb) m[QStringLiteral("qb")] = true;
    return m;
  };
  e[QStringLiteral("chats")] = QJsonObject{{r1, marca("Obras", false)}, {r2, marca("Casa", true)}, {r3, marca("Obras", false)}};
  ASSERT_TRUE(servico.outroAparelhoSalvaEspaco(chave, e));

  AppState &a = aparelho();
  // AppState reaches the workspace merge through its neighbours. Connected back to the same state,
  // it fills pastasDaConta before the folder step needs it.
  a.vizinhos.conta.sincronizarEspaco = [&a] { return a.sincronizarEspaco(); };
  rodar(store->setConversasApagadas({{QStringLiteral("r:") + r3, agora}}));

  // With 0 pages the list is not read, so the two arrivals can come only from the folder marks. r4
  // stays away because no mark mentions it.
  EXPECT_EQ(rodar(a.sincronizar(0)), 2);
  EXPECT_EQ(a.pastasDaConta.value(r1), QStringLiteral("Obras"));
  const std::optional<Conversation> planta = daRemota(r1);
  ASSERT_TRUE(planta);
  EXPECT_EQ(planta->projeto, QStringLiteral("Obras"));
  // The account's mark selects the mode: without "qb" the conversation arrives with codigo set,
  // with it the two flags are the other way round.
  EXPECT_FALSE(planta->qb);
  EXPECT_TRUE(planta->codigo);
  const std::optional<Conversation> orcamento = daRemota(r2);
  ASSERT_TRUE(orcamento);
  EXPECT_EQ(orcamento->projeto, QStringLiteral("Casa"));
  EXPECT_TRUE(orcamento->qb);
  EXPECT_FALSE(orcamento->codigo);
  EXPECT_FALSE(daRemota(r3));
  EXPECT_FALSE(daRemota(r4));
}

TEST_F(Sincronia, SemProvedorEServicoForaDoArAvisamEAgendamNovaTentativa) {
  AppState &a = criar();
  EXPECT_EQ(rodar(a.sincronizar()), 0);
  EXPECT_EQ(a.erroSync, QStringLiteral("Nenhum provedor com sincronização ativa."));
  // Without a syncing provider a retry could not succeed, so none is scheduled; the unreachable
  // service below does get one.
  EXPECT_FALSE(a.retrySyncPendente());

  AppState &b = aparelho();
  ProviderProfile p = b.providers.first();
  // The test runs no service on port 1 of this machine, so the connection itself fails and no HTTP
  // answer comes back.
  p.baseUrl = QStringLiteral("http://127.0.0.1:1/v1");
  b.providers = {p};
  EXPECT_EQ(rodar(b.sincronizar()), 0);
  ASSERT_TRUE(b.erroSync);
  EXPECT_FALSE(b.erroSync->isEmpty());
  EXPECT_TRUE(b.retrySyncPendente());
  EXPECT_EQ(b.tentativaSync, 1);
  // The mark stays at 0 after a failed run, so the next one does not take unseen conversations for
  // known.
  EXPECT_EQ(store->lastSync(), 0);
  // Signed out before it fires: nothing runs.
  b.providers.clear();
  relogio.avancar(10'000);
  EXPECT_FALSE(b.sincronizando);
}

// One conversation that does not answer: the others arrive, the retry after
// 10 s asks for it again (beyond the pages it reads), and only then is the
// run complete.
TEST_F(Sincronia, ConversaQueFalhouVoltaNaNovaTentativaEOUltimoSyncEspera) {
  QStringList ids;
  for (int i = 0; i < 8; ++i)
    ids << servico.outroAparelhoCriaConversa(chave, QStringLiteral("Conversa %1").arg(i),
                                             troca(QStringLiteral("pergunta %1").arg(i), QStringLiteral("resposta")));
  // One scripted answer, used up by the first request. The retry then gets the real conversation.
  servico.roteirizar(QStringLiteral("GET /v1/qb/conversations/") + ids[0], ServicoDaConta::Resposta::de(500));
  AppState &a = aparelho();
  // Seven of the eight arrive: the 500 costs its own conversation and does not end the run.
  EXPECT_EQ(rodar(a.sincronizar()), 7);
  EXPECT_EQ(a.erroSync, QStringLiteral("Algumas conversas não responderam e serão tentadas de novo."));
  // Moving the mark now would let later runs stop paging before they reach the conversation that
  // failed.
  EXPECT_EQ(store->lastSync(), 0);
  EXPECT_TRUE(a.syncFalhadas.contains(ids[0]));
  EXPECT_TRUE(a.retrySyncPendente());

  // Fires the retry timer. The requests it starts use real sockets, so their result is waited for
  // in real time on the next line.
  relogio.avancar(10'000);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !a.sincronizando && daRemota(ids[0]).has_value(); }, 10000));
  EXPECT_FALSE(a.erroSync);
  EXPECT_TRUE(a.syncFalhadas.isEmpty());
  EXPECT_GT(store->lastSync(), 0);
  // A complete run resets the attempt counter, so a later failure starts counting again from the
  // first attempt.
  EXPECT_EQ(a.tentativaSync, 0);
  EXPECT_EQ(locais().size(), 8);
}

// A 404 means that the account no longer has the conversation, unlike a 500. It is noted as
// absent, the run counts as complete and no error is shown.
TEST_F(Sincronia, RemotaNaoAchadaEntraNaListaDeAusentesSemContarFalha) {
  const QString r = servico.outroAparelhoCriaConversa(chave, QStringLiteral("Some"), troca(QStringLiteral("a"), QStringLiteral("b")));
  servico.roteirizar(QStringLiteral("GET /v1/qb/conversations/") + r, ServicoDaConta::Resposta::de(404));
  AppState &a = aparelho();
  EXPECT_EQ(rodar(a.sincronizar()), 0);
  EXPECT_FALSE(a.erroSync);
  EXPECT_TRUE(store->conversasAusentesNoServidor().contains(r));
  // Listed again: it leaves the list, and this time it answers.
  EXPECT_EQ(rodar(a.sincronizar()), 1);
  EXPECT_FALSE(store->conversasAusentesNoServidor().contains(r));
}

// A copy with sync off here is never overwritten; an announced deletion
// removes the synced one and leaves its tombstones.
TEST_F(Sincronia, CopiaSemSincroniaFicaEExclusaoAnunciadaApagaEMarca) {
  const QString r1 = servico.outroAparelhoCriaConversa(chave, QStringLiteral("Minha"), troca(QStringLiteral("a"), QStringLiteral("b")));
  const QString r2 = servico.outroAparelhoCriaConversa(chave, QStringLiteral("Vai sumir"), troca(QStringLiteral("c"), QStringLiteral("d")));
  AppState &a = aparelho();
  EXPECT_EQ(rodar(a.sincronizar()), 2);
  Conversation local = *daRemota(r1);
  // Turned off and renamed on this device, so the title shows whether the pull wrote over the row.
  local.sincroniza = false;
  local.title = QStringLiteral("Título daqui");
  rodar(db->upsertConversation(local));
  ASSERT_TRUE(servico.outroAparelhoRenomeia(chave, r1, QStringLiteral("De lá")));
  ASSERT_TRUE(servico.outroAparelhoApaga(chave, r2));
  // A mark of 0 switches off the early stop in paging, so the next run looks at the list again and
  // meets both remote changes.
  rodar(store->setLastSync(0));
  rodar(a.sincronizar());
  EXPECT_EQ(daRemota(r1)->title, QStringLiteral("Título daqui"));
  EXPECT_FALSE(daRemota(r2));
  // Removing the row alone would let a later pull bring the conversation back; the stored mark
  // prevents that.
  EXPECT_TRUE(store->conversasApagadas().contains(QStringLiteral("r:") + r2));
}

// ------------------------------------------------------------------ applying

TEST_F(Sincronia, ConversaRespondendoAquiNaoESobrescritaEFicaParaDepois) {
  const QString r = servico.outroAparelhoCriaConversa(chave, QStringLiteral("Antes"), troca(QStringLiteral("a"), QStringLiteral("b")));
  AppState &a = aparelho();
  rodar(a.sincronizar());
  const Conversation local = *daRemota(r);
  ASSERT_TRUE(servico.outroAparelhoRenomeia(chave, r, QStringLiteral("Depois")));
  // The flag stands in for a turn in progress. Replacing the messages now would pull them away
  // from under the answer being written.
  a._sessaoDe(local.id).ocupada = true;
  rodar(store->setLastSync(0));
  rodar(a.sincronizar());
  EXPECT_EQ(daRemota(r)->title, QStringLiteral("Antes"));
  a._sessaoDe(local.id).ocupada = false;
  // The pull that skipped the conversation may have moved the mark, so it is set back to 0 before
  // the second attempt.
  rodar(store->setLastSync(0));
  rodar(a.sincronizar());
  EXPECT_EQ(daRemota(r)->title, QStringLiteral("Depois"));
}

TEST_F(Sincronia, ArquivosDaMensagemChegamComTextoLidoEIdsQueNaoSaoDaNuvemFicamDeFora) {
  const QString r = servico.outroAparelhoCriaConversa(chave, QStringLiteral("Com anexos"),
                                                      {msg("user", QStringLiteral("Veja os anexos")),
                                                       msg("assistant", QStringLiteral("Vi."))});
  // The other device attached a note and a picture to the question.
  QbSync outro(servico.baseUrl(), chave);
  Json arquivos = Json::array();
  Json nota = Json::object();
  nota["name"] = "nota.txt";
  nota["mime"] = "text/plain";
  nota["base64"] = QByteArray("texto da nota").toBase64().toStdString();
  // Each attachment of the message carries its own index, 1 for the note and 2 for the picture.
  nota["client_index"] = 1;
  arquivos.push_back(nota);
  Json foto = Json::object();
  foto["name"] = "foto.png";
  foto["mime"] = "image/png";
  foto["base64"] = png().toBase64().toStdString();
  foto["client_index"] = 2;
  arquivos.push_back(foto);
  // The role says which side of the exchange gets the files, so they must show up on ms[0], the
  // question.
  rodar(outro.attachFiles(r, arquivos, QStringLiteral("user")));

  AppState &a = aparelho();
  EXPECT_EQ(rodar(a.sincronizar()), 1);
  const QList<Message> ms = rodar(db->listMessages(daRemota(r)->id));
  ASSERT_EQ(ms.size(), 2);
  const QList<ContentPart> docs = ms[0].docs();
  const QList<ContentPart> imgs = ms[0].images();
  ASSERT_EQ(docs.size(), 1);
  ASSERT_EQ(imgs.size(), 1);
  EXPECT_EQ(docs[0].storage, QStringLiteral("cloud"));
  EXPECT_TRUE(docs[0].lido);
  // The text read from a document is kept next to it, under the same path with ".txt" added.
  QFile txt(*docs[0].path + QStringLiteral(".txt"));
  ASSERT_TRUE(txt.open(QIODevice::ReadOnly));
  EXPECT_EQ(txt.readAll(), QByteArray("texto da nota"));
  EXPECT_TRUE(QFileInfo(*imgs[0].path).isFile());
  // 32 characters, the length of the id form that arquivoDaNuvemAceito takes.
  EXPECT_EQ(imgs[0].cloudId->size(), 32);
}

TEST_F(Sincronia, DownloadQueParaDeChegarFalhaEOArquivoFicaDeFora) {
  const QString r = servico.outroAparelhoCriaConversa(chave, QStringLiteral("Lenta"),
                                                      {msg("user", QStringLiteral("Segue")), msg("assistant", QStringLiteral("Ok"))});
  QbSync outro(servico.baseUrl(), chave);
  Json f = Json::object();
  f["name"] = "nota.txt";
  f["mime"] = "text/plain";
  f["base64"] = QByteArray("conteudo").toBase64().toStdString();
  rodar(outro.attachFiles(r, Json::array({f}), QStringLiteral("user")));
  // The pattern covers the downloads of library files. The service accepts the request and then
  // sends nothing, so neither an error nor an end arrives.
  servico.roteirizar(QStringLiteral("GET /v1/qb/library/files/*"), ServicoDaConta::Resposta::propria().silenciosa());
  AppState &a = aparelho();
  // Shortens the time a download may stay silent. It runs in real time, so the usual limit would
  // hold up the test.
  a.silencioDoDownload = std::chrono::milliseconds(300);
  // The conversation still counts as brought in: a file that fails costs the attachment, not the
  // message or the run.
  EXPECT_EQ(rodar(a.sincronizar()), 1);
  EXPECT_FALSE(a.sincronizando);
  const QList<Message> ms = rodar(db->listMessages(daRemota(r)->id));
  ASSERT_EQ(ms.size(), 2);
  EXPECT_TRUE(ms[0].docs().isEmpty());
  EXPECT_EQ(ms[0].text(), QStringLiteral("Segue"));
}

// ------------------------------------------------------------------ the mirror

// A turn answered by the house model: the local conversation learns its
// remote id, its photo goes to the account's storage, and the revision kept
// here is the account's.
TEST_F(Sincronia, EspelhoVinculaSobeAFotoEGuardaARevisao) {
  AppState &a = aparelho();
  Conversation c = conversa(QStringLiteral("local-1"), QStringLiteral("conta"), QStringLiteral("vexora-zade"));
  rodar(db->upsertConversation(c));
  const QString caminho = QDir(pastas.suporte).filePath(QStringLiteral("foto.png"));
  {
    // The inner scope closes the file and writes out its buffer before the mirror opens it.
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(png());
  }
  Message u;
  u.id = QStringLiteral("u1");
  u.conversationId = c.id;
  u.role = QStringLiteral("user");
  u.parts << ContentPart::text(QStringLiteral("O que há nesta foto?"));
  ContentPart foto;
  foto.type = QStringLiteral("image");
  foto.path = caminho;
  foto.mime = QStringLiteral("image/png");
  u.parts << foto;
  u.createdAt = nowMs();
  rodar(db->upsertMessage(u));
  Message r = resposta(QStringLiteral("a1"), c.id, QStringLiteral("Um quadrado azul."));
  r.status = QStringLiteral("completed");
  // One millisecond after the question. With equal times the order of the two rows would be
  // undefined, and ms[0] below has to be the question.
  r.createdAt = u.createdAt + 1;
  rodar(db->upsertMessage(r));
  // The service filed the turn under the local id.
  const QString remoto = servico.outroAparelhoCriaConversa(
      chave, QStringLiteral("Foto"), troca(QStringLiteral("O que há nesta foto?"), QStringLiteral("Um quadrado azul.")), c.id);

  // Called directly, as at the end of a turn. The local row has no remote id yet, so the mirror
  // has to find the account's copy through the local id it was filed under.
  rodar(a._finalizarEspelhoRemoto(provedor(), c, r));
  const std::optional<Conversation> depois = rodar(db->getConversation(c.id));
  ASSERT_TRUE(depois);
  EXPECT_EQ(depois->remoteId, remoto);
  EXPECT_EQ(depois->syncState, QStringLiteral("synced"));
  const QJsonObject la = servico.conversa(chave, remoto);
  // Compared with the service afterwards, because uploading the photo may itself raise the
  // revision.
  EXPECT_EQ(depois->revision, la.value(QStringLiteral("revision")).toInteger());
  const QList<Message> ms = rodar(db->listMessages(c.id));
  const QList<ContentPart> imgs = ms[0].images();
  ASSERT_EQ(imgs.size(), 1);
  EXPECT_EQ(imgs[0].storage, QStringLiteral("cloud"));
  EXPECT_FALSE(imgs[0].cloudId.value_or(QString()).isEmpty());
  // Looks at the service's side: the file must hang on the first message, the question, and be
  // there once.
  const QJsonArray arquivos =
      la.value(QStringLiteral("messages")).toArray()[0].toObject().value(QStringLiteral("files")).toArray();
  EXPECT_EQ(arquivos.size(), 1);

  // A turn of a provider without the account flag sends nothing.
  servico.limparPedidos();
  ProviderProfile outro = perfil(QStringLiteral("outro"), QStringLiteral("m"));
  Conversation c2 = conversa(QStringLiteral("local-2"), QStringLiteral("outro"));
  // With a remote id set, a missing link cannot be the reason for sending nothing; what is left is
  // the provider's flag.
  c2.remoteId = remoto;
  rodar(a._finalizarEspelhoRemoto(outro, c2, r));
  EXPECT_TRUE(servico.pedidos().isEmpty());
}

// A picture above 20 MiB is never read whole: it stays local and nothing
// is sent for it.
TEST_F(Sincronia, ImagemGrandeDemaisFicaLocalSemSerLida) {
  AppState &a = aparelho();
  Conversation c = conversa(QStringLiteral("local-g"), QStringLiteral("conta"), QStringLiteral("vexora-zade"));
  const QString remoto = servico.outroAparelhoCriaConversa(chave, QStringLiteral("G"), troca(QStringLiteral("a"), QStringLiteral("b")));
  c.remoteId = remoto;
  rodar(db->upsertConversation(c));
  const QString caminho = QDir(pastas.suporte).filePath(QStringLiteral("enorme.png"));
  {
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Resizing gives the file 20,971,521 bytes, one more than 20 MiB, without writing picture
    // data. The contents are not a valid image, which does not matter because the size alone
    // decides.
    ASSERT_TRUE(f.resize((qint64(20) << 20) + 1));
  }
  Message r = resposta(QStringLiteral("a1"), c.id, QStringLiteral("pronto"));
  r.status = QStringLiteral("completed");
  ContentPart img;
  img.type = QStringLiteral("image");
  img.path = caminho;
  r.parts << img;
  rodar(db->upsertMessage(r));
  // Forgets the requests made so far, so the check below sees those of the mirror alone.
  servico.limparPedidos();
  rodar(a._finalizarEspelhoRemoto(provedor(), c, r));
  EXPECT_TRUE(servico.pedidosDe(QStringLiteral("PUT /v1/qb/conversations/") + remoto + QStringLiteral("/media")).isEmpty());
  // Still "local" in the database, so the picture is not recorded as stored in the account.
  EXPECT_EQ(rodar(db->listMessages(c.id)).first().images().first().storage, QStringLiteral("local"));
}

// Renamed elsewhere while the open conversation answers here: the event is
// left for later, and the turn's mirror, whose model write raises the
// revision past the rename, still brings the new name once it ends.
TEST_F(Sincronia, RenomeadaDuranteARespostaChegaDepoisDoEspelho) {
  const QString remoto = servico.outroAparelhoCriaConversa(chave, QStringLiteral("Antes"), troca(QStringLiteral("a"), QStringLiteral("b")));
  AppState &a = aparelho();
  rodar(a.sincronizar());
  const Conversation c = *daRemota(remoto);
  // The conversation has to be the open one, since the event would otherwise meet a different
  // case.
  rodar(a.openConversation(c.id));
  rodar(a.ligarEventos());
  ASSERT_TRUE(QTest::qWaitFor([&] { return a.tempoRealConectado; }, 10000));
  a._sessaoDe(c.id).gerando = true;
  ASSERT_TRUE(servico.outroAparelhoRenomeia(chave, remoto, QStringLiteral("Depois")));
  // The revision the rename produced tells the wait below which event to look for.
  const qint64 renomeada = servico.conversa(chave, remoto).value(QStringLiteral("revision")).toInteger();
  // Waits until the cursor has reached the rename and no pull is running or queued. Only then does
  // an unchanged title mean that the event was handled and put off, not that it has yet to arrive.
  ASSERT_TRUE(QTest::qWaitFor([&] {
    return a.cursorDeEventos >= renomeada && a._puxadasEmCurso.isEmpty() && a._puxadasNaFila.isEmpty();
  }, 10000));
  EXPECT_EQ(daRemota(remoto)->title, QStringLiteral("Antes"));
  // Cleared before the mirror runs, because a generating conversation would be skipped again.
  a._sessaoDe(c.id).gerando = false;
  Message r = resposta(QStringLiteral("a2"), c.id, QStringLiteral("pronto"));
  r.status = QStringLiteral("completed");
  // Reads the row again instead of passing c, so the mirror starts from what is stored now.
  rodar(a._finalizarEspelhoRemoto(provedor(), *daRemota(remoto), r));
  EXPECT_EQ(daRemota(remoto)->title, QStringLiteral("Depois"));
  // Equal revisions show that the copy took in the rename and the mirror's own write together,
  // leaving nothing that looks new to the next pull.
  EXPECT_EQ(daRemota(remoto)->revision, servico.conversa(chave, remoto).value(QStringLiteral("revision")).toInteger());
  a.desligarEventos();
}

TEST_F(Sincronia, ModeloSobeComRevisaoERenovaNoConflito) {
  const QString remoto = servico.outroAparelhoCriaConversa(chave, QStringLiteral("M"), troca(QStringLiteral("a"), QStringLiteral("b")));
  AppState &a = aparelho();
  rodar(a.sincronizar());
  Conversation c = *daRemota(remoto);
  c.model = QStringLiteral("vexora-code");
  // A stale revision: the 409 names the current one, and the repeat uses it.
  c.revision = 1;
  // The rename raises the account's revision beyond the 1 kept here, so the first write is certain
  // to conflict.
  ASSERT_TRUE(servico.outroAparelhoRenomeia(chave, remoto, QStringLiteral("Outro nome")));
  rodar(db->upsertConversation(c));
  rodar(a._sincronizarModeloDaConversa(c));
  EXPECT_EQ(servico.conversa(chave, remoto).value(QStringLiteral("model")).toString(), QStringLiteral("vexora-code"));
  // The revision from the successful repeat is stored. Otherwise the next model change would begin
  // with another conflict.
  EXPECT_EQ(rodar(db->getConversation(c.id))->revision,
            servico.conversa(chave, remoto).value(QStringLiteral("revision")).toInteger());

  // Gone from the account: marked absent, never asked again.
  servico.roteirizar(QStringLiteral("PATCH /v1/qb/conversations/") + remoto, ServicoDaConta::Resposta::de(404));
  // Uses the row as stored, since c still holds the stale revision.
  rodar(a._sincronizarModeloDaConversa(*rodar(db->getConversation(c.id))));
  EXPECT_TRUE(store->conversasAusentesNoServidor().contains(remoto));
}

// An answer cut off here that the service finished: back in front, the
// open conversation shows the whole answer; one whose copy there is shorter
// stays as it is.
TEST_F(Sincronia, RespostaCortadaAquiVoltaInteiraDoServidor) {
  AppState &a = aparelho();
  Conversation c = conversa(QStringLiteral("local-r"), QStringLiteral("conta"), QStringLiteral("vexora-zade"));
  rodar(db->upsertConversation(c));
  Message u;
  u.id = QStringLiteral("u1");
  u.conversationId = c.id;
  u.role = QStringLiteral("user");
  u.parts << ContentPart::text(QStringLiteral("Conte uma história"));
  u.createdAt = nowMs();
  rodar(db->upsertMessage(u));
  // The beginning of the service's answer: "Era uma vez" against "Era uma vez um reino distante.",
  // so the copy there is the longer one.
  Message r = resposta(QStringLiteral("a1"), c.id, QStringLiteral("Era uma vez"));
  r.status = QStringLiteral("failed");
  r.error = QStringLiteral("conexão caiu");
  r.createdAt = u.createdAt + 1;
  rodar(db->upsertMessage(r));
  // Filing it under c.id is the link between the two, as the local row has no remote id. The check
  // on remoteId below shows that the recovery stores it.
  const QString remoto = servico.outroAparelhoCriaConversa(
      chave, QStringLiteral("História"),
      troca(QStringLiteral("Conte uma história"), QStringLiteral("Era uma vez um reino distante.")), c.id);
  rodar(a.openConversation(c.id));
  EXPECT_TRUE(rodar(a.recuperarDoServidor()));
  ASSERT_EQ(a.messages.size(), 2);
  EXPECT_EQ(a.messages.last().text(), QStringLiteral("Era uma vez um reino distante."));
  EXPECT_EQ(a.messages.last().status, QStringLiteral("completed"));
  // The old error has to go with the old text, or a complete answer would still be shown as
  // failed.
  EXPECT_FALSE(a.messages.last().error);
  EXPECT_EQ(rodar(db->getConversation(c.id))->remoteId, remoto);
  // Completed now: nothing more to recover.
  EXPECT_FALSE(rodar(a.recuperarDoServidor()));
}

// An answer a killed program left streaming, marked interrupted at the next
// start: back in front, a plain answer comes whole from the service; one
// with a record of actions stays for the durable resume to settle.
TEST_F(Sincronia, RespostaDeUmProgramaMortoVoltaInteiraSemRegistroDeAcoes) {
  // Both rounds share one database, so the conversation and message ids differ between them and
  // neither finds the other's rows.
  for (const bool comRegistro : {false, true}) {
    SCOPED_TRACE(comRegistro ? "com registro de ações" : "resposta simples");
    AppState &a = aparelho();
    Conversation c = conversa(comRegistro ? QStringLiteral("local-k2") : QStringLiteral("local-k1"),
                              QStringLiteral("conta"), QStringLiteral("vexora-zade"));
    rodar(db->upsertConversation(c));
    Message u;
    u.id = c.id + QStringLiteral("-u");
    u.conversationId = c.id;
    u.role = QStringLiteral("user");
    u.parts << ContentPart::text(QStringLiteral("Conte uma história"));
    u.createdAt = nowMs();
    rodar(db->upsertMessage(u));
    Message r = resposta(c.id + QStringLiteral("-a"), c.id, QStringLiteral("Era uma"));
    r.status = QStringLiteral("streaming");
    r.createdAt = u.createdAt + 1;
    // An empty record is enough: what counts is that one exists, not what it contains.
    if (comRegistro) r.execucao = ExecucaoDaTarefa{};
    rodar(db->upsertMessage(r));
    servico.outroAparelhoCriaConversa(chave, QStringLiteral("História"),
                                      troca(QStringLiteral("Conte uma história"), QStringLiteral("Era uma vez um reino.")),
                                      c.id);
    // Plays the next program start: answers left as "streaming" become "blocked". It must come
    // before openConversation, which loads the status checked below.
    EXPECT_GE(rodar(a.recuperarExecucoesInterrompidas()), 1);
    rodar(a.openConversation(c.id));
    ASSERT_EQ(a.messages.size(), 2);
    ASSERT_EQ(a.messages.last().status, QStringLiteral("blocked"));
    // The plain answer is replaced and gives true. With a record the call gives false, and both
    // text and status stay as they were.
    EXPECT_EQ(rodar(a.recuperarDoServidor()), !comRegistro);
    EXPECT_EQ(a.messages.last().text(), comRegistro ? QStringLiteral("Era uma") : QStringLiteral("Era uma vez um reino."));
    EXPECT_EQ(a.messages.last().status, comRegistro ? QStringLiteral("blocked") : QStringLiteral("completed"));
  }
}

// ------------------------------------------------------------------ twins

TEST_F(Sincronia, CopiaSemClientIdCasaComAGemeaPendenteEViraUmaSo) {
  AppState &a = aparelho();
  Conversation c = conversa(QStringLiteral("local-gemea"), QStringLiteral("conta"));
  // The pending conversation is tied to this account. The value comes from the state, so
  // aparelho() has to have set the provider first.
  c.conta = a.contaDasConversas();
  rodar(db->upsertConversation(c));
  Message u;
  u.id = QStringLiteral("u1");
  u.conversationId = c.id;
  u.role = QStringLiteral("user");
  u.parts << ContentPart::text(QStringLiteral("Planeje minha viagem a Lisboa"));
  u.createdAt = nowMs();
  rodar(db->upsertMessage(u));
  // No local id is passed here, unlike in the mirror tests, so the two can be linked only by what
  // they contain: the same opening question.
  const QString remoto = servico.outroAparelhoCriaConversa(
      chave, QStringLiteral("Viagem"), troca(QStringLiteral("Planeje minha viagem a Lisboa"), QStringLiteral("Claro.")));
  EXPECT_EQ(rodar(a.sincronizar()), 1);
  const QList<Conversation> todas = locais();
  ASSERT_EQ(todas.size(), 1);
  // The local id survives and gains the remote id, so whatever already refers to the conversation
  // stays valid.
  EXPECT_EQ(todas[0].id, c.id);
  EXPECT_EQ(todas[0].remoteId, remoto);
}

// The pending twin open here, its answer refused, when its copy arrives
// through the live events: the open conversation shows the copy's answer
// at once, and the screens are told.
TEST_F(Sincronia, GemeaAbertaQueChegaPeloTempoRealApareceNaTela) {
  AppState &a = aparelho();
  Conversation c = conversa(QStringLiteral("local-aberta"), QStringLiteral("conta"));
  c.conta = a.contaDasConversas();
  rodar(db->upsertConversation(c));
  Message u;
  u.id = QStringLiteral("u1");
  u.conversationId = c.id;
  u.role = QStringLiteral("user");
  u.parts << ContentPart::text(QStringLiteral("Planeje minha viagem a Lisboa"));
  u.createdAt = nowMs();
  rodar(db->upsertMessage(u));
  // Its answer refused here.
  Message r = resposta(QStringLiteral("a1"), c.id);
  r.status = QStringLiteral("failed");
  r.error = QStringLiteral("HTTP 400");
  r.createdAt = u.createdAt + 1;
  rodar(db->upsertMessage(r));
  rodar(a.openConversation(c.id));
  rodar(a.ligarEventos());
  // What a screen rebuilt on a notice would show.
  QString naTela;
  // Records the text at the moment of a notice. A state that changed its messages without a later
  // notice would leave naTela behind and fail the wait below.
  QObject::connect(&a, &AppState::mudou, &a, [&] { naTela = a.messages.isEmpty() ? QString() : a.messages.last().text(); });
  // The question differs in case from the local one, "planeje" and "LISBOA", so the comparison of
  // twins has to ignore case.
  const QString remoto = servico.outroAparelhoCriaConversa(
      chave, QStringLiteral("Viagem"), troca(QStringLiteral("planeje minha viagem a LISBOA"), QStringLiteral("Claro.")));
  EXPECT_TRUE(QTest::qWaitFor([&] { return daRemota(remoto).has_value(); }, 10000));
  // Arrival under the remote id is not enough: a second row would mean that the copy was added
  // beside its twin.
  ASSERT_EQ(locais().size(), 1);
  EXPECT_TRUE(QTest::qWaitFor([&] { return naTela == u"Claro."; }, 5000)) << naTela.toStdString();
  ASSERT_TRUE(a.current);
  EXPECT_EQ(a.current->id, c.id);
  EXPECT_EQ(a.current->remoteId, remoto);
  a.desligarEventos();
}

// A copy that arrives while its conversation here is still busy (a turn
// closing) is set aside, and applied once the conversation is free: no
// event announces it again.
TEST_F(Sincronia, CopiaAdiadaEnquantoOcupadaChegaQuandoFicaLivre) {
  AppState &a = aparelho();
  // Shortens the pause before a copy that was set aside is tried again.
  a.esperaDaReaplicacao = std::chrono::milliseconds(10);
  Conversation c = conversa(QStringLiteral("local-ocupada"), QStringLiteral("conta"));
  c.conta = a.contaDasConversas();
  rodar(db->upsertConversation(c));
  Message u;
  u.id = QStringLiteral("u1");
  u.conversationId = c.id;
  u.role = QStringLiteral("user");
  u.parts << ContentPart::text(QStringLiteral("Planeje minha viagem a Lisboa"));
  u.createdAt = nowMs();
  rodar(db->upsertMessage(u));
  rodar(a.openConversation(c.id));
  a._sessaoDe(c.id).ocupada = true;
  rodar(a.ligarEventos());
  const QString remoto = servico.outroAparelhoCriaConversa(
      chave, QStringLiteral("Viagem"), troca(QStringLiteral("Planeje minha viagem a Lisboa"), QStringLiteral("Claro.")));
  // The waiting copy is kept under its remote id. Once it is there, the event has been handled,
  // and the missing link checked next is not just a matter of timing.
  EXPECT_TRUE(QTest::qWaitFor([&] { return a.reaplicacoesAdiadas.contains(remoto); }, 10000));
  EXPECT_FALSE(daRemota(remoto));
  a._sessaoDe(c.id).ocupada = false;
  // Nothing but the flag changed, and no call follows, so the waiting copy has to apply itself.
  EXPECT_TRUE(QTest::qWaitFor([&] { return daRemota(remoto).has_value(); }, 10000));
  // The entry is removed after the copy is stored, so it gets its own wait.
  EXPECT_TRUE(QTest::qWaitFor([&] { return a.reaplicacoesAdiadas.isEmpty(); }, 5000));
  ASSERT_EQ(locais().size(), 1);
  EXPECT_EQ(locais()[0].id, c.id);
  EXPECT_EQ(a.messages.last().text(), QStringLiteral("Claro."));
  a.desligarEventos();
}

TEST_F(Sincronia, JuntarFicaComORemotoEAdiaEnquantoResponde) {
  AppState &a = aparelho();
  Conversation solta = conversa(QStringLiteral("solta"));
  // Made one second older than the other, so the two creation times cannot be equal.
  solta.createdAt -= 1000;
  Conversation ligada = conversa(QStringLiteral("ligada"));
  ligada.remoteId = QStringLiteral("c-77");
  // The row without a remote id keeps its default revision; the survivor has to show the 4 from
  // this one.
  ligada.revision = 4;
  rodar(db->upsertConversation(solta));
  rodar(db->upsertConversation(ligada));
  // The only message belongs to the conversation without a remote id. Finding it under the
  // survivor shows that the history was moved and not lost with the row.
  Message m = resposta(QStringLiteral("m-solta"), solta.id, QStringLiteral("texto solto"));
  m.status = QStringLiteral("completed");
  rodar(db->upsertMessage(m));

  a.esperaDaJuncao = std::chrono::milliseconds(10);
  a._sessaoDe(ligada.id).ocupada = true;
  // False means not merged now. The pair is kept in juncoesAdiadas, since moving messages during
  // an answer would disturb the running turn.
  EXPECT_FALSE(rodar(a._juntarDuplicadas(solta, ligada, QStringLiteral("guarda"), QStringLiteral("conteudo"))));
  EXPECT_EQ(a.juncoesAdiadas.size(), 1);
  a._sessaoDe(ligada.id).ocupada = false;
  // The deferred merge waits on the injected pause; give it its turn.
  EXPECT_TRUE(QTest::qWaitFor([&] { return a.juncoesAdiadas.isEmpty(); }, 5000));
  // One stays (the landed rule keeps the local copy's id), carrying the
  // remote id, the higher revision and both histories.
  const QList<Conversation> restam = locais();
  ASSERT_EQ(restam.size(), 1);
  const Conversation &ficou = restam.first();
  EXPECT_EQ(ficou.remoteId, QStringLiteral("c-77"));
  EXPECT_EQ(ficou.revision, 4);
  EXPECT_EQ(ficou.syncState, QStringLiteral("synced"));
  EXPECT_EQ(rodar(db->listMessages(ficou.id)).size(), 1);
}

// ------------------------------------------------------------------ live events

TEST_F(Sincronia, EventosTrazemMudancasDeOutroAparelhoEExclusoes) {
  AppState &a = aparelho();
  rodar(a.ligarEventos());
  ASSERT_TRUE(a.eventosLigados());
  const QString r = servico.outroAparelhoCriaConversa(chave, QStringLiteral("Ao vivo"), troca(QStringLiteral("e"), QStringLiteral("f")));
  EXPECT_TRUE(QTest::qWaitFor([&] { return daRemota(r).has_value(); }, 10000));
  EXPECT_TRUE(a.tempoRealConectado);
  // The cursor moves with the events received; a reconnection can go on from there.
  EXPECT_GT(a.cursorDeEventos, 0);
  ASSERT_TRUE(servico.outroAparelhoApaga(chave, r));
  EXPECT_TRUE(QTest::qWaitFor([&] { return !daRemota(r).has_value(); }, 10000));
  // A deletion that arrives as an event leaves the same mark as one found by a pull, so the
  // conversation does not come back later.
  EXPECT_TRUE(store->conversasApagadas().contains(QStringLiteral("r:") + r));

  a.desligarEventos();
  EXPECT_FALSE(a.eventosLigados());
  EXPECT_FALSE(a.tempoRealConectado);
  // The connection itself goes, not only the subscription.
  EXPECT_TRUE(QTest::qWaitFor([&] { return servico.ouvintesDeEventos() == 0; }, 5000));
  // With the preference off, ligarEventos() returns without opening a stream, even for a signed-in
  // account.
  rodar(store->setTempoReal(false));
  rodar(a.ligarEventos());
  EXPECT_FALSE(a.eventosLigados());
}

// The conversation open here deleted on another device: it goes, and the
// stream stays connected and live.
TEST_F(Sincronia, AbertaApagadaNoutroAparelhoDeixaOTempoRealLigado) {
  AppState &a = aparelho();
  const QString r = servico.outroAparelhoCriaConversa(chave, QStringLiteral("Aberta"), troca(QStringLiteral("a"), QStringLiteral("b")));
  // Brings the conversation in before the stream starts, so that it can be open when the deletion
  // comes.
  rodar(a.sincronizar(2));
  const std::optional<Conversation> c = daRemota(r);
  ASSERT_TRUE(c);
  rodar(a.openConversation(c->id));
  rodar(a.ligarEventos());
  ASSERT_TRUE(QTest::qWaitFor([&] { return a.tempoRealConectado; }, 10000));
  ASSERT_TRUE(servico.outroAparelhoRenomeia(chave, r, QStringLiteral("Outro nome")));
  // The rename proves that the stream delivers events before the deletion is sent. The row is
  // tested for presence first, because the value is then dereferenced.
  ASSERT_TRUE(QTest::qWaitFor([&] { return daRemota(r) && daRemota(r)->title == QStringLiteral("Outro nome"); }, 10000));
  ASSERT_TRUE(servico.outroAparelhoApaga(chave, r));
  EXPECT_TRUE(QTest::qWaitFor([&] { return !daRemota(r).has_value(); }, 10000));
  // The open conversation is cleared together with its row, so the screen does not keep showing
  // something that is no longer stored.
  EXPECT_FALSE(a.current.has_value());
  EXPECT_TRUE(a.eventosLigados());
  EXPECT_TRUE(a.tempoRealConectado);
  // Exactly one listener: the stream neither dropped nor opened a second connection while the
  // conversation was being removed.
  EXPECT_EQ(servico.ouvintesDeEventos(), 1);
  a.desligarEventos();
}

TEST_F(Sincronia, FluxoQueTerminaReligaEmCincoSegundos) {
  AppState &a = aparelho();
  rodar(a.ligarEventos());
  EXPECT_TRUE(QTest::qWaitFor([&] { return a.tempoRealConectado; }, 10000));
  servico.encerrarEventos();
  // The end has to be noticed before the clock moves. Advancing earlier could pass before the 5 s
  // pause was registered, and the reconnection would then never fall due.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !a.eventosLigados(); }, 10000));
  EXPECT_FALSE(a.tempoRealConectado);
  relogio.avancar(5000);
  EXPECT_TRUE(QTest::qWaitFor([&] { return a.eventosLigados(); }, 10000));
}

// A refused key: the stream waits out the brake's 600 s instead of asking
// again every 5 s.
TEST_F(Sincronia, ChaveRecusadaSegueOFreioSemTempestade) {
  AppState &a = aparelho();
  const QString rota = QStringLiteral("GET /v1/qb/conversations/events");
  // With -1 the refusal keeps repeating, so a retry would meet the same 401 and add to the request
  // count.
  servico.roteirizar(rota, ServicoDaConta::Resposta::de(401).repetida(-1));
  rodar(a.ligarEventos());
  EXPECT_TRUE(QTest::qWaitFor([&] { return a.freioDosEventos.recusas() == 1; }, 10000));
  EXPECT_FALSE(a.eventosLigados());
  relogio.avancar(5000);
  QTest::qWait(50);
  // After the 5 s the stream is off and a pause is pending again, so the loop below advances time
  // against a timer that exists.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !a.eventosLigados() && relogio.pendentes() >= 1; }, 5000));
  EXPECT_EQ(servico.pedidosDe(rota).size(), 1);
  // 20 steps of 5 s add 100 s to the first 5 s. That is well inside the 600 s, yet enough for some
  // twenty requests if the plain 5 s retry were still in use.
  for (int i = 0; i < 20; ++i) relogio.avancar(5000);
  QTest::qWait(50);
  EXPECT_EQ(servico.pedidosDe(rota).size(), 1);
}

TEST_F(Sincronia, RajadaDeEventosPuxaUmaVezPorConversaESeisDeCadaVez) {
  AppState &a = aparelho();
  const QString r = servico.outroAparelhoCriaConversa(chave, QStringLiteral("Rajada"), troca(QStringLiteral("g"), QStringLiteral("h")));
  rodar(a.ligarEventos());
  // 200 requests for one id have to merge: an id already waiting is not queued again.
  for (int i = 0; i < 200; ++i) a._pedirPuxada(r, 0);
  // Twenty further ids, unknown to the service, give the limit of six something to hold back.
  // Their failed answers must also free their places, or the queue would not empty.
  for (int i = 0; i < 20; ++i) a._pedirPuxada(QStringLiteral("c-inexistente-%1").arg(i), 0);
  EXPECT_LE(a._puxadasEmCurso.size(), 6);
  EXPECT_TRUE(QTest::qWaitFor([&] { return a._puxadasEmCurso.isEmpty() && a._puxadasNaFila.isEmpty(); }, 20000));
  // Two fetches are allowed, not one: a request made while a pull is running may need another,
  // because the running one could have read the older state.
  EXPECT_LE(servico.pedidosDe(QStringLiteral("GET /v1/qb/conversations/") + r).size(), 2);
  EXPECT_TRUE(daRemota(r).has_value());
}
