/*
 * Tests the layers beneath the bridge one at a time: the rules for addresses and lines, the TCP
 * channel that turns bytes into lines, and the relay client that does the same over long polls.
 * The TCP tests use a real loopback connection with both ends on the test's thread, so the event
 * loop has to turn for data to move. The relay tests run against a small HTTP server that records
 * calls and plays scripted answers. Sleeps are replaced by a recorder, so waits of up to a minute
 * are checked at once.
 */
#include "ia_local/ponte/ponte_protocolo.h"
#include "support/rodar.h"

#include <QCoroSignal>
#include <QHttpServer>
#include <QHttpServerResponder>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <deque>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

TEST(PonteProtocolo, EnderecosPrivadosInterfacesIgnoradasEMarca) {
  for (const auto &[endereco, privado] : std::vector<std::pair<const char *, bool>>{
           {"10.0.0.1", true},       {"172.16.0.1", true},   {"172.31.255.1", true}, {"172.32.0.5", false},
           {"192.168.1.2", true},    {"192.169.0.1", false}, {"8.8.8.8", false},     {"203.0.113.5", false},
           {"127.0.0.1", true},      {"169.254.3.4", true},  {"::1", true},          {"fe80::1", true},
           {"::ffff:192.168.1.2", true}, {"::ffff:8.8.8.8", false}, {"fd00::1", true}, {"fc00::1", true},
           {"2001:db8::1", false}})
    EXPECT_EQ(PonteProtocolo::enderecoPrivado(QHostAddress(QString::fromLatin1(endereco))), privado) << endereco;
  // Adapters of virtual machines and containers, whose addresses a phone could not reach.
  // "vEthernet (WSL)" is ignored but "Ethernet" is not, so the match cannot rest on the common
  // part of the name.
  for (const auto &[nome, ignorada] : std::vector<std::pair<const char *, bool>>{
           {"vEthernet (WSL)", true}, {"VMware Network Adapter VMnet8", true}, {"docker0", true},
           {"br-1a2b", true}, {"virbr0", true}, {"lxcbr0", true}, {"Ethernet", false}, {"Wi-Fi", false},
           {"eth0", false}})
    EXPECT_EQ(PonteProtocolo::interfaceIgnorada(QString::fromLatin1(nome)), ignorada) << nome;
  // The mark is always 10 characters: "pc" in base64 is "cGM", filled up with seven "x"; a longer
  // id is cut to the same size.
  EXPECT_EQ(PonteProtocolo::marcaDoPc(QStringLiteral("pc")), QStringLiteral("cGMxxxxxxx"));
  EXPECT_EQ(PonteProtocolo::marcaDoPc(QStringLiteral("computador-da-ana")).size(), 10);
  EXPECT_TRUE(PonteProtocolo::lerLinha(QStringLiteral(R"({"t":"ola"})")));
  // Valid JSON is not enough: a line has to be an object, so an array, a number and a string are
  // refused along with broken and empty text.
  for (const char *l : {"[1]", "5", "{", "", "\"x\""})
    EXPECT_FALSE(PonteProtocolo::lerLinha(QString::fromLatin1(l))) << l;
  // Reads the addresses of the machine running the test, so the list may be empty and the loop
  // then checks nothing.
  for (const QString &e : rodar(PonteProtocolo::enderecosLocais(47815))) {
    EXPECT_TRUE(e.endsWith(QStringLiteral(":47815"))) << e.toStdString();
    // The port is cut at the last colon, as an address may have colons of its own.
    EXPECT_TRUE(PonteProtocolo::enderecoPrivado(QHostAddress(e.left(e.lastIndexOf(u':')))));
  }
}

namespace {

// A real loopback connection: the phone's end and the computer's channel.
struct Ligacao {
  QTcpServer servidor;
  QTcpSocket celular;
  // The computer's end, null until the constructor has accepted the connection.
  CanalTcp *canal = nullptr;
  QStringList linhas;
  bool fechou = false;

  // The order matters: the server must see the connection before it can be taken, and the signals
  // are connected before the phone writes anything, so no line is missed.
  Ligacao() {
    servidor.listen(QHostAddress::LocalHost);
    celular.connectToHost(QHostAddress::LocalHost, servidor.serverPort());
    servidor.waitForNewConnection(5000);
    canal = new CanalTcp(servidor.nextPendingConnection(), &servidor);
    QObject::connect(canal, &CanalDaPonte::linha, [this](const QString &l) { linhas << l; });
    QObject::connect(canal, &CanalDaPonte::fechado, [this] { fechou = true; });
    celular.waitForConnected(5000);
  }
  // Flushed at once, so the bytes go out now and separate calls are not simply gathered in the
  // socket's buffer.
  void escrever(const QByteArray &b) {
    celular.write(b);
    celular.flush();
  }
  // Turns the event loop until the condition holds or time runs out; both ends of the connection
  // need it to read and write.
  template <typename F> bool ate(F cond, int ms = 10000) {
    QElapsedTimer t;
    t.start();
    while (!cond() && t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return cond();
  }
};

} // namespace

TEST(CanalTcp, LinhasInteirasEmQualquerCorteEUtf8PartidoEntreLeituras) {
  Ligacao l;
  // Two lines in a single write must still come out as two.
  l.escrever("{\"a\":1}\n{\"b\":2}\n");
  ASSERT_TRUE(l.ate([&] { return l.linhas.size() == 2; }));
  // One line in three pieces, "ç" cut between its two bytes; an empty line.
  const QByteArray linha = QStringLiteral("{\"texto\":\"ação\"}").toUtf8();
  // "ç" is the bytes C3 A7 and the search finds A7, at offset 12. The pieces are therefore 3
  // bytes, then 9 ending in C3, then the rest beginning with A7.
  const qsizetype corte = linha.indexOf('\xa7');
  l.escrever(linha.left(3));
  // Lets the first piece leave before the second is written, so the two are less likely to arrive
  // as one.
  ASSERT_TRUE(l.ate([&] { return l.celular.bytesToWrite() == 0; }));
  l.escrever(linha.mid(3, corte - 3));
  // The condition is never true, so this is a 30 ms pause with the loop running, in which the
  // channel reads the half character by itself.
  l.ate([] { return false; }, 30);
  l.escrever(linha.mid(corte) + "\n\n");
  ASSERT_TRUE(l.ate([&] { return l.linhas.size() == 3; }));
  // The exact list shows that the two halves were joined correctly and that the empty line
  // produced nothing.
  EXPECT_EQ(l.linhas, (QStringList{QStringLiteral("{\"a\":1}"), QStringLiteral("{\"b\":2}"),
                                   QStringLiteral("{\"texto\":\"ação\"}")}));
  // The computer's lines reach the phone one per line feed.
  l.canal->enviar(QStringLiteral("{\"t\":\"ola\"}"));
  ASSERT_TRUE(l.ate([&] { return l.celular.canReadLine(); }));
  EXPECT_EQ(l.celular.readLine(), QByteArray("{\"t\":\"ola\"}\n"));
  EXPECT_FALSE(l.fechou);
}

TEST(CanalTcp, UmaLinhaAlemDoTetoFechaTambemQuandoChegaInteira) {
  {
    // Unfinished, in pieces: the piece that crosses the bound ends it.
    Ligacao l;
    // One mebibyte; six of them and one more byte, with no line feed, go past the bound.
    const QByteArray mega(1 << 20, 'x');
    for (int i = 0; i < 6; ++i) l.escrever(mega);
    l.escrever("x");
    ASSERT_TRUE(l.ate([&] { return l.fechou; }));
    // The oversized text is dropped, not handed on in part.
    EXPECT_TRUE(l.linhas.isEmpty());
  }
  {
    // Whole, in one write: counted all the same.
    Ligacao l;
    // One byte over the bound, followed by its line feed. Finding the end of the line in the same
    // read must not let it through.
    l.escrever(QByteArray(PonteProtocolo::kTetoDaLinha + 1, 'y') + '\n');
    ASSERT_TRUE(l.ate([&] { return l.fechou; }));
    EXPECT_TRUE(l.linhas.isEmpty());
  }
  {
    // The count starts again after each line feed.
    Ligacao l;
    // Eight lines of one mebibyte each: together more than the first case sent, but each within
    // the bound, so the channel stays open.
    const QByteArray linha = QByteArray(1 << 20, 'z') + '\n';
    for (int i = 0; i < 8; ++i) l.escrever(linha);
    ASSERT_TRUE(l.ate([&] { return l.linhas.size() == 8; }));
    EXPECT_FALSE(l.fechou);
  }
}

TEST(CanalTcp, UmCelularQueNaoLeEDeixadoEUmFimDoParFecha) {
  {
    Ligacao l;
    // One character over what may wait to be written. The close happens inside the call, which is
    // why it is checked without turning the event loop.
    l.canal->enviar(QString(PonteProtocolo::kTetoPorEscrever + 1, u'a'));
    EXPECT_TRUE(l.fechou);
    l.canal->enviar(QStringLiteral("{}"));  // closed: nothing happens
  }
  {
    Ligacao l;
    // The phone leaves first, and the channel has to report that as closed too.
    l.celular.disconnectFromHost();
    ASSERT_TRUE(l.ate([&] { return l.fechou; }));
  }
}

namespace {

// The service's relay as the computer meets it: every call recorded, answers
// scripted per path; a long poll with nothing scripted waits until released.
struct Repasse {
  struct Chamada {
    QString caminho;
    QByteArray autorizacao;
    Json corpo;
  };
  QHttpServer http;
  quint16 porta = 0;
  std::vector<Chamada> chamadas;
  // Answers for the long poll, as status and body, used from the front.
  std::deque<std::pair<int, Json>> esperas;
  // Polls left unanswered. Keeping the responder keeps the request open, as the real service does
  // while it has nothing to deliver.
  std::vector<std::shared_ptr<QHttpServerResponder>> presos;

  Repasse() {
    for (const char *c : {"/v1/qb/ponte-local/pc/esperar", "/v1/qb/ponte-local/pc/enviar", "/v1/qb/ponte-local/pc/sair"})
      http.route(QString::fromLatin1(c), QHttpServerRequest::Method::Post,
                 [this, c](const QHttpServerRequest &req, QHttpServerResponder &&r) {
                   // Drops the 18 characters of "/v1/qb/ponte-local", so calls are recorded as
                   // "/pc/esperar" and the like.
                   Chamada ch{QString::fromLatin1(c).mid(18), {}, json::ler(QString::fromUtf8(req.body())).value_or(Json())};
                   for (const auto &h : req.headers())
                     if (h.first.compare("authorization", Qt::CaseInsensitive) == 0) ch.autorizacao = h.second;
                   // Recorded before answering, so a client that has its answer is already in the
                   // list.
                   chamadas.push_back(ch);
                   if (ch.caminho != QStringLiteral("/pc/esperar")) {
                     r.write(QByteArray("{}"), "application/json", QHttpServerResponder::StatusCode::Ok);
                   } else if (!esperas.empty()) {
                     // A copy, not a reference, since the entry is removed on the next line.
                     const auto [status, corpo] = esperas.front();
                     esperas.pop_front();
                     r.write(QByteArray::fromStdString(json::texto(corpo)), "application/json",
                             QHttpServerResponder::StatusCode(status));
                   } else {
                     presos.push_back(std::make_shared<QHttpServerResponder>(std::move(r)));
                   }
                 });
    porta = http.listen(QHostAddress::LocalHost);
  }
  // Answers whatever is still held before the server goes away.
  ~Repasse() { soltar(); }
  void soltar() {
    // An empty list is a valid answer that brings nothing. Clearing the list afterwards keeps a
    // second call from answering the same request again.
    for (auto &p : presos) p->write(QByteArray("{\"itens\":[]}"), "application/json", QHttpServerResponder::StatusCode::Ok);
    presos.clear();
  }
  QString base() const { return QStringLiteral("http://127.0.0.1:%1/v1/").arg(porta); }
  // Returns copies, so the result stays valid while new calls are added to the record.
  std::vector<Chamada> de(const char *caminho) const {
    std::vector<Chamada> r;
    for (const Chamada &c : chamadas)
      if (c.caminho == QLatin1String(caminho)) r.push_back(c);
    return r;
  }
  template <typename F> bool ate(F cond, int ms = 10000) {
    QElapsedTimer t;
    t.start();
    while (!cond() && t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return cond();
  }
};

} // namespace

TEST(EscutaDoPc, EsperaLongaCanaisNovosFimEVoltaAtrasDeRecusa) {
  Repasse r;
  // Three scripted polls: a failure, a delivery and a refused key; the fourth finds nothing and is
  // held. The delivery mixes good items with a numeric channel, an end, a plain string and an
  // empty channel name.
  r.esperas = {{500, Json::object()},
               {200, {{"itens", Json::array({{{"c", "ap1"}, {"d", "{\"t\":\"ola\"}"}},
                                             {{"c", 7}, {"d", "um"}},
                                             {{"c", "x"}, {"fim", true}},
                                             "lixo",
                                             {{"c", ""}, {"d", "sem canal"}}})}}},
               {401, {{"error", {{"type", "invalid_key"}, {"message", "chave recusada"}}}}}};
  std::vector<CanalNuvemPc *> novos;
  std::map<QString, QStringList> linhas;
  std::map<QString, bool> fechados;
  // The signals are connected inside the callback that receives the new channel, so its first line
  // is caught as well. The id is captured by value, because it is the key used in the maps later.
  EscutaDoPc escuta(
      [&](CanalNuvemPc *c) {
        novos.push_back(c);
        QObject::connect(c, &CanalDaPonte::linha, [&, id = c->id()](const QString &l) { linhas[id] << l; });
        QObject::connect(c, &CanalDaPonte::fechado, [&, id = c->id()] { fechados[id] = true; });
      },
      {QStringLiteral("eq1")}, QStringLiteral("PC da Ana"), QStringLiteral("pc-1"),
      std::make_shared<RepasseDaPonte>(r.base(), QStringLiteral("vx-chave")));
  std::vector<std::chrono::milliseconds> esperas;
  // Takes the place of the real sleep: it notes how long the loop wanted to wait and returns at
  // once.
  escuta.definirDormir([&](std::chrono::milliseconds t) -> QCoro::Task<void> {
    esperas.push_back(t);
    co_return;
  });
  QSignalSpy mudou(&escuta, &EscutaDoPc::conexaoMudou);
  // The running loop is kept, so that its end can be awaited after the stop.
  auto laco = escuta.iniciar();
  // One held poll means that the three scripted answers have been dealt with and the loop has come
  // back for more.
  ASSERT_TRUE(r.ate([&] { return r.presos.size() == 1; }));

  const auto polls = r.de("/pc/esperar");
  ASSERT_EQ(polls.size(), 4u);
  // 0.1 until one poll has succeeded (a failed first one included), 20 after.
  EXPECT_EQ(polls[0].corpo["espera"], 0.1);
  EXPECT_EQ(polls[1].corpo["espera"], 0.1);
  EXPECT_EQ(polls[2].corpo["espera"], 20.0);
  EXPECT_EQ(polls[0].corpo["pc"], "pc-1");
  EXPECT_EQ(polls[0].corpo["nome"], "PC da Ana");
  EXPECT_EQ(polls[0].corpo["equipes"], Json::array({"eq1"}));
  EXPECT_EQ(polls[0].autorizacao, QByteArray("Bearer vx-chave"));
  // Five seconds after the 500 and a full minute after the refused key; the successful poll
  // between them is followed by no wait.
  EXPECT_EQ(esperas, (std::vector<std::chrono::milliseconds>{5s, 60s}));
  EXPECT_FALSE(escuta.conectada());
  EXPECT_EQ(mudou.count(), 2);  // up on the first success, down on the 401

  // "ap1", "7" and "x". The plain string and the item with an empty channel opened nothing, and
  // did not stop the items around them.
  ASSERT_EQ(novos.size(), 3u);
  EXPECT_EQ(linhas["ap1"], QStringList{QStringLiteral("{\"t\":\"ola\"}")});
  EXPECT_EQ(linhas["7"], QStringList{QStringLiteral("um")});
  EXPECT_TRUE(fechados["x"]);
  // "x" was ended by its own item, which leaves two.
  EXPECT_EQ(escuta.canaisAbertos(), 2);

  // Lines of the open channels go out in order, in batches.
  novos[0]->enviar(QStringLiteral("a"));
  novos[1]->enviar(QStringLiteral("b"));
  novos[0]->enviar(QStringLiteral("c"));
  // Counts items and not calls, because how the three lines are split into batches is not fixed.
  ASSERT_TRUE(r.ate([&] {
    size_t n = 0;
    for (const auto &c : r.de("/pc/enviar")) n += c.corpo["itens"].size();
    return n == 3;
  }));
  Json todos = Json::array();
  for (const auto &c : r.de("/pc/enviar"))
    for (const Json &i : c.corpo["itens"]) todos.push_back(i);
  // The order holds across channels and not just within one. The channel that came as the number 7
  // goes back as the text "7".
  EXPECT_EQ(todos, (Json::array({{{"c", "ap1"}, {"d", "a"}}, {{"c", "7"}, {"d", "b"}}, {{"c", "ap1"}, {"d", "c"}}})));

  // Stopping closes the channels still open and tells the service once.
  rodar(escuta.parar());
  EXPECT_TRUE(fechados["ap1"]);
  EXPECT_TRUE(fechados["7"]);
  EXPECT_EQ(r.de("/pc/sair").size(), 1u);
  // The held poll is answered before the loop is awaited, so the wait does not hang on it; the
  // count afterwards shows that no fifth poll followed.
  r.soltar();
  rodar(std::move(laco));
  EXPECT_EQ(r.de("/pc/esperar").size(), 4u);
}

TEST(RepasseDaPonte, AChaveDaContaSoVaiPorHttpsOuAEsteComputador) {
  // A true value means refused. Plain http passes for this computer alone, and text that is no web
  // address is refused too.
  EXPECT_FALSE(RepasseDaPonte::recusa(QStringLiteral("https://api.vexora.ia/v1")));
  EXPECT_FALSE(RepasseDaPonte::recusa(QStringLiteral("http://127.0.0.1:8765/v1")));
  EXPECT_TRUE(RepasseDaPonte::recusa(QStringLiteral("http://servico.exemplo.invalid/v1")));
  EXPECT_TRUE(RepasseDaPonte::recusa(QStringLiteral("nada")));
  RepasseDaPonte fora(QStringLiteral("http://servico.exemplo.invalid/v1"), QStringLiteral("vx"));
  // The same rule at the point of use: a request on such a base ends in an exception, not in a
  // quiet return.
  EXPECT_THROW(rodar(fora.pedir("POST", QStringLiteral("/pc/sair"), Json::object())), std::exception);
  // Spaces and trailing slashes are trimmed from the base before the relay's own path is added, so
  // the result has no doubled slash.
  EXPECT_EQ(RepasseDaPonte(QStringLiteral(" https://x.io/v1/// "), {})._url(QStringLiteral("/pc/enviar")).toString(),
            QStringLiteral("https://x.io/v1/qb/ponte-local/pc/enviar"));
}
