#include "data/acoes_banco_ipc.h"
#include "support/rodar.h"

#include <QHostAddress>
#include <QRegularExpression>
#include <QTcpSocket>
#include "data/espera_de_socket.h"
#include <gtest/gtest.h>

namespace {

// Records every operation with its decoded arguments.
class EscritorGravador : public EscritorDoBanco {
public:
  std::vector<std::pair<std::string, Json>> chamadas;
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
  QCoro::Task<qint64> adotarSemDono(QString conta) override { anotar("adotarSemDono", json::u8(conta)); co_return 3; }
  QCoro::Task<qint64> transferirMemorias(QString, QString) override { anotar("transferirMemorias"); co_return 2; }
  QCoro::Task<void> upsertConversation(Json row) override { anotar("upsertConversation", row); co_return; }
  QCoro::Task<void> touchConversation(QString id, std::optional<qint64> at) override {
    Json j = Json::array();
    j.push_back(json::u8(id));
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
  if (!ligou) co_return Json();
  s.write(bytes);
  s.flush();
  const auto lida = co_await banco_ipc::lerPrimeiraLinha(QPointer<QTcpSocket>(&s), 5000, 1 << 20);
  co_return json::ler(QString::fromUtf8(lida.linha).toStdString()).value_or(Json());
}

class CanalDoBanco : public ::testing::Test {
protected:
  void SetUp() override {
    servidor = ServidorBancoIpc::iniciar(executorPara(gravador));
    remoto = std::make_unique<EscritorRemoto>(servidor->endpoint());
  }
  EscritorGravador gravador;
  std::unique_ptr<ServidorBancoIpc> servidor;
  std::unique_ptr<EscritorRemoto> remoto;
};

} // namespace

TEST_F(CanalDoBanco, TokenTemSessentaEQuatroHexadecimaisNovosACadaInicio) {
  const QString t = servidor->endpoint().token;
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{64}$")).match(t).hasMatch());
  EXPECT_GT(servidor->endpoint().porta, 0);
  auto outro = ServidorBancoIpc::iniciar(executorPara(gravador));
  EXPECT_NE(outro->endpoint().token, t);
}

TEST_F(CanalDoBanco, AsDezoitoAcoesChegamAoEscritorDaJanelaPrincipal) {
  Json msg = Json::object();
  msg["id"] = "m1";
  msg["conversation_id"] = "c1";
  rodar(remoto->upsertMessage(msg));
  rodar(remoto->upsertMemoria(Json::object()));
  rodar(remoto->deleteMemoria(QStringLiteral("x")));
  rodar(remoto->limparMemorias());
  rodar(remoto->marcarCompactadas(QStringLiteral("c1"), 99));
  EXPECT_EQ(rodar(remoto->adotarSemDono(QStringLiteral("conta"))), 3);
  EXPECT_EQ(rodar(remoto->transferirMemorias(QStringLiteral("a"), QStringLiteral("b"))), 2);
  rodar(remoto->upsertConversation(Json::object()));
  rodar(remoto->touchConversation(QStringLiteral("c1"), std::nullopt));
  rodar(remoto->deleteConversation(QStringLiteral("c1")));
  rodar(remoto->deleteAllConversations());
  rodar(remoto->deleteMessage(QStringLiteral("m1")));
  rodar(remoto->deleteFrom(QStringLiteral("c1"), 1234));
  rodar(remoto->replaceMessages(QStringLiteral("c1"), {Json::object(), Json::object()}));
  rodar(remoto->replaceConversationSnapshot(Json::object(), {Json::object()}));
  rodar(remoto->juntarConversas(Json::object(), QStringLiteral("velha"), {}));
  ItemDaBibliotecaIpc item;
  item.mensagemId = QStringLiteral("m1");
  const QStringList livres = rodar(remoto->excluirMidiasDaBiblioteca({item}));
  item.nome = QStringLiteral("foto.png");
  item.tamanho = 10;
  rodar(remoto->atualizarStorageDaBiblioteca(item, std::nullopt, QStringLiteral("cloud"), QStringLiteral("k")));

  ASSERT_EQ(gravador.chamadas.size(), 18u);
  EXPECT_EQ(gravador.chamadas[0].first, "upsertMessage");
  EXPECT_EQ(gravador.chamadas[0].second["id"], "m1");
  EXPECT_EQ(gravador.chamadas[8].first, "touchConversation");
  EXPECT_TRUE(gravador.chamadas[8].second[1].is_null());  // null at: the main window uses now
  EXPECT_EQ(gravador.chamadas[13].second, 2);
  EXPECT_EQ(gravador.chamadas[16].second[0], -1);  // a missing remote index
  EXPECT_EQ(livres, QStringList{QStringLiteral("/m/a.png")});
  EXPECT_EQ(gravador.chamadas[17].second[0], "foto.png");
  EXPECT_TRUE(gravador.chamadas[17].second[2].is_null());
}

TEST_F(CanalDoBanco, ContasVaziasOuIguaisNemSaemDaJanelaFlutuante) {
  EXPECT_EQ(rodar(remoto->adotarSemDono(QString())), 0);
  EXPECT_EQ(rodar(remoto->transferirMemorias(QStringLiteral("a"), QStringLiteral("a"))), 0);
  EXPECT_EQ(rodar(remoto->transferirMemorias(QString(), QStringLiteral("b"))), 0);
  EXPECT_TRUE(gravador.chamadas.empty());
}

TEST_F(CanalDoBanco, TokenErradoOuAusenteNaoExecutaNada) {
  const int porta = servidor->endpoint().porta;
  for (const QByteArray &linha :
       {QByteArray(R"({"token":"00","acao":"delete_all_conversations","dados":{}})"),
        QByteArray(R"({"acao":"delete_all_conversations"})"),
        QByteArray(R"({"token":"","acao":"delete_all_conversations"})")}) {
    const Json r = rodar(pedirCru(porta, linha + '\n'));
    EXPECT_EQ(r["ok"], false);
    EXPECT_EQ(r["erro"], "nao autorizado");
  }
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
    rodar(remoto->cliente().executar(QStringLiteral("drop_table")));
    FAIL();
  } catch (const ErroBancoIpc &e) {
    EXPECT_STREQ(e.what(), "Escritor principal recusou drop_table: Operacao SQLite IPC desconhecida: drop_table");
  }
  Json d = Json::object();
  d["conversation_id"] = "c1";
  d["created_at"] = "ontem";
  EXPECT_THROW(rodar(remoto->cliente().executar(QStringLiteral("delete_from"), d)), ErroBancoIpc);
  EXPECT_TRUE(gravador.chamadas.empty());
}

TEST_F(CanalDoBanco, LinhaQueNaoChegaOuNaoCabeRecebeFalhaEFechaSemExecutar) {
  servidor->esperaDaLinhaMs = 150;
  servidor->limiteDaLinha = 1024;
  const int porta = servidor->endpoint().porta;
  // Nothing sent: the wait runs out.
  QTcpSocket mudo;
  mudo.connectToHost(QHostAddress::LocalHost, quint16(porta));
  ASSERT_TRUE(mudo.waitForConnected(3000));
  const auto r = rodar(banco_ipc::lerPrimeiraLinha(QPointer<QTcpSocket>(&mudo), 3000, 1 << 20));
  const Json resp = json::ler(QString::fromUtf8(r.linha).toStdString()).value_or(Json());
  EXPECT_EQ(resp["ok"], false);
  EXPECT_EQ(resp["erro"], "tempo esgotado esperando o pedido");

  // A line beyond the cap is refused before it is parsed.
  const QByteArray grande = "{\"token\":\"" + servidor->endpoint().token.toLatin1() +
                            "\",\"acao\":\"limpar_memorias\",\"x\":\"" + QByteArray(4096, 'x') + "\"}\n";
  const Json r2 = rodar(pedirCru(porta, grande));
  EXPECT_EQ(r2["erro"], "pedido grande demais");
  const Json r3 = rodar(pedirCru(porta, "nao e json\n"));
  EXPECT_EQ(r3["ok"], false);
  EXPECT_TRUE(gravador.chamadas.empty());
}

TEST_F(CanalDoBanco, ServidorFechadoFazAEscritaFalhar) {
  servidor->fechar();
  EXPECT_THROW(rodar(remoto->deleteMessage(QStringLiteral("m"))), ErroBancoIpc);
}
