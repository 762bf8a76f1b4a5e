// SSH sessions kept by the service: the attachment's wire and its retries
// against a WebSocket server of the test, and the whole path through the
// service's stand-in (tools/servico), whose sessions are the system ssh
// client in a pty on a real sshd: handing a connection to the cloud,
// attaching, typing, letting go and attaching again.

#include "raiz_do_ssh.h"
#include "support/sshd_de_teste.h"

#include "core/terminal/nuvem_terminal.h"
#include "tools/servico/nuvem_ssh_falsa.h"
#include "tools/servico/servico_falso.h"
#include "ui/ssh/lista_de_conexoes.h"

#include <QWebSocket>
#include <QWebSocketServer>

using namespace std::chrono_literals;

namespace {

template <class F> bool ate(F pronto, int ms = 10000) { return QTest::qWaitFor(pronto, ms); }

QString telaDe(const Emulador &e) { return e.ultimasLinhas(e.linhasDoBuffer()); }

TEST(NuvemTerminal, EnderecoEsperasERecusaForaDoLoopback) {
  const std::pair<const char *, const char *> casos[] = {
      {"https://api.exemplo.com:8443/v1?x=1", "wss://api.exemplo.com:8443/ssh-nuvem/ws"},
      {"http://127.0.0.1/qualquer", "ws://127.0.0.1/ssh-nuvem/ws"},
      {"  https://api.exemplo.com  ", "wss://api.exemplo.com/ssh-nuvem/ws"},
  };
  for (const auto &[base, esperado] : casos)
    EXPECT_EQ(NuvemTerminal::enderecoDe(QString::fromUtf8(base)).toString(), QString::fromUtf8(esperado)) << base;
  std::vector<qint64> esperas;
  for (int n = 1; n <= 8; ++n) esperas.push_back(NuvemTerminal::esperaDeReligar(n).count());
  EXPECT_EQ(esperas, (std::vector<qint64>{2000, 4000, 6000, 8000, 10000, 12000, 12000, 12000}));

  // The account's key would go in the clear over the network: refused.
  NuvemTerminal n(QStringLiteral("http://api.exemplo.com"), QStringLiteral("chave"), QStringLiteral("ssh-1"));
  n.conectar();
  EXPECT_EQ(n.estado(), u"caido");
  EXPECT_TRUE(telaDe(n.tela).contains(QStringLiteral("Não anexo a esta sessão"))) << telaDe(n.tela).toStdString();
  QTest::qWait(50);
  EXPECT_EQ(n.tentativas(), 0);
}

// A WebSocket server of the test stands for the service.
class CanalDaNuvem : public ::testing::Test {
protected:
  void SetUp() override {
    antes = NuvemTerminal::relogioDeReligar;
    NuvemTerminal::relogioDeReligar = [this](int n) {
      esperasPedidas << n;
      return 10ms;
    };
    ASSERT_TRUE(servidor.listen(QHostAddress::LocalHost, 0));
    QObject::connect(&servidor, &QWebSocketServer::newConnection, [this] {
      while (QWebSocket *c = servidor.nextPendingConnection()) {
        conexoes << c;
        QObject::connect(c, &QWebSocket::textMessageReceived, [this](const QString &t) { recebidos << t; });
      }
    });
  }
  void TearDown() override { NuvemTerminal::relogioDeReligar = antes; }
  QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(servidor.serverPort()); }

  QWebSocketServer servidor{QStringLiteral("nuvem"), QWebSocketServer::NonSecureMode};
  QList<QPointer<QWebSocket>> conexoes;
  QStringList recebidos;
  QList<int> esperasPedidas;
  std::function<std::chrono::milliseconds(int)> antes;
};

TEST_F(CanalDaNuvem, PrimeiroQuadroEntradaRuinsEQuedas) {
  NuvemTerminal n(base(), QStringLiteral("chave-da-conta"), QStringLiteral("ssh-abc"));
  n.conectar();
  ASSERT_TRUE(ate([&] { return !recebidos.isEmpty(); }));
  EXPECT_EQ(json::ler(recebidos[0]).value_or(Json()), Json::parse(R"({"api_key":"chave-da-conta","conexao_id":"ssh-abc"})"));
  EXPECT_EQ(n.estado(), u"conectando");
  // What is not a frame of the protocol changes nothing.
  for (const char *ruim : {"isto não é json", "[1,2]", R"({"tipo":"outro"})", R"({"tipo":"estado","estado":"ocupado"})"})
    conexoes[0]->sendTextMessage(QString::fromUtf8(ruim));
  QTest::qWait(50);
  EXPECT_EQ(n.estado(), u"conectando");
  conexoes[0]->sendTextMessage(QStringLiteral(R"({"tipo":"saida","dados":"ola\r\n"})"));
  ASSERT_TRUE(ate([&] { return n.estado() == u"ligado"; }));
  ASSERT_TRUE(ate([&] { return telaDe(n.tela).contains(u"ola"); }));
  n.tela.digitar(QStringLiteral("ls\r"));
  ASSERT_TRUE(ate([&] { return recebidos.size() >= 2; }));
  EXPECT_EQ(json::ler(recebidos[1]).value_or(Json()), Json::parse(R"({"tipo":"entrada","dados":"ls\r"})"));

  // An error frame shows red and turns the state; the channel's end retries.
  conexoes[0]->sendTextMessage(QStringLiteral(R"({"tipo":"erro","texto":"a sessão caiu"})"));
  ASSERT_TRUE(ate([&] { return n.estado() == u"caido"; }));
  EXPECT_TRUE(telaDe(n.tela).contains(u"a sessão caiu"));
  EXPECT_TRUE(esperasPedidas.isEmpty());
  conexoes[0]->close();
  ASSERT_TRUE(ate([&] { return conexoes.size() == 2; }));
  EXPECT_EQ(esperasPedidas, QList<int>{1});
  ASSERT_TRUE(ate([&] { return recebidos.size() >= 3; }));
  EXPECT_EQ(n.tentativas(), 0);

  // A frame past the limit ends the channel, and it is opened again.
  conexoes[1]->sendTextMessage(QString(2 * 1024 * 1024, u'x'));
  ASSERT_TRUE(ate([&] { return conexoes.size() == 3; }));
  // Typed while no channel is open: dropped, nothing breaks.
  n.desanexar();
  n.tela.digitar(QStringLiteral("perdido"));
  conexoes[2]->close();
  QTest::qWait(100);
  EXPECT_EQ(conexoes.size(), 3);
  for (const QString &r : recebidos) EXPECT_FALSE(r.contains(u"perdido"));
}

// A service that never stops writing: the screen keeps the newest output,
// says some was dropped, and the event loop keeps turning.
TEST_F(CanalDaNuvem, SaidaSemFimFicaLimitada) {
  NuvemTerminal n(base(), QStringLiteral("k"), QStringLiteral("ssh-1"));
  n.conectar();
  ASSERT_TRUE(ate([&] { return !conexoes.isEmpty() && !recebidos.isEmpty(); }));
  Json quadro = Json::object();
  quadro["tipo"] = "saida";
  quadro["dados"] = std::string(900 * 1024, 'y');
  const QString texto = QString::fromStdString(json::texto(quadro));
  for (int i = 0; i < 12; ++i) conexoes[0]->sendTextMessage(texto);
  int voltas = 0;
  QTimer batida;
  QObject::connect(&batida, &QTimer::timeout, [&voltas] { ++voltas; });
  batida.start(5);
  ASSERT_TRUE(ate([&] { return telaDe(n.tela).contains(u"saída demais"); }, 20000));
  ASSERT_TRUE(ate([&] { return voltas > 10; }, 5000));
  EXPECT_EQ(n.estado(), u"ligado");
}

// The service's stand-in holds a real ssh session per connection handed
// over; the connections page attaches to it.
class NuvemDeVerdade : public RaizDoSsh, protected SshdDeTeste, public ::testing::WithParamInterface<const char *> {
protected:
  QString modo() const override { return QString::fromLatin1(GetParam()); }
  void SetUp() override {
    RaizDoSsh::SetUp();
    if (!permitido()) GTEST_SKIP() << "unshare --mount não é permitido aqui (os testes de SSH rodam como root)";
    prepararSshd(temporaria(QStringLiteral("ssh")));
    ASSERT_NE(servico.ouvir(), 0);
    nuvem = std::make_unique<NuvemSshFalsa>(servico.http());
    baseDoServico = servico.baseUrl() + QStringLiteral("/v1");
  }
  void TearDown() override {
    nuvem.reset();
    RaizDoSsh::TearDown();
    parar();
  }
  ListaDeConexoes *lista() {
    QObject *p = tela::achar(janela, QStringLiteral("ConexoesPage"));
    return p ? qvariant_cast<ListaDeConexoes *>(p->property("estado")) : nullptr;
  }
  ServicoFalso servico;
  std::unique_ptr<NuvemSshFalsa> nuvem;
};

TEST_P(NuvemDeVerdade, SeguraNaNuvemAnexaDigitaESoltaEAnexaDeNovo) {
  Terminal &t = Terminal::instance();
  Servidor s = servidor(QStringLiteral("id_openssh"));
  s.apelido = QStringLiteral("servidor-de-teste");
  conectarSemPerguntar(t, s);
  ASSERT_TRUE(t.conectado());
  Projeto p;
  p.nome = QStringLiteral("servidor-de-teste");
  p.caminho = d + QStringLiteral("/home");
  p.onde = OndeMora::ssh;
  p.host = QStringLiteral("127.0.0.1");
  p.usuario = QStringLiteral("vexorateste");
  p.porta = porta;
  p.chave = *s.chave;
  p.dono = QStringLiteral("pc-de-teste");
  rodar(projetos->substituirRecentes({p}));

  controle.abrirPagina(QStringLiteral("conexoes"));
  ASSERT_TRUE(esperarTexto(QStringLiteral("conexao-estado"), [](const QString &e) { return e == u"Conectado"; }));
  ASSERT_TRUE(lista());
  lista()->acao(0, QStringLiteral("nuvem"));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("dialogoHostNaNuvem"), 10000));
  ASSERT_TRUE(esperarItem(QStringLiteral("host-nuvem-pronta")));
  EXPECT_EQ(texto(QStringLiteral("host-nuvem-rotulo")), QStringLiteral("vexorateste@127.0.0.1:") + QString::number(porta));
  foto(QStringLiteral("host_na_nuvem_pronta"));
  EXPECT_EQ(semNome(item(QStringLiteral("host-nuvem-painel"))), QStringList());
  ASSERT_TRUE(clicar(QStringLiteral("host-nuvem-ativar")));

  // The service got the key and holds the session.
  ASSERT_TRUE(ate([&] { return nuvem->sessao(p.referenciaCofreSsh()) != nullptr; }, 15000));
  const NuvemSshFalsa::Sessao *sessao = nuvem->sessao(p.referenciaCofreSsh());
  EXPECT_TRUE(sessao->chavePem.startsWith(QStringLiteral("-----BEGIN OPENSSH PRIVATE KEY-----")));
  EXPECT_EQ(sessao->porta, porta);
  ASSERT_TRUE(ate([&] { return !barras.isEmpty() && barras.last() == u"Pronto: a nuvem segura esta conexão."; }, 15000));
  EXPECT_EQ(projetos->recentes.value(0).dono, u"vexora");

  // Not connected here, alive in the cloud.
  rodar(t.desconectar());
  ASSERT_TRUE(ate([&] { return nuvem->sessao(p.referenciaCofreSsh())->estado == u"ligada"; }, 20000));
  lista()->olhar();
  ASSERT_TRUE(esperarTexto(QStringLiteral("conexao-estado"), [](const QString &e) { return e == u"De pé na nuvem"; }, 20000))
      << texto(QStringLiteral("conexao-estado")).toStdString();
  EXPECT_EQ(texto(QStringLiteral("conexao-quem")), u"Nuvem do Vexora · ligada");
  EXPECT_EQ(texto(QStringLiteral("conexao-principal-0")), u"Anexar na sessão");
  foto(QStringLiteral("conexoes_na_nuvem"));

  ASSERT_TRUE(clicar(QStringLiteral("conexao-principal-0")));
  ASSERT_TRUE(esperarTexto(QStringLiteral("nuvem-estado"), [](const QString &e) { return e == u"Sessão na nuvem"; }, 20000))
      << texto(QStringLiteral("nuvem-estado")).toStdString();
  QQuickItem *vista = item(QStringLiteral("nuvem-vista"));
  ASSERT_TRUE(vista);
  auto *emulador = qobject_cast<Emulador *>(vista->property("emulador").value<QObject *>());
  ASSERT_TRUE(emulador);
  vista->forceActiveFocus();
  teclar(janela, QStringLiteral("echo na-nuvem-$((20+22))"));
  QTest::keyClick(janela, Qt::Key_Return);
  ASSERT_TRUE(ate([&] { return telaDe(*emulador).contains(u"na-nuvem-42"); }, 20000)) << telaDe(*emulador).toStdString();
  foto(QStringLiteral("nuvem_terminal"));
  const int pid = nuvem->sessao(p.referenciaCofreSsh())->pid;

  // Letting go keeps the session; attaching again shows it as it was.
  ASSERT_TRUE(clicar(QStringLiteral("nuvem-voltar")));
  ASSERT_TRUE(ate([&] { return nuvem->anexados(p.referenciaCofreSsh()) == 0; }));
  EXPECT_EQ(nuvem->sessao(p.referenciaCofreSsh())->pid, pid);
  ASSERT_TRUE(esperarItem(QStringLiteral("conexao-principal-0")));
  ASSERT_TRUE(clicar(QStringLiteral("conexao-principal-0")));
  ASSERT_TRUE(esperarTexto(QStringLiteral("nuvem-estado"), [](const QString &e) { return e == u"Sessão na nuvem"; }, 20000));
  auto *denovo = qobject_cast<Emulador *>(item(QStringLiteral("nuvem-vista"))->property("emulador").value<QObject *>());
  ASSERT_TRUE(denovo);
  EXPECT_TRUE(ate([&] { return telaDe(*denovo).contains(u"na-nuvem-42"); }, 10000)) << telaDe(*denovo).toStdString();
  ASSERT_TRUE(clicar(QStringLiteral("nuvem-voltar")));

  // Taking it back: the service drops the session and the key.
  ASSERT_TRUE(esperarItem(QStringLiteral("conexao-principal-0")));
  rodar(lista()->tirarDaNuvem(projetos->recentes.value(0)));
  EXPECT_EQ(nuvem->sessao(p.referenciaCofreSsh()), nullptr);
  EXPECT_EQ(projetos->recentes.value(0).dono, u"pc-de-teste");
  EXPECT_EQ(barras.last(), u"A conexão voltou a ser deste aparelho, e a chave saiu do servidor.");
}

// The sessions' index: by id, by name, or by endpoint whatever the case;
// a listing that ends after the account changed is dropped.
TEST_P(NuvemDeVerdade, SessoesPorEndpointETrocaDeConta) {
  Projeto p;
  p.nome = QStringLiteral("srv");
  p.onde = OndeMora::ssh;
  p.host = QStringLiteral("Maquina.Local");
  p.usuario = QStringLiteral("Ana");
  p.porta = 2222;
  p.dono = QStringLiteral("vexora");
  Projeto q = p;
  q.nome = QStringLiteral("outro");
  q.host = QStringLiteral("outra.local");
  rodar(projetos->substituirRecentes({p, q}));
  nuvem->listar(QString(), QStringLiteral("maquina.local"), QStringLiteral("ana"), 2222, QStringLiteral("ligada"));
  nuvem->listar(QStringLiteral("outro"), QStringLiteral("outra.local"), QStringLiteral("ana"), 2222, QStringLiteral("caida"),
                QStringLiteral("senha recusada"));
  controle.abrirPagina(QStringLiteral("conexoes"));
  ASSERT_TRUE(esperarTexto(QStringLiteral("conexao-estado"), [](const QString &e) { return e == u"De pé na nuvem"; }));
  EXPECT_EQ(texto(QStringLiteral("conexao-endereco")), u"Ana@Maquina.Local:2222");
  QVariantList cartoes = lista()->cartoes();
  ASSERT_EQ(cartoes.size(), 2);
  EXPECT_EQ(cartoes[1].toMap().value(QStringLiteral("quem")).toString(), u"Nuvem do Vexora · senha recusada");
  EXPECT_EQ(cartoes[1].toMap().value(QStringLiteral("estado")).toString(), u"Desconectado");
  EXPECT_EQ(cartoes[1].toMap().value(QStringLiteral("rotuloPrincipal")).toString(), u"Conectar");
  foto(QStringLiteral("conexoes_sessoes"));

  // Another account: the index empties and is read again for it.
  conta = QStringLiteral("conta-2");
  baseDoServico.clear();
  Q_EMIT estado->mudou();
  ASSERT_TRUE(ate([&] {
    return lista()->cartoes().value(0).toMap().value(QStringLiteral("quem")).toString() == u"Nuvem do Vexora · sem sessão";
  }));
}

INSTANTIATE_TEST_SUITE_P(Temas, NuvemDeVerdade, ::testing::Values("claro", "escuro"));

} // namespace
