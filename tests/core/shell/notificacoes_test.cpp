/*
 * Tests Notificacoes over three layers: a recorder in memory, AvisosDBus against a small service
 * on a private bus, and AvisosDBus against a real dunst. A text goes through avisar to the layer's
 * mostrar, which returns a handle; a click comes back with that handle and ends in the notice's
 * own action or in Processo::atual().aoTocarNoAviso. Notificacoes keeps one notice per id by
 * closing the older handle. That Processo hook is shared, so the tests that set it clear it again.
 * The bus tests need outside programs and are skipped when these are not available.
 */
#include "core/shell/avisos_dbus.h"
#include "core/shell/notificacoes.h"
#include "core/shell/processo.h"
#include "support/rodar.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTest>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// Each mostrar adds an entry under a new handle and replaces nothing. A single entry after two
// notices therefore proves that Notificacoes closed the first one itself.
class AvisosGravados : public CamadaDeAvisos {
public:
  quint32 proximo = 1;
  QMap<quint32, QString> naTela;
  QList<Acao> ultimasAcoes;
  QCoro::Task<quint32> mostrar(QString, QString corpo, QList<Acao> acoes) override {
    ultimasAcoes = acoes;
    naTela.insert(proximo, corpo);
    // Returns the handle just used as the key and then moves on, so the first notice is 1.
    co_return proximo++;
  }
  void fechar(quint32 h) override { naTela.remove(h); }
};
} // namespace

TEST(Notificacoes, UmaPorIdELimiteDoTexto) {
  AvisosGravados camada;
  Notificacoes n;
  // The layer is passed by address; being declared before n, it is destroyed after it.
  n.usarCamada(&camada);
  rodar(n.avisar(QStringLiteral("primeira"), QStringLiteral("T")));
  rodar(n.avisar(QStringLiteral("segunda"), QStringLiteral("T")));
  ASSERT_EQ(camada.naTela.size(), 1);
  EXPECT_EQ(camada.naTela.first(), QStringLiteral("segunda"));
  // 240 characters is the longest text shown whole; with 241 the first 240 are kept and "..." is
  // added, 243 in all. last() is the highest handle, hence the newest notice.
  rodar(n.avisar(QString(240, QLatin1Char('a')), QStringLiteral("T"), 5001));
  EXPECT_EQ(camada.naTela.last().size(), 240);
  rodar(n.avisar(QString(241, QLatin1Char('a')), QStringLiteral("T"), 5001));
  EXPECT_EQ(camada.naTela.last(), QString(240, QLatin1Char('a')) + QStringLiteral("..."));
  EXPECT_EQ(camada.naTela.size(), 2);
  n.limpar(5001);
  EXPECT_EQ(camada.naTela.size(), 1);
  // A text of spaces alone shows nothing, so id 9 adds no entry.
  rodar(n.avisar(QStringLiteral("   "), QStringLiteral("T"), 9));
  EXPECT_EQ(camada.naTela.size(), 1);
}

TEST(Notificacoes, DesligadasNaoMostramNemSubstituem) {
  AvisosGravados camada;
  Notificacoes n;
  n.usarCamada(&camada);
  rodar(n.avisar(QStringLiteral("antes"), QStringLiteral("T")));
  // The switch has to be looked at before the older notice of the id is closed; otherwise "antes"
  // would vanish with nothing in its place.
  n.avisosLigados = [] { return false; };
  rodar(n.avisar(QStringLiteral("depois"), QStringLiteral("T")));
  ASSERT_EQ(camada.naTela.size(), 1);
  EXPECT_EQ(camada.naTela.first(), QStringLiteral("antes"));
}

TEST(Notificacoes, IdDaConversaEstavelEntre5000E8999) {
  for (const QString &id : {QStringLiteral("a"), QStringLiteral("3f2b8c1e-9a4d-4e7b-8c2d-1a2b3c4d5e6f"),
                            QString(500, QLatin1Char('z'))}) {
    const int v = Notificacoes::idDaConversa(id);
    // The range holds 4000 numbers, so two conversations can share one, and a notice of the second
    // then replaces that of the first.
    EXPECT_GE(v, 5000);
    EXPECT_LE(v, 8999);
    EXPECT_EQ(v, Notificacoes::idDaConversa(id));
  }
}

TEST(Notificacoes, CliqueTrazAJanelaEAtualizacaoTemBotao) {
  AvisosGravados camada;
  Notificacoes n;
  n.usarCamada(&camada);
  int trouxe = 0, instalou = 0;
  // The hook captures a local by reference and lives in a shared object, so it must be emptied
  // before this test returns.
  Processo::atual().aoTocarNoAviso = [&] { ++trouxe; };
  rodar(n.avisar(QStringLiteral("oi"), QStringLiteral("T")));
  // naTela translates the notice's id into the layer's handle, the form in which clicks arrive.
  camada.aoTocar(n.naTela().value(Notificacoes::idPadrao), QStringLiteral("default"));
  EXPECT_EQ(trouxe, 1);
  camada.aoTocar(999, QStringLiteral("default"));  // not ours
  EXPECT_EQ(trouxe, 1);
  EXPECT_TRUE(rodar(n.avisarAtualizacao(QStringLiteral("Instalar"), QStringLiteral("v2"), QStringLiteral("T"),
                                        [&] { ++instalou; })));
  ASSERT_EQ(camada.ultimasAcoes.size(), 1);
  EXPECT_EQ(camada.ultimasAcoes[0].rotulo, QStringLiteral("Instalar"));
  // Copied now, because the next update puts another handle in its place and this one must then be
  // gone from the screen.
  const quint32 primeira = *n.atualizacaoNaTela();
  EXPECT_TRUE(rodar(n.avisarAtualizacao(QStringLiteral("Atualizar"), QStringLiteral("v3"), QStringLiteral("T"))));
  EXPECT_FALSE(camada.naTela.contains(primeira));
  camada.aoTocar(*n.atualizacaoNaTela(), QStringLiteral("instalar"));
  // The second update came without an action, and the first one's must not linger: the click on it
  // leaves instalou at 0.
  EXPECT_EQ(instalou, 0);
  EXPECT_EQ(trouxe, 2);  // without its own action, the click brings the window
  Processo::atual().aoTocarNoAviso = {};
}

TEST(Notificacoes, ServicoNativoSemImplementacaoLimpaAMarca) {
  Notificacoes n;
  n.iniciarServico(QStringLiteral("Vexora"));
  EXPECT_FALSE(n.servicoIniciado());
}

namespace {
// The desktop's notification service, on a private bus.
class ServicoDeAvisos : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
  // Notify and CloseNotification write to the same list, so it also shows their order.
  QStringList chamadas;
  // Raised before it is returned, so the first notice gets 42 and the second 43.
  uint proximo = 41;
  QStringList capacidades{QStringLiteral("body"), QStringLiteral("body-markup"), QStringLiteral("body-hyperlinks")};
public Q_SLOTS:
  QStringList GetCapabilities() { return capacidades; }
  // The slot's name and parameter types form the D-Bus signature that callers must match, so the
  // unused parameters have to stay.
  uint Notify(const QString &app, uint, const QString &, const QString &titulo, const QString &corpo,
              const QStringList &acoes, const QVariantMap &, int) {
    chamadas << app + QLatin1Char('|') + titulo + QLatin1Char('|') + corpo + QLatin1Char('|') + acoes.join(',');
    return ++proximo;
  }
  void CloseNotification(uint id) { chamadas << QStringLiteral("fechar %1").arg(id); }
Q_SIGNALS:
  void ActionInvoked(uint id, const QString &acao);
};
} // namespace

TEST(AvisosDBusTeste, FalaComOServicoDeNotificacoesDoDesktop) {
  QProcess daemon;
  // --nofork keeps the daemon as this process's child, so that kill reaches it, and
  // --print-address makes it write the address read below.
  daemon.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                QStringLiteral("--print-address")});
  if (!daemon.waitForStarted(5000)) GTEST_SKIP() << "dbus-daemon indisponível";
  ASSERT_TRUE(daemon.waitForReadyRead(5000));
  const QString endereco = QString::fromUtf8(daemon.readLine()).trimmed();
  {
    // Service and client get separate named connections, as two programs would. The block ends
    // their use before the names are disconnected below.
    QDBusConnection lado = QDBusConnection::connectToBus(endereco, QStringLiteral("servico"));
    QDBusConnection app = QDBusConnection::connectToBus(endereco, QStringLiteral("app"));
    ASSERT_TRUE(lado.isConnected() && app.isConnected());
    ServicoDeAvisos servico;
    // The object is exported before the name is claimed, so whoever finds the name finds the
    // object too.
    ASSERT_TRUE(lado.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &servico,
                                    QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals));
    ASSERT_TRUE(lado.registerService(QStringLiteral("org.freedesktop.Notifications")));

    AvisosDBus camada(app);
    Notificacoes n;
    n.usarCamada(&camada);
    int trouxe = 0;
    Processo::atual().aoTocarNoAviso = [&] { ++trouxe; };
    // The service lives in this same thread and answers only while the event loop runs, so the
    // layer must not block waiting for its reply.
    rodar(n.avisar(QStringLiteral("pronto"), QStringLiteral("Vexora"), 5005));
    rodar(n.avisar(QStringLiteral("de novo"), QStringLiteral("Vexora"), 5005));
    // Two notices of one id make three calls: Notify returning 42, the closing of 42, and Notify
    // returning 43. The click is then sent for 43, the one still on screen.
    ASSERT_EQ(servico.chamadas.size(), 3);
    // Actions are pairs of key and label; "default" has an empty label, hence the comma at the
    // end.
    EXPECT_EQ(servico.chamadas[0], QStringLiteral("Zade Vexora IA|Vexora|pronto|default,"));
    EXPECT_EQ(servico.chamadas[1], QStringLiteral("fechar 42"));
    Q_EMIT servico.ActionInvoked(43, QStringLiteral("default"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return trouxe > 0; }, 3000));
    EXPECT_EQ(trouxe, 1);
    Processo::atual().aoTocarNoAviso = {};

    // Other people's texts reach a server that reads mark-up as text; one
    // that reads none gets them as they are.
    servico.chamadas.clear();
    rodar(n.avisar(QStringLiteral("Ana: <b>oi</b> <img src=\"http://x/y.png\"> & <a href=\"http://x\">z</a>"),
                   QStringLiteral("geral"), 9001));
    // Id 9001 has nothing on screen yet, so there is no closing call and a single entry is
    // expected.
    ASSERT_EQ(servico.chamadas.size(), 1);
    EXPECT_EQ(servico.chamadas[0], QStringLiteral("Zade Vexora IA|geral|Ana: &lt;b&gt;oi&lt;/b&gt; &lt;img "
                                                  "src=&quot;http://x/y.png&quot;&gt; &amp; &lt;a "
                                                  "href=&quot;http://x&quot;&gt;z&lt;/a&gt;|default,"));
    servico.capacidades = {QStringLiteral("body")};
    // A new layer is built after the capabilities change, so it sees the shorter list however
    // early it asks for them.
    AvisosDBus simples(app);
    Notificacoes n2;
    n2.usarCamada(&simples);
    rodar(n2.avisar(QStringLiteral("<b>oi</b>"), QStringLiteral("geral"), 9001));
    EXPECT_EQ(servico.chamadas.last(), QStringLiteral("Zade Vexora IA|geral|<b>oi</b>|default,"));
  }
  QDBusConnection::disconnectFromBus(QStringLiteral("servico"));
  QDBusConnection::disconnectFromBus(QStringLiteral("app"));
  daemon.kill();
  daemon.waitForFinished();
}

#include "notificacoes_test.moc"

// A real notification server: dunst on a private session bus under Xvfb.
// A newer notice of one id replaces the older, and mark-up in another
// person's text reaches it as text.
TEST(AvisosNoDunst, UmPorIdECorpoComoTexto) {
  if (QStandardPaths::findExecutable(QStringLiteral("dunst")).isEmpty() ||
      QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty())
    GTEST_SKIP() << "dunst ou Xvfb indisponível";
  QTemporaryDir pasta;
  QProcess barramento, x, dunst;
  barramento.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                   QStringLiteral("--print-address")});
  ASSERT_TRUE(barramento.waitForReadyRead(5000));
  const QString endereco = QString::fromUtf8(barramento.readLine()).trimmed();
  // A display number of our own: Xvfb finds a free one and says which.
  x.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                   QStringLiteral("0"), QStringLiteral("640x480x24")});
  ASSERT_TRUE(x.waitForReadyRead(10000));
  // Xvfb prints the bare number, and DISPLAY wants a colon before it: 99 becomes ":99".
  const QString tela = u':' + QString::fromLatin1(x.readLine()).trimmed();
  QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
  ambiente.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), endereco);
  ambiente.insert(QStringLiteral("DISPLAY"), tela);
  // An empty folder as configuration home keeps the settings of whoever runs the test out of
  // dunst.
  ambiente.insert(QStringLiteral("XDG_CONFIG_HOME"), pasta.path());
  dunst.setProcessEnvironment(ambiente);
  dunst.start(QStringLiteral("dunst"), {});
  ASSERT_TRUE(dunst.waitForStarted(5000));
  // dunstctl gets the same environment, so it asks the dunst on the private bus and not one on the
  // desktop.
  auto ctl = [&](const QStringList &args) {
    QProcess p;
    p.setProcessEnvironment(ambiente);
    p.start(QStringLiteral("dunstctl"), args);
    p.waitForFinished(5000);
    return p.readAllStandardOutput();
  };
  // A started process may not be on the bus yet. A count of "0", rather than empty output, shows
  // that dunst is answering.
  ASSERT_TRUE(QTest::qWaitFor([&] { return ctl({QStringLiteral("count"), QStringLiteral("displayed")}).trimmed() == "0"; }, 5000));
  {
    QDBusConnection app = QDBusConnection::connectToBus(endereco, QStringLiteral("dunst-app"));
    ASSERT_TRUE(app.isConnected());
    AvisosDBus camada(app);
    Notificacoes n;
    n.usarCamada(&camada);
    rodar(n.avisar(QStringLiteral("Ana: primeira"), QStringLiteral("geral"), 9100));
    rodar(n.avisar(QStringLiteral("Ana: <b>oi</b>"), QStringLiteral("geral"), 9100));
    rodar(n.avisar(QStringLiteral("resposta pronta"), QStringLiteral("Chat"), 5100));
    // Three notices under two ids leave two on screen, since the second 9100 replaced the first.
    EXPECT_TRUE(QTest::qWaitFor([&] { return ctl({QStringLiteral("count"), QStringLiteral("displayed")}).trimmed() == "2"; }, 5000));
    // Closed notices move to dunst's history, where their text can be read.
    ctl({QStringLiteral("close-all")});
    QByteArray historia;
    EXPECT_TRUE(QTest::qWaitFor([&] {
      // historia is captured by reference, so a timeout prints the last answer received.
      historia = ctl({QStringLiteral("history")});
      return historia.contains("&lt;b&gt;oi&lt;/b&gt;");
    }, 5000)) << historia.toStdString();
    EXPECT_FALSE(historia.contains("<b>oi</b>"));
  }
  QDBusConnection::disconnectFromBus(QStringLiteral("dunst-app"));
  // dunst goes first, then the display and the bus it depends on. Waiting after each kill means no
  // QProcess is destroyed with its program still running.
  dunst.kill();
  dunst.waitForFinished();
  x.kill();
  x.waitForFinished();
  barramento.kill();
  barramento.waitForFinished();
}
