/*
 * Tests the local channel through which a secondary window hands its database writes to the main
 * window. A request is one line of JSON over a localhost socket, with a token, an action and its
 * data, and the answer is one line with "ok" or "erro". CanalDoBanco joins a real server and
 * client around EscritorGravador, which records the decoded calls, so a test can see both what
 * arrived and that a refused request executed nothing. Raw sockets send what the client would not,
 * and the server's limits are lowered per test. The last test replaces the recorder with two real
 * databases on the same folder.
 */
#include "data/canal/acoes_banco_ipc.h"
#include "data/canal/db_ipc.h"
#include "data/base/erros.h"
#include "support/pastas_de_teste.h"
#include "support/rodar.h"

#include <QHostAddress>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include "data/base/espera_de_socket.h"
#include <gtest/gtest.h>

namespace {

// Records every operation with its decoded arguments.
class EscritorGravador : public EscritorDoBanco {
public:
  // In order of arrival. The shape of the second part depends on the operation: a row, a single
  // value, or an array holding the arguments in their order.
  std::vector<std::pair<std::string, Json>> chamadas;
  // What excluirMidiasDaBiblioteca returns, so a test can see a list travel back to the client.
  QStringList livres{QStringLiteral("/m/a.png")};

  void anotar(const char *op, Json args = Json::object()) { chamadas.emplace_back(op, std::move(args)); }
  QCoro::Task<void> upsertMemoria(Json row) override { anotar("upsertMemoria", row); co_return; }
  QCoro::Task<void> deleteMemoria(QString id) override { anotar("deleteMemoria", json::u8(id)); co_return; }
  QCoro::Task<void> limparMemorias() override { anotar("limparMemorias"); co_return; }
  QCoro::Task<void> marcarCompactadas(QString c, qint64 ate) override {
    Json j = Json::array();
    j.push_back(json::u8(c));
    j.push_back(ate);
    anotar("marcarCompactadas", j);
    co_return;
  }
  QCoro::Task<void> marcarCompactadasPorId(QString c, QStringList ids) override {
    Json j = Json::array();
    j.push_back(json::u8(c));
    for (const QString &i : ids) j.push_back(json::u8(i));
    anotar("marcarCompactadasPorId", j);
    co_return;
  }
  // Returns 3 where transferirMemorias returns 2, so a test can tell that the number the client
  // receives is the writer's own for that action.
  QCoro::Task<qint64> adotarSemDono(QString conta) override { anotar("adotarSemDono", json::u8(conta)); co_return 3; }
  QCoro::Task<qint64> transferirMemorias(QString, QString) override { anotar("transferirMemorias"); co_return 2; }
  QCoro::Task<void> upsertConversation(Json row) override { anotar("upsertConversation", row); co_return; }
  QCoro::Task<void> touchConversation(QString id, std::optional<qint64> at) override {
    Json j = Json::array();
    j.push_back(json::u8(id));
    // A missing time is recorded as null, which keeps it apart from a time of 0.
    j.push_back(at ? Json(*at) : Json());
    anotar("touchConversation", j);
    co_return;
  }
  QCoro::Task<void> deleteConversation(QString id) override { anotar("deleteConversation", json::u8(id)); co_return; }
  QCoro::Task<void> deleteAllConversations() override { anotar("deleteAllConversations"); co_return; }
  QCoro::Task<void> upsertMessage(Json row) override { anotar("upsertMessage", row); co_return; }
  QCoro::Task<void> deleteMessage(QString id) override { anotar("deleteMessage", json::u8(id)); co_return; }
  QCoro::Task<void> deleteFrom(QString, qint64 c) override { anotar("deleteFrom", c); co_return; }
  QCoro::Task<void> replaceMessages(QString, std::vector<Json> m) override {
    // Records how many messages came through decoding, not their contents.
    anotar("replaceMessages", qint64(m.size()));
    co_return;
  }
  QCoro::Task<void> replaceConversationSnapshot(Json, std::vector<Json> m) override {
    anotar("replaceConversationSnapshot", qint64(m.size()));
    co_return;
  }
  QCoro::Task<void> juntarConversas(Json, QString sai, std::vector<Json>) override {
    anotar("juntarConversas", json::u8(sai));
    co_return;
  }
  QCoro::Task<QStringList> excluirMidiasDaBiblioteca(std::vector<ItemDaBibliotecaIpc> itens) override {
    Json j = Json::array();
    for (const auto &i : itens) j.push_back(i.indiceRemoto);
    anotar("excluirMidias", j);
    co_return livres;
  }
  QCoro::Task<void> atualizarStorageDaBiblioteca(ItemDaBibliotecaIpc item, std::optional<qint64> ri,
                                                 QString storage, QString) override {
    Json j = Json::array();
    j.push_back(json::u8(item.nome));
    j.push_back(item.tamanho);
    j.push_back(ri ? Json(*ri) : Json());
    j.push_back(json::u8(storage));
    anotar("atualizarStorage", j);
    co_return;
  }
};

// A raw client that writes exactly the bytes given and reads the answer.
QCoro::Task<Json> pedirCru(int porta, QByteArray bytes) {
  QTcpSocket s;
  s.connectToHost(QHostAddress(QHostAddress::LocalHost), quint16(porta));
  const bool ligou = co_await EsperaDeSocket(&s, EsperaDeSocket::conexao, 3000);
  // A failed connection and an unreadable answer both come back as a null value.
  if (!ligou) co_return Json();
  s.write(bytes);
  s.flush();
  // Waits up to 5 seconds for a line of at most 1 MiB.
  const auto lida = co_await banco_ipc::lerPrimeiraLinha(QPointer<QTcpSocket>(&s), 5000, 1 << 20);
  co_return json::ler(QString::fromUtf8(lida.linha).toStdString()).value_or(Json());
}

class CanalDoBanco : public ::testing::Test {
protected:
  void SetUp() override {
    servidor = ServidorBancoIpc::iniciar(executorPara(gravador));
    cliente = std::make_unique<ClienteBancoIpc>(servidor->endpoint());
  }
  // Declared before the server and so destroyed after it, since the server's executor writes into
  // this object.
  EscritorGravador gravador;
  std::unique_ptr<ServidorBancoIpc> servidor;
  std::unique_ptr<ClienteBancoIpc> cliente;
};

} // namespace

TEST_F(CanalDoBanco, TokenTemSessentaEQuatroHexadecimaisNovosACadaInicio) {
  const QString t = servidor->endpoint().token;
  // 64 hexadecimal digits in lower case, which is 32 bytes.
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{64}$")).match(t).hasMatch());
  EXPECT_GT(servidor->endpoint().porta, 0);
  // Runs beside the first server, so the two tokens belong to two live channels.
  auto outro = ServidorBancoIpc::iniciar(executorPara(gravador));
  EXPECT_NE(outro->endpoint().token, t);
}

TEST_F(CanalDoBanco, AsDezoitoAcoesChegamAoEscritorDaJanelaPrincipal) {
  // Sends one action through the real client and returns the writer's answer, so decoding and
  // reply are covered together.
  auto executar = [this](const char *acao, const char *dados) {
    return rodar(cliente->executar(QString::fromLatin1(acao), Json::parse(dados)));
  };
  executar("upsert_message", R"({"row":{"id":"m1","conversation_id":"c1"}})");
  executar("upsert_memoria", R"({"row":{}})");
  executar("delete_memoria", R"({"id":"x"})");
  executar("limpar_memorias", "{}");
  executar("marcar_compactadas", R"({"conversation_id":"c1","ate":99.7})");
  EXPECT_EQ(executar("adotar_sem_dono", R"({"conta":"conta"})"), 3);
  EXPECT_EQ(executar("transferir_memorias", R"({"de":"a","para":"b"})"), 2);
  executar("upsert_conversation", R"({"row":{}})");
  executar("touch_conversation", R"({"id":7,"at":null})");
  executar("delete_conversation", R"({"id":"c1"})");
  executar("delete_all_conversations", "{}");
  executar("delete_message", R"({"id":"m1"})");
  executar("delete_from", R"({"conversation_id":"c1","created_at":1234})");
  executar("replace_messages", R"({"conversation_id":"c1","messages":[{},{},3,"x"]})");
  executar("replace_conversation_snapshot", R"({"row":{},"messages":[{}]})");
  executar("juntar_conversas", R"({"row":{},"sai":"velha"})");
  const Json livres = executar("excluir_midias", R"({"itens":[{"mensagem_id":"m1","indice":0,"indice_remoto":null,"caminho":null}]})");
  executar("atualizar_storage_biblioteca",
           R"({"mensagem_id":"m1","indice":1,"indice_remoto":2,"caminho":"/p","mime":"image/png","nome":"foto.png","tamanho":10,"storage":"cloud","cloud_id":"k","remote_index":null})");

  // The checks below index the calls by their order above; a new call in the middle shifts the
  // numbers after it.
  ASSERT_EQ(gravador.chamadas.size(), 18u);
  EXPECT_EQ(gravador.chamadas[0].first, "upsertMessage");
  EXPECT_EQ(gravador.chamadas[0].second["id"], "m1");
  // The "ate" of 99.7 arrives as 99.
  EXPECT_EQ(gravador.chamadas[4].second[1], 99);  // truncated
  EXPECT_EQ(gravador.chamadas[8].second[0], "7");  // ids in their text form
  EXPECT_TRUE(gravador.chamadas[8].second[1].is_null());
  // The list sent was two objects, a number and a string; the last two are left out.
  EXPECT_EQ(gravador.chamadas[13].second, 2);  // only objects count
  EXPECT_EQ(gravador.chamadas[15].second, "velha");
  // A null "indice_remoto" reaches the writer as -1, because that field is a plain number.
  EXPECT_EQ(gravador.chamadas[16].second[0], -1);
  EXPECT_EQ(livres, Json::parse(R"(["/m/a.png"])"));
  // The null here is "remote_index", the new value, which may be absent; it is separate from the
  // item's own "indice_remoto" of 2.
  EXPECT_EQ(gravador.chamadas[17].second, Json::parse(R"(["foto.png",10,null,"cloud"])"));
}

TEST_F(CanalDoBanco, TokenErradoOuAusenteNaoExecutaNada) {
  const int porta = servidor->endpoint().porta;
  // A wrong token, none at all and an empty one get the same answer, which does not tell which
  // case it was.
  for (const QByteArray &linha :
       {QByteArray(R"({"token":"00","acao":"delete_all_conversations","dados":{}})"),
        QByteArray(R"({"acao":"delete_all_conversations"})"),
        QByteArray(R"({"token":"","acao":"delete_all_conversations"})")}) {
    const Json r = rodar(pedirCru(porta, linha + '\n'));
    EXPECT_EQ(r["ok"], false);
    EXPECT_EQ(r["erro"], "nao autorizado");
  }
  // Has the right length and alphabet, so it is the value that gets refused. The client turns the
  // refusal into an exception that names the action.
  ClienteBancoIpc errado({porta, QString(64, QLatin1Char('a'))});
  try {
    rodar(errado.executar(QStringLiteral("limpar_memorias")));
    FAIL() << "devia recusar";
  } catch (const ErroBancoIpc &e) {
    EXPECT_STREQ(e.what(), "Escritor principal recusou limpar_memorias: nao autorizado");
  }
  EXPECT_TRUE(gravador.chamadas.empty());
}

TEST_F(CanalDoBanco, AcaoDesconhecidaENumeroMalFormadoFalham) {
  try {
    rodar(cliente->executar(QStringLiteral("drop_table")));
    FAIL();
  } catch (const ErroBancoIpc &e) {
    // The token is right here, so the request gets as far as looking up the action, and the answer
    // repeats its name.
    EXPECT_STREQ(e.what(), "Escritor principal recusou drop_table: Operacao SQLite IPC desconhecida: drop_table");
  }
  Json d = Json::object();
  d["conversation_id"] = "c1";
  // Text where a time is expected must fail; if it were read as 0 the writer would receive a real
  // cut-off time.
  d["created_at"] = "ontem";
  EXPECT_THROW(rodar(cliente->executar(QStringLiteral("delete_from"), d)), ErroBancoIpc);
  EXPECT_TRUE(gravador.chamadas.empty());
}

TEST_F(CanalDoBanco, LinhaQueNaoChegaOuNaoCabeRecebeFalhaEFechaSemExecutar) {
  // Lowered so the waits end within the test. These are fields of the running server, and the
  // connections below are opened after the change.
  servidor->esperaDoTokenMs = 150;
  servidor->esperaDaLinhaMs = 150;
  servidor->limiteDaLinha = 1024;
  const int porta = servidor->endpoint().porta;
  // Nothing sent: the wait runs out.
  QTcpSocket mudo;
  mudo.connectToHost(QHostAddress::LocalHost, quint16(porta));
  ASSERT_TRUE(mudo.waitForConnected(3000));
  // The silent client still receives a line with the reason before the connection closes.
  const auto r = rodar(banco_ipc::lerPrimeiraLinha(QPointer<QTcpSocket>(&mudo), 3000, 1 << 20));
  const Json resp = json::ler(QString::fromUtf8(r.linha).toStdString()).value_or(Json());
  EXPECT_EQ(resp["ok"], false);
  EXPECT_EQ(resp["erro"], "tempo esgotado esperando o pedido");

  // A line beyond the cap is refused before it is parsed.
  const QByteArray grande = "{\"token\":\"" + servidor->endpoint().token.toLatin1() +
                            "\",\"acao\":\"limpar_memorias\",\"x\":\"" + QByteArray(4096, 'x') + "\"}\n";
  // The token is right and comes first, so size is the one reason left to refuse: 4096 filler
  // bytes against a cap of 1024.
  const Json r2 = rodar(pedirCru(porta, grande));
  EXPECT_EQ(r2["erro"], "pedido grande demais");
  const Json r3 = rodar(pedirCru(porta, "nao e json\n"));
  EXPECT_EQ(r3["ok"], false);
  EXPECT_TRUE(gravador.chamadas.empty());
}

// A raw connection that sends `bytes` and stays open without a line break.
QCoro::Task<Json> pedirSemFim(int porta, QByteArray bytes) {
  QTcpSocket s;
  s.connectToHost(QHostAddress(QHostAddress::LocalHost), quint16(porta));
  // The caller gets a null value when the connection cannot be made.
  if (!co_await EsperaDeSocket(&s, EsperaDeSocket::conexao, 3000)) co_return Json();
  s.write(bytes);
  const auto lida = co_await banco_ipc::lerPrimeiraLinha(QPointer<QTcpSocket>(&s), 5000, 1 << 20);
  co_return json::ler(QString::fromUtf8(lida.linha).toStdString()).value_or(Json());
}

TEST_F(CanalDoBanco, TokenEConferidoNosPrimeirosBytesDaLinha) {
  const int porta = servidor->endpoint().porta;
  // The text never closes its quote and has no line break, so the request can never be complete.
  // An answer can only come from looking at the first bytes.
  const QByteArray resto = ",\"acao\":\"limpar_memorias\",\"dados\":{\"x\":\"" + QByteArray(64 * 1024, 'x');
  // A wrong token, a missing one and the right one buried past the first
  // bytes: each is refused while the line is still coming, not after it.
  const QList<QByteArray> inicios = {
      QByteArray("{\"token\":\"") + QByteArray(64, 'b') + "\"", QByteArray("{\"acao\":\"x\""),
      QByteArray("{\"pad\":\"") + QByteArray(8192, 'p') + "\",\"token\":\"" +
          servidor->endpoint().token.toLatin1() + "\""};
  for (const QByteArray &inicio : inicios) {
    // pedirCru would end the line; this one leaves it open, so an answer that waited for the end
    // would show as a timeout error instead.
    const Json r = rodar(pedirSemFim(porta, inicio + resto));
    EXPECT_EQ(r["ok"], false);
    EXPECT_EQ(r["erro"], "nao autorizado");
  }
  EXPECT_TRUE(gravador.chamadas.empty());
  // A refused connection must also give back what it had buffered, or refusals would slowly use up
  // the shared allowance.
  EXPECT_EQ(servidor->bytesRetidos(), 0);
}

TEST_F(CanalDoBanco, PedidoGrandeComTokenChegaInteiro) {
  Json row = Json::object();
  row["id"] = "m1";
  // About 3 MiB, far more than one read is likely to bring, ending in a character of two UTF-8
  // bytes. A lost tail or a character broken between two pieces would make the comparison fail.
  row["content_json"] = std::string(3 * 1024 * 1024, 'a') + "ç";
  rodar(cliente->executar(QStringLiteral("upsert_message"), Json{{"row", row}}));
  ASSERT_EQ(gravador.chamadas.size(), 1u);
  EXPECT_EQ(gravador.chamadas[0].second, row);
  EXPECT_EQ(servidor->bytesRetidos(), 0);
}

// Idle local connections never keep a window out: past the room for
// connections without a token, the one that waited longest is closed, and
// one that does not send its token in time is closed too.
TEST_F(CanalDoBanco, OciosasSemTokenCedemLugarEExpiram) {
  servidor->maximoSemToken = 4;
  servidor->esperaDoTokenMs = 3000;
  const int porta = servidor->endpoint().porta;
  int maior = 0;
  QTimer vigia;
  // Samples the count every millisecond, because the limit has to hold while connections pour in
  // and not just once they settle.
  QObject::connect(&vigia, &QTimer::timeout, [&] { maior = std::max(maior, servidor->conexoesSemToken()); });
  vigia.start(1);
  std::vector<std::unique_ptr<QTcpSocket>> ociosas;
  // Ten times the room for connections without a token, so 36 of the 40 have to give way.
  for (int i = 0; i < 40; ++i) {
    ociosas.push_back(std::make_unique<QTcpSocket>());
    ociosas.back()->connectToHost(QHostAddress::LocalHost, quint16(porta));
  }
  ASSERT_TRUE(QTest::qWaitFor([&] { return servidor->conexoesSemToken() == 4; }, 5000));
  // A real write goes through at once, beside the idle ones.
  cliente->esperaDaRespostaMs = 1000;
  // The client waits 1 second and idle connections are allowed 3, so this cannot pass by waiting
  // for them to expire.
  EXPECT_EQ(rodar(cliente->executar(QStringLiteral("adotar_sem_dono"), Json{{"conta", "ana"}})), 3);
  EXPECT_LE(maior, 4);
  // The rest run out of time without a token and are closed.
  servidor->esperaDoTokenMs = 100;
  // Opened after the token wait was cut to 100 ms, while the earlier ones may still run on the 3
  // seconds set at the start.
  for (int i = 0; i < 4; ++i) {
    ociosas.push_back(std::make_unique<QTcpSocket>());
    ociosas.back()->connectToHost(QHostAddress::LocalHost, quint16(porta));
  }
  for (auto &o : ociosas)
    EXPECT_TRUE(QTest::qWaitFor([&] { return o->state() == QAbstractSocket::UnconnectedState; }, 10000));
  // Checked on the server's side as well: the clients seeing the end does not prove that the
  // server let go of its connections.
  EXPECT_TRUE(QTest::qWaitFor([&] { return servidor->conexoesAbertas() == 0; }, 5000));
}

// A slow-loris of local peers that open connections and trickle bytes
// without a token, all the time: every write of a window still goes through.
TEST_F(CanalDoBanco, SlowLorisNaoImpedeAsEscritasDaJanela) {
  // Shorter than the client's wait below, so connections expire and are replaced throughout the
  // run.
  servidor->esperaDoTokenMs = 300;
  const int porta = servidor->endpoint().porta;
  std::vector<std::unique_ptr<QTcpSocket>> lentas;
  QTimer ataque;
  QObject::connect(&ataque, &QTimer::timeout, [&] {
    // Adds up to 8 connections every 20 ms, stopping at 600 in total.
    for (int i = 0; i < 8 && lentas.size() < 600; ++i) {
      lentas.push_back(std::make_unique<QTcpSocket>());
      lentas.back()->connectToHost(QHostAddress::LocalHost, quint16(porta));
    }
    // A space is allowed before a JSON object, so these bytes are not malformed; they merely never
    // lead to a token.
    for (auto &l : lentas)
      if (l->state() == QAbstractSocket::ConnectedState) l->write(" ");
  });
  ataque.start(20);
  // The writes begin once the room is full; earlier they would meet no competition.
  ASSERT_TRUE(QTest::qWaitFor([&] { return servidor->conexoesSemToken() >= servidor->maximoSemToken; }, 5000));
  cliente->esperaDaRespostaMs = 2000;
  int falhas = 0;
  for (int i = 0; i < 40; ++i) {
    try {
      // Each write opens its turn among the crowded connections, and one that gets no answer
      // within 2 seconds counts as a failure.
      rodar(cliente->executar(QStringLiteral("delete_memoria"), Json{{"id", "m" + std::to_string(i)}}));
    } catch (const ErroBancoIpc &) {
      ++falhas;
    }
  }
  ataque.stop();
  EXPECT_EQ(falhas, 0);
  // Exactly 40 calls: none was lost and none was carried out twice.
  EXPECT_EQ(gravador.chamadas.size(), 40u);
}

// A window's line over the cap is told so, even when the cap on what all
// connections hold is the same number.
TEST_F(CanalDoBanco, LinhaAutenticadaAlemDoLimiteEGrandeDemais) {
  // With both limits at 64 KiB, the 100 KiB row crosses them together. The line's own limit has to
  // win, because "busy, try again" would make the window repeat a request that can never fit.
  servidor->limiteDaLinha = 64 * 1024;
  servidor->limiteEmMemoria = 64 * 1024;
  Json row = Json::object();
  row["id"] = "m1";
  row["content_json"] = std::string(100 * 1024, 'a');
  try {
    rodar(cliente->executar(QStringLiteral("upsert_message"), Json{{"row", row}}));
    ADD_FAILURE() << "aceitou";
  } catch (const ErroBancoIpc &e) {
    EXPECT_NE(std::string(e.what()).find("pedido grande demais"), std::string::npos) << e.what();
  }
  EXPECT_TRUE(gravador.chamadas.empty());
  // The buffer may be released slightly after the answer is sent, so this waits for it instead of
  // checking once.
  EXPECT_TRUE(QTest::qWaitFor([&] { return servidor->bytesRetidos() == 0; }, 5000));
}

TEST_F(CanalDoBanco, OQueAsConexoesRetemJuntasTemTeto) {
  servidor->limiteEmMemoria = 64 * 1024;
  const int porta = servidor->endpoint().porta;
  const QByteArray inicio = "{\"token\":\"" + servidor->endpoint().token.toLatin1() +
                            "\",\"acao\":\"delete_memoria\",\"dados\":{\"id\":\"";
  QTcpSocket primeira;
  primeira.connectToHost(QHostAddress::LocalHost, quint16(porta));
  ASSERT_TRUE(primeira.waitForConnected(3000));
  primeira.write(inicio + QByteArray(40 * 1024, 'a'));
  // The first request must really be held by the server before the second starts, or the second
  // could be the one that gets in.
  ASSERT_TRUE(QTest::qWaitFor([&] { return servidor->bytesRetidos() > 40 * 1024; }, 5000));
  // The second cannot hold its 40 KiB beside the first's.
  const Json r = rodar(pedirSemFim(porta, inicio + QByteArray(40 * 1024, 'b')));
  // 40 KiB are already held, so 40 more would make 80 against a ceiling of 64. The newcomer is
  // refused and told to try again.
  EXPECT_EQ(r["erro"], "canal do banco ocupado; tente de novo");
  // The first ends its line and is served.
  primeira.write("\"}}\n");
  const auto lida = rodar(banco_ipc::lerPrimeiraLinha(QPointer<QTcpSocket>(&primeira), 5000, 1 << 20));
  EXPECT_EQ(json::ler(QString::fromUtf8(lida.linha).toStdString()).value_or(Json())["ok"], true);
  ASSERT_EQ(gravador.chamadas.size(), 1u);
  // The whole id arrived, so refusing the second connection took nothing from the first one's
  // buffer.
  EXPECT_EQ(gravador.chamadas[0].second, std::string(40 * 1024, 'a'));
}

TEST_F(CanalDoBanco, ServidorFechadoFazAEscritaFalhar) {
  servidor->fechar();
  // A write that cannot reach the main window has to fail loudly; returning normally would tell
  // the window that its data was saved.
  EXPECT_THROW(rodar(cliente->executar(QStringLiteral("delete_message"))), ErroBancoIpc);
}

TEST_F(ComPastas, JanelaLeitoraGravaNoBancoDaJanelaPrincipal) {
  Db principal(pastas.suporte);
  rodar(principal.listMessages(QStringLiteral("c1")));  // the main window opens first
  auto servidor = ServidorBancoIpc::iniciar(executorDoDb(principal));
  // Opened on the same folder as the main database, but its writes go through the channel set up
  // on the next line.
  Db leitora(pastas.suporte);
  leitora.usarEscritorRemoto(escritorRemotoPara(servidor->endpoint()));

  Conversation c;
  c.id = QStringLiteral("c1");
  c.title = QStringLiteral("Plano");
  c.createdAt = c.updatedAt = 1000;
  rodar(leitora.upsertConversation(c));
  Message m;
  m.id = QStringLiteral("m1");
  m.conversationId = QStringLiteral("c1");
  m.role = QStringLiteral("user");
  m.parts = {ContentPart::text(QStringLiteral("olá da janela flutuante"))};
  m.createdAt = m.updatedAt = 2000;
  rodar(leitora.upsertMessage(m));
  // The real database answers 0 here, and the number crosses the channel like the recorder's 3
  // did.
  EXPECT_EQ(rodar(leitora.adotarSemDono(QString())), 0);

  // Read through the main database, so the message must have been stored there and not just held
  // by the window that sent it.
  const QList<Message> lidas = rodar(principal.listMessages(QStringLiteral("c1")));
  ASSERT_EQ(lidas.size(), 1);
  EXPECT_EQ(lidas[0].text(), QStringLiteral("olá da janela flutuante"));

  // A reader window's database cannot serve the channel.
  const auto executor = executorDoDb(leitora);
  // Building the executor is accepted and the refusal comes on its first use. A reader sends its
  // own writes elsewhere, so it cannot be the one that carries them out.
  EXPECT_THROW(rodar(executor(QStringLiteral("limpar_memorias"), Json::object())), ErroDeEstado);
  rodar(principal.fechar());
}
