#include "programa.h"
#include "support/pastas_de_teste.h"
#include "data/banco/db.h"
#include "data/preferencias/cofre_seguro.h"
#include "data/preferencias/store.h"
#include "ui/raiz/controle_da_tela.h"
#include "app/janela_quick.h"
#include "runner/instancia_unica.h"
#include "core/shell/arranque.h"
#include "core/shell/bandeja.h"
#include "support/repositorio_de_teste.h"
#include "support/pacote_npm.h"
#include "support/rodar.h"
#include "tools/modelos/modelo_homologavel.h"
#include "tools/modelos/servidor_de_modelos.h"
#include "tools/servico/equipe_falsa.h"
#include "tools/servico/servico_da_conta.h"
#include "tools/servico/social_falso.h"
#include "tools/npm/registro_npm_falso.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <SQLiteCpp/SQLiteCpp.h>
#include <gtest/gtest.h>
#include <csignal>
#include <map>

namespace {

const QString uuid = QStringLiteral("3f2b8c1e-9a4d-4e7b-8c2d-1a2b3c4d5e6f");

// A desktop's StatusNotifier watcher, as far as a tray icon meets it: it
// says a host is there and records the items that register.
class VigiaDeBandeja : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
  Q_PROPERTY(bool IsStatusNotifierHostRegistered READ hostRegistrado)
  Q_PROPERTY(int ProtocolVersion READ versao)
  Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ itens)
public:
  bool hostRegistrado() const { return true; }
  int versao() const { return 0; }
  QStringList itens() const { return registrados; }
  // Bus name of each registered item (a path alone names the sender).
  QStringList registrados;

public Q_SLOTS:
  void RegisterStatusNotifierItem(const QString &servico, const QDBusMessage &m) {
    registrados << (servico.startsWith(u'/') ? m.service() : servico);
    Q_EMIT StatusNotifierItemRegistered(registrados.last());
  }
  void RegisterStatusNotifierHost(const QString &) {}

Q_SIGNALS:
  void StatusNotifierItemRegistered(const QString &servico);
};

} // namespace

TEST_F(ProgramaReal, MostraAAberturaDepoisARaizEAnotaAplicativoPronto) {
  Programa p(raiz.path(), aoLadoDoTeste(VEXORA_PROGRAMA));
  p.iniciar();
  ASSERT_TRUE(p.esperar(QStringLiteral("[arranque] raiz desenhada"))) << p.saida.toStdString();
  EXPECT_LT(p.saida.indexOf(QStringLiteral("[arranque] abertura desenhada")),
            p.saida.indexOf(QStringLiteral("[arranque] raiz desenhada")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return lerLog().contains(QStringLiteral("\"aplicativo_pronto\"")); }, 10000));
  const QString log = lerLog();
  EXPECT_LT(log.indexOf(QStringLiteral("\"aplicativo_inicio\"")), log.indexOf(QStringLiteral("\"aplicativo_pronto\"")));
  // The program knows its own version: the log, and what the transports send.
  EXPECT_TRUE(log.contains(QStringLiteral("\"versao\":\"" VEXORA_VERSAO "+"))) << log.toStdString();
  EXPECT_TRUE(p.saida.contains(QStringLiteral("[arranque] versão " VEXORA_VERSAO " build")));
  // No tray on this display: the program says so and keeps running.
  EXPECT_TRUE(p.esperar(QStringLiteral("[bandeja] sem bandeja do sistema")));
  EXPECT_EQ(p.processo().state(), QProcess::Running);

  QTest::qWait(300);  // let the welcome page settle before the picture
  const QImage img = capturarTela(QStringLiteral("tela_principal.png"));
  ASSERT_FALSE(img.isNull());
  // The welcome screen's title is drawn: the picture is not one flat colour.
  QSet<QRgb> cores;
  for (int y = 0; y < img.height(); y += 7)
    for (int x = 0; x < img.width(); x += 7) cores.insert(img.pixel(x, y));
  EXPECT_GT(cores.size(), 3);
}

TEST_F(ProgramaReal, SegundaExecucaoEntregaOLinkASPrimeiraESai) {
  Programa primeira(raiz.path(), aoLadoDoTeste(VEXORA_PROGRAMA));
  primeira.iniciar();
  ASSERT_TRUE(primeira.esperar(QStringLiteral("[arranque] raiz desenhada"))) << primeira.saida.toStdString();
  Programa segunda(raiz.path(), aoLadoDoTeste(VEXORA_PROGRAMA));
  segunda.iniciar({QStringLiteral("--outro"), QStringLiteral("vexora://conversa/") + uuid});
  ASSERT_TRUE(segunda.processo().waitForFinished(15000));
  EXPECT_EQ(segunda.processo().exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(segunda.processo().exitCode(), 0);
  EXPECT_FALSE(segunda.saida.contains(QStringLiteral("[arranque]")));  // never drew a window
  EXPECT_TRUE(primeira.esperar(QStringLiteral("[links] conversa ") + uuid, 10000)) << primeira.saida.toStdString();
  EXPECT_EQ(primeira.processo().state(), QProcess::Running);
}

TEST_F(ProgramaReal, JanelaFlutuanteGravaPeloCanalEFechaQuandoAPrincipalMorre) {
  Programa principal(raiz.path(), aoLadoDoTeste(VEXORA_PILOTO));
  principal.definir(QStringLiteral("VEXORA_PILOTO_CONVERSA"), uuid);
  principal.iniciar();
  ASSERT_TRUE(principal.esperar(QStringLiteral("[piloto] abrir 0"))) << principal.saida.toStdString();

  // The floating window's message reaches the main window's database file.
  auto mensagens = [&]() -> int {
    const QString banco = achar(QStringLiteral("velorin_qb.db"));
    if (banco.isEmpty()) return 0;
    try {
      SQLite::Database db(banco.toStdString(), SQLite::OPEN_READONLY);
      SQLite::Statement q(db, "SELECT count(*) FROM messages WHERE id = 'm-piloto' AND conversation_id = ?");
      q.bind(1, uuid.toStdString());
      return q.executeStep() ? q.getColumn(0).getInt() : 0;
    } catch (...) {
      return 0;
    }
  };
  ASSERT_TRUE(QTest::qWaitFor([&] { return mensagens() == 1; }, 20000)) << principal.saida.toStdString();
  QFile arquivoPid(raiz.filePath(QStringLiteral("tmp/flutuante.pid")));
  ASSERT_TRUE(arquivoPid.open(QIODevice::ReadOnly));
  const qint64 pid = arquivoPid.readAll().toLongLong();
  ASSERT_TRUE(vivo(pid));

  // Kill the main window outright: only the stale heartbeat can tell.
  principal.processo().kill();
  principal.processo().waitForFinished(3000);
  QElapsedTimer t;
  t.start();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !vivo(pid); }, 20000));
  // Stale after 9 s, checked every 3 s, counted from the last beat; the rest
  // is slack for a loaded machine.
  EXPECT_LE(t.elapsed(), 15000);
}

// A tray that is there; the real one is not on this display.
class BandejaPresente : public CamadaDaBandeja {
public:
  bool disponivel() const override { return true; }
  void mostrarIcone(const QString &) override {}
  void definirDica(const QString &) override {}
  void definirMenu(const QList<ItemDoMenuDaBandeja> &) override {}
  void remover() override {}
};

// The close button hides the window to the tray; leaving asks only while
// conversations work. Real Qt Quick window over a stand-in tray.
TEST(JanelaComBandeja, FecharEscondeESairPerguntaSoComTrabalho) {
  QQuickWindow w;
  w.resize(400, 300);
  JanelaQuick janela(&w);
  int destruida = 0;
  janela.aoDestruir = [&] { ++destruida; };
  BandejaPresente presente;
  Bandeja b;
  b.usarCamada(&presente);
  b.usarJanela(&janela);
  janela.aoPedirFechar = [&] { b.aoPedirFechar(); };
  b.ligar();
  w.show();
  w.close();
  EXPECT_FALSE(w.isVisible());
  EXPECT_EQ(destruida, 0);

  GanchosDoArranque g;
  int trabalhando = 1;
  g.estado.conversasComTrabalho = [&] { return trabalhando; };
  Arranque arranque(g);
  int alertas = 0;
  bool resposta = false;
  b.confirmarSaida = [&]() -> QCoro::Task<bool> {
    co_return co_await arranque.confirmarSaidaDoVexora(
        [&] { janela.mostrar(); }, [&](int) -> QCoro::Task<std::optional<bool>> {
          ++alertas;
          co_return resposta;
        });
  };
  rodar(b.sair());  // "Continuar trabalhando"
  EXPECT_EQ(alertas, 1);
  EXPECT_TRUE(w.isVisible());
  EXPECT_EQ(destruida, 0);
  trabalhando = 0;
  rodar(b.sair());  // nothing running: no question
  EXPECT_EQ(alertas, 1);
  EXPECT_EQ(destruida, 1);
  EXPECT_FALSE(w.isVisible());
}

// With a StatusNotifier host on the session bus the program's tray icon
// registers, carries its tooltip and menu, and its quit item ends the
// program as the menu's own action.
TEST_F(ProgramaReal, BandejaDoSistemaPeloStatusNotifier) {
  if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty() ||
      QStandardPaths::findExecutable(QStringLiteral("gdbus")).isEmpty())
    GTEST_SKIP() << "sem dbus-daemon ou gdbus";
  Barramento bus;
  ASSERT_FALSE(bus.endereco.isEmpty());
  QDBusConnection lado = QDBusConnection::connectToBus(bus.endereco, QStringLiteral("vigia"));
  ASSERT_TRUE(lado.isConnected());
  VigiaDeBandeja vigia;
  ASSERT_TRUE(lado.registerObject(QStringLiteral("/StatusNotifierWatcher"), &vigia,
                                  QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties |
                                      QDBusConnection::ExportAllSignals));
  ASSERT_TRUE(lado.registerService(QStringLiteral("org.kde.StatusNotifierWatcher")));

  Programa p(raiz.path(), aoLadoDoTeste(VEXORA_PROGRAMA));
  p.definir(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.endereco);
  p.iniciar();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !vigia.registrados.isEmpty(); }, 30000)) << p.saida.toStdString();
  EXPECT_FALSE(p.saida.contains(QStringLiteral("sem bandeja do sistema")));
  const QString item = vigia.registrados.first();

  // Read once the tray has its texts (set right after the icon).
  QString dica, menu;
  ASSERT_TRUE(QTest::qWaitFor([&] {
    dica = bus.chamar(item, QStringLiteral("/StatusNotifierItem"), QStringLiteral("org.freedesktop.DBus.Properties.Get"),
                      {QStringLiteral("org.kde.StatusNotifierItem"), QStringLiteral("ToolTip")});
    menu = bus.chamar(item, QStringLiteral("/MenuBar"), QStringLiteral("com.canonical.dbusmenu.GetLayout"),
                      {QStringLiteral("0"), QStringLiteral("-1"), QStringLiteral("[]")});
    return dica.contains(QStringLiteral("Vexora")) && menu.contains(QStringLiteral("Sair do Vexora"));
  }, 20000)) << dica.toStdString() << menu.toStdString() << p.saida.toStdString();
  for (const char *rotulo : {"'Abrir'", "'Uso e limites'", "'Sair do Vexora'"})
    EXPECT_TRUE(menu.contains(QString::fromUtf8(rotulo))) << rotulo << menu.toStdString();

  const auto m = QRegularExpression(QStringLiteral("\\((\\d+), \\{[^}]*'label': <'Sair do Vexora'>")).match(menu);
  ASSERT_TRUE(m.hasMatch()) << menu.toStdString();
  EXPECT_FALSE(bus.chamar(item, QStringLiteral("/MenuBar"), QStringLiteral("com.canonical.dbusmenu.Event"),
                          {m.captured(1), QStringLiteral("clicked"), QStringLiteral("<0>"), QStringLiteral("0")})
                   .isEmpty());
  ASSERT_TRUE(QTest::qWaitFor([&] { return p.processo().state() == QProcess::NotRunning; }, 20000))
      << p.saida.toStdString();
  EXPECT_EQ(p.processo().exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(p.processo().exitCode(), 0);
}

TEST_F(ProgramaReal, FalhaNoBootMostraOArranqueQuebradoSemBandejaNemLinks) {
  Programa p(raiz.path(), aoLadoDoTeste(VEXORA_PILOTO));
  p.definir(QStringLiteral("VEXORA_PILOTO_FALHAR"), QStringLiteral("1"));
  p.iniciar({QStringLiteral("vexora://conversa/") + uuid});
  ASSERT_TRUE(p.esperar(QStringLiteral("[arranque] falhou: banco trancado no boot"))) << p.saida.toStdString();
  EXPECT_FALSE(p.saida.contains(QStringLiteral("[arranque] raiz desenhada")));
  EXPECT_FALSE(p.saida.contains(QStringLiteral("[bandeja]")));
  EXPECT_FALSE(p.saida.contains(QStringLiteral("[links]")));
  EXPECT_EQ(p.processo().state(), QProcess::Running);  // the broken-start screen stays up
  // The log is written in the background: wait for the start line.
  EXPECT_TRUE(QTest::qWaitFor([&] { return lerLog().contains(QStringLiteral("\"aplicativo_inicio\"")); }, 5000));
  EXPECT_FALSE(lerLog().contains(QStringLiteral("\"aplicativo_pronto\"")));
}

// The real program over a database file that is not a database, with no
// backup: the broken-start screen shows, with its text, and stays up.
TEST_F(ProgramaReal, BancoEstragadoSemCopiaMostraOArranqueQuebradoComOErro) {
  const QString pasta = raiz.filePath(QStringLiteral("dados/Vexora/VexoraZade"));
  ASSERT_TRUE(QDir().mkpath(pasta));
  QFile banco(pasta + QStringLiteral("/velorin_qb.db"));
  ASSERT_TRUE(banco.open(QIODevice::WriteOnly));
  QByteArray lixo(8192, '\0');
  for (int i = 0; i < lixo.size(); ++i) lixo[i] = char((i * 131 + 7) % 251);
  banco.write(lixo);
  banco.close();

  Programa p(raiz.path(), aoLadoDoTeste(VEXORA_PROGRAMA));
  p.iniciar();
  ASSERT_TRUE(p.esperar(QStringLiteral("[arranque] falhou"))) << p.saida.toStdString();
  EXPECT_FALSE(p.saida.contains(QStringLiteral("[arranque] raiz desenhada")));
  // The screen's first frame after the phase change comes when it comes: on
  // a busy machine later than the log line, so capture until it shows.
  const QColor fundo(QStringLiteral("#0E1117"));
  QImage img;
  for (int tentativa = 0; tentativa < 40; ++tentativa) {
    img = capturarTela(QStringLiteral("arranque_quebrado_real.png"));
    ASSERT_FALSE(img.isNull());
    if (img.pixelColor(img.width() / 2, img.height() / 2) == fundo) break;
    QTest::qWait(250);
  }
  // The dark page, its white title and the light red error text are drawn.
  int brancos = 0, vermelhos = 0;
  for (int y = 0; y < 140; ++y)
    for (int x = 0; x < 700; ++x) {
      const QColor c = img.pixelColor(x, y);
      if (c.red() > 230 && c.green() > 230 && c.blue() > 230) ++brancos;
      if (c.red() > 200 && c.green() < 170 && c.blue() < 170) ++vermelhos;
    }
  EXPECT_EQ(img.pixelColor(img.width() / 2, img.height() / 2), fundo);
  EXPECT_GT(brancos, 50);
  EXPECT_GT(vermelhos, 20);
  EXPECT_EQ(p.processo().state(), QProcess::Running);
}

// The root view follows the application state while the program runs: the
// theme turned dark after start reaches the window at once.
TEST_F(ProgramaReal, RaizSegueOEstadoDepoisDoArranque) {
  Programa p(raiz.path(), aoLadoDoTeste(VEXORA_PILOTO));
  p.definir(QStringLiteral("VEXORA_PILOTO_TEMA"), QStringLiteral("1"));
  p.iniciar();
  ASSERT_TRUE(p.esperar(QStringLiteral("[piloto] tema "))) << p.saida.toStdString();
  EXPECT_TRUE(p.saida.contains(QStringLiteral("[piloto] tema escuro"))) << p.saida.toStdString();
}

// The profile under `raiz` starts past the welcome screen.
void semBoasVindas(const QString &raiz) {
  Store store(QDir(raiz).filePath(QStringLiteral("dados/Vexora/VexoraZade")), std::make_shared<CofreEmMemoria>());
  rodar(store.init());
  rodar(store.setPulaBoasVindas());
  rodar(store.gravado());
}

// The real program as a screen reader meets it: a private session bus with
// the accessibility bus on it, and a reader client that checks names, texts,
// focus and press actions.
TEST_F(ProgramaReal, LeitorDeTelaLeEApertaPeloBarramentoDeAcessibilidade) {
  if (!BarramentoAcessivel::existe()) GTEST_SKIP() << "sem at-spi2-core ou python3-pyatspi";
  const QString saida = leitorNoPrograma(raiz.path(), aoLadoDoTeste(VEXORA_LEITOR));
  EXPECT_TRUE(saida.contains(QStringLiteral("leitor: ok"))) << saida.toStdString();
}

// "Testar" on a key provider's form of the shipped program certifies its
// default model against the compliant stand-in model, read by a screen
// reader.
TEST_F(ProgramaReal, LeitorDeTelaNaHomologacaoCode) {
  if (!BarramentoAcessivel::existe() || QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
    GTEST_SKIP() << "sem at-spi2-core, python3-pyatspi ou xdotool";
  modelos::ServidorDeModelos servidor;
  ASSERT_TRUE(servidor.iniciar());
  servidor.definirEscalaDeTempo(0.01);
  servidor.definirModelos(modelos::Json::array({modelos::Json{{"id", "Vexora"}, {"context_window", 65536}}}));
  modelos::ModeloHomologavel modelo;
  modelo.instalarEm(servidor);
  BarramentoAcessivel a11y;
  ASSERT_TRUE(a11y.pronto);
  Programa p(raiz.path(), aoLadoDoTeste(VEXORA_PROGRAMA));
  a11y.ligar(p);
  p.iniciar();
  ASSERT_TRUE(p.esperar(QStringLiteral("[arranque] raiz desenhada"))) << p.saida.toStdString();
  const QString saida = a11y.rodarScript(aoLadoDoTeste(VEXORA_LEITOR_HOMOLOGACAO),
                                         {servidor.urlV1(), QString::number(p.processo().processId())}, 180000);
  EXPECT_TRUE(saida.contains(QStringLiteral("homologacao: ok"))) << saida.toStdString() << p.saida.toStdString();
}

// The task-isolation page in the shipped program, as a screen reader reaches
// and reads it over the accessibility bus.
TEST_F(ProgramaReal, LeitorDeTelaLeAPaginaDasWorktrees) {
  if (!BarramentoAcessivel::existe()) GTEST_SKIP() << "sem at-spi2-core ou python3-pyatspi";
  const QString saida = leitorNoPrograma(raiz.path(), aoLadoDoTeste(VEXORA_LEITOR_WORKTREES), 120000);
  EXPECT_TRUE(saida.contains(QStringLiteral("worktrees: ok"))) << saida.toStdString();
}

// The personalisation hub in the shipped program, reached from the rail
// (the welcome screen skipped) and read over the accessibility bus.
TEST_F(ProgramaReal, LeitorDeTelaLeOHubDePersonalizar) {
  if (!BarramentoAcessivel::existe()) GTEST_SKIP() << "sem at-spi2-core ou python3-pyatspi";
  semBoasVindas(raiz.path());
  const QString saida = leitorNoPrograma(raiz.path(), aoLadoDoTeste(VEXORA_LEITOR_PERSONALIZAR), 120000);
  EXPECT_TRUE(saida.contains(QStringLiteral("personalizar: ok"))) << saida.toStdString();
}

// The local AI page's computer and settings tabs in the shipped program,
// reached from the rail and read over the accessibility bus against this
// machine's own figures.
TEST_F(ProgramaReal, LeitorDeTelaLeOComputadorEOsAjustesDaIaLocal) {
  if (!BarramentoAcessivel::existe()) GTEST_SKIP() << "sem at-spi2-core ou python3-pyatspi";
  semBoasVindas(raiz.path());
  const QString saida = leitorNoPrograma(raiz.path(), aoLadoDoTeste(VEXORA_LEITOR_IA_LOCAL), 120000);
  EXPECT_TRUE(saida.contains(QStringLiteral("ia-local: ok"))) << saida.toStdString();
}

// A new person creates an account in the shipped program against the
// account service's stand-in, as a screen reader user with real keys: the
// form's three sentences, then the chat page signed in and the rail's menu
// reading the name, the plan and the usage left; the device is on the
// account's list and the password is nowhere on disk.
TEST_F(ProgramaReal, CriarContaPeloLeitorDeTelaNoServicoLocal) {
  if (!BarramentoAcessivel::existe() || QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty() ||
      QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon")).isEmpty())
    GTEST_SKIP() << "sem at-spi2-core, python3-pyatspi, xdotool ou gnome-keyring";
  ServicoDaConta servico;
  ASSERT_NE(servico.ouvir(), 0);
  BarramentoAcessivel a11y;
  ASSERT_TRUE(a11y.pronto);
  ASSERT_TRUE(a11y.abrirCofre(raiz.filePath(QStringLiteral("cofre"))));
  Programa p(raiz.path(), aoLadoDoTeste(VEXORA_PROGRAMA));
  a11y.ligar(p);
  p.definir(QStringLiteral("VEXORA_SERVICO"), servico.baseUrl());
  p.iniciar();
  ASSERT_TRUE(p.esperar(QStringLiteral("[arranque] raiz desenhada"))) << p.saida.toStdString();
  const QString saida = a11y.rodarScript(aoLadoDoTeste(VEXORA_LEITOR_CONTA),
                                         {QString::number(p.processo().processId()), QStringLiteral("Nova Pessoa")},
                                         120000);
  EXPECT_TRUE(saida.contains(QStringLiteral("conta: ok"))) << saida.toStdString() << p.saida.toStdString();
  ASSERT_TRUE(servico.emails().contains(QStringLiteral("nova@exemplo.test")));
  const QString chave = servico.chaveDe(QStringLiteral("nova@exemplo.test"));
  EXPECT_TRUE(QTest::qWaitFor([&] { return servico.sessoes(chave).size() == 1; }, 10000));
  // Nothing of the password on disk or in the program's output.
  QDirIterator it(raiz.path(), QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    QFile f(it.next());
    if (f.size() > (qint64(8) << 20) || !f.open(QIODevice::ReadOnly)) continue;
    EXPECT_FALSE(f.readAll().contains("segredo-bom-1")) << f.fileName().toStdString();
  }
  EXPECT_FALSE(p.saida.contains(QStringLiteral("segredo-bom-1")));
}

// A new person signs up with Google in the shipped program on the stand-in,
// as a screen reader user: xdg-open hands the service's page to $BROWSER, a
// script that drives Debian's Chromium and presses "Permitir"; the account
// exists with the Google login linked.
TEST_F(ProgramaReal, CadastroComGooglePeloNavegadorDeVerdade) {
  const QString script = QDir(aoLadoDoTeste(VEXORA_NAVEGADOR)).filePath(QStringLiteral("autorizar_social.mjs"));
  if (!BarramentoAcessivel::existe() || QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon")).isEmpty() ||
      QStandardPaths::findExecutable(QStringLiteral("node")).isEmpty() || !QFileInfo::exists(QStringLiteral("/usr/bin/chromium")) ||
      !QFileInfo::exists(QDir(aoLadoDoTeste(VEXORA_NAVEGADOR)).filePath(QStringLiteral("npm/node_modules/puppeteer-core"))))
    GTEST_SKIP() << "sem at-spi2-core, python3-pyatspi, gnome-keyring, node, Chromium ou puppeteer-core";
  ServicoDaConta servico;
  ASSERT_NE(servico.ouvir(), 0);
  const QString navegador = raiz.filePath(QStringLiteral("navegador.sh"));
  {
    QFile f(navegador);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QStringLiteral("#!/bin/sh\nexec node '%1' \"$1\" permitir >> '%2.log' 2>&1\n").arg(script, navegador).toUtf8());
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  // With a display xdg-open asks for the web's default application, without
  // one it takes $BROWSER: both are the script.
  QDir().mkpath(raiz.filePath(QStringLiteral("config")));
  QDir().mkpath(raiz.filePath(QStringLiteral("dados/applications")));
  {
    QFile d(raiz.filePath(QStringLiteral("dados/applications/vexora-navegador-de-teste.desktop")));
    ASSERT_TRUE(d.open(QIODevice::WriteOnly));
    d.write(QStringLiteral("[Desktop Entry]\nType=Application\nName=Navegador de teste\nExec=%1 %u\n"
                           "MimeType=x-scheme-handler/http;x-scheme-handler/https;\n")
                .arg(navegador)
                .toUtf8());
    QFile m(raiz.filePath(QStringLiteral("config/mimeapps.list")));
    ASSERT_TRUE(m.open(QIODevice::WriteOnly));
    m.write("[Default Applications]\nx-scheme-handler/http=vexora-navegador-de-teste.desktop\n"
            "x-scheme-handler/https=vexora-navegador-de-teste.desktop\n");
  }
  BarramentoAcessivel a11y;
  ASSERT_TRUE(a11y.pronto);
  ASSERT_TRUE(a11y.abrirCofre(raiz.filePath(QStringLiteral("cofre"))));
  Programa p(raiz.path(), aoLadoDoTeste(VEXORA_PROGRAMA));
  a11y.ligar(p);
  p.definir(QStringLiteral("VEXORA_SERVICO"), servico.baseUrl());
  p.definir(QStringLiteral("BROWSER"), navegador);
  p.iniciar();
  ASSERT_TRUE(p.esperar(QStringLiteral("[arranque] raiz desenhada"))) << p.saida.toStdString();
  const QString saida = a11y.rodarScript(aoLadoDoTeste(VEXORA_LEITOR_SOCIAL), {}, 120000);
  QFile log(navegador + QStringLiteral(".log"));
  const QByteArray doNavegador = log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
  EXPECT_TRUE(saida.contains(QStringLiteral("social: ok"))) << saida.toStdString() << doNavegador.toStdString()
                                                            << p.saida.toStdString();
  const QString chave = servico.chaveDe(QStringLiteral("ana@gmail.example"));
  ASSERT_FALSE(chave.isEmpty());
  EXPECT_EQ(servico.social().vinculosDe(servico.idDe(chave)).value(QStringLiteral("google")),
            QStringLiteral("ana@gmail.example"));
  EXPECT_TRUE(doNavegador.contains("Pode voltar ao Vexora")) << doNavegador.toStdString();
}

// A person signed in on the stand-in opens "Uso e limites" from the rail's
// account menu and reads its tabs, window chips and gauges as a screen
// reader does.
TEST_F(ProgramaReal, UsoPeloMenuDaContaNoLeitorDeTela) {
  if (!BarramentoAcessivel::existe() || QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty() ||
      QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon")).isEmpty())
    GTEST_SKIP() << "sem at-spi2-core, python3-pyatspi, xdotool ou gnome-keyring";
  ServicoDaConta servico;
  ASSERT_NE(servico.ouvir(), 0);
  BarramentoAcessivel a11y;
  ASSERT_TRUE(a11y.pronto);
  ASSERT_TRUE(a11y.abrirCofre(raiz.filePath(QStringLiteral("cofre"))));
  Programa p(raiz.path(), aoLadoDoTeste(VEXORA_PROGRAMA));
  a11y.ligar(p);
  p.definir(QStringLiteral("VEXORA_SERVICO"), servico.baseUrl());
  p.iniciar();
  ASSERT_TRUE(p.esperar(QStringLiteral("[arranque] raiz desenhada"))) << p.saida.toStdString();
  const QString conta = a11y.rodarScript(aoLadoDoTeste(VEXORA_LEITOR_CONTA),
                                         {QString::number(p.processo().processId()), QStringLiteral("Nova Pessoa")}, 120000);
  ASSERT_TRUE(conta.contains(QStringLiteral("conta: ok"))) << conta.toStdString();
  const QString saida = a11y.rodarScript(aoLadoDoTeste(VEXORA_LEITOR_USO), {}, 90000);
  EXPECT_TRUE(saida.contains(QStringLiteral("uso: ok"))) << saida.toStdString() << p.saida.toStdString();
  EXPECT_FALSE(servico.pedidosDe(QStringLiteral("GET /v1/qb/usage")).isEmpty());
}

// A person signed up on the stand-in, invited by e-mail beforehand, opens
// "Equipe" from the rail (marked), declines the invitation's card, creates
// a team with the keyboard, reads the members tab, copies an invitation
// link and signs out, after which the rail has no "Equipe", as a screen
// reader user; the stand-in holds the team with the
// person as its owner and the link among its pending invitations.
TEST_F(ProgramaReal, EquipePeloTrilhoNoLeitorDeTela) {
  if (!BarramentoAcessivel::existe() || QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty() ||
      QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon")).isEmpty())
    GTEST_SKIP() << "sem at-spi2-core, python3-pyatspi, xdotool ou gnome-keyring";
  ServicoDaConta servico;
  ASSERT_NE(servico.ouvir(), 0);
  // Ana has already invited the person's address to her team.
  const QString ana = servico.idDe(servico.criarConta(QStringLiteral("ana@exemplo.com"), QStringLiteral("senha"), QStringLiteral("Ana")));
  const QString casa = servico.equipe().criarEquipe(ana, QStringLiteral("Casa"));
  ASSERT_EQ(servico.equipe()
                .atender("POST", {casa, QStringLiteral("convites")}, {}, R"({"email": "nova@exemplo.test"})",
                         EquipeFalsa::Pessoa{ana, QStringLiteral("Ana"), QStringLiteral("ana@exemplo.com")})
                .status,
            200);
  BarramentoAcessivel a11y;
  ASSERT_TRUE(a11y.pronto);
  ASSERT_TRUE(a11y.abrirCofre(raiz.filePath(QStringLiteral("cofre"))));
  Programa p(raiz.path(), aoLadoDoTeste(VEXORA_PROGRAMA));
  a11y.ligar(p);
  p.definir(QStringLiteral("VEXORA_SERVICO"), servico.baseUrl());
  p.iniciar();
  ASSERT_TRUE(p.esperar(QStringLiteral("[arranque] raiz desenhada"))) << p.saida.toStdString();
  const QString pid = QString::number(p.processo().processId());
  const QString conta = a11y.rodarScript(aoLadoDoTeste(VEXORA_LEITOR_CONTA), {pid, QStringLiteral("Nova Pessoa")}, 120000);
  ASSERT_TRUE(conta.contains(QStringLiteral("conta: ok"))) << conta.toStdString();
  const QString saida =
      a11y.rodarScript(aoLadoDoTeste(VEXORA_LEITOR_EQUIPE),
                       {pid, QStringLiteral("Nova Pessoa"), QStringLiteral("Time Azul"), QStringLiteral("Casa"), QStringLiteral("Ana")},
                       120000);
  EXPECT_TRUE(saida.contains(QStringLiteral("equipe: ok"))) << saida.toStdString() << p.saida.toStdString();
  const QString id = servico.idDe(servico.chaveDe(QStringLiteral("nova@exemplo.test")));
  const QStringList times = servico.equipe().equipesDe(id);
  ASSERT_EQ(times.size(), 1);
  EXPECT_EQ(servico.equipe().papelDe(times[0], id), QStringLiteral("dono"));
  const QJsonArray convites = servico.equipe().convitesPendentes(times[0]);
  ASSERT_EQ(convites.size(), 1);
  EXPECT_EQ(convites[0].toObject().value(QStringLiteral("tipo")).toString(), QStringLiteral("link"));
  // The declined invitation is gone, and the person is not in Ana's team.
  EXPECT_TRUE(servico.equipe().convitesPendentes(casa).isEmpty());
  EXPECT_TRUE(servico.equipe().papelDe(casa, id).isEmpty());
}

// The library in the shipped program, over a database holding a picture
// and a document, as a screen reader reaches it from the settings and reads
// its chips, rows and viewer buttons over the accessibility bus.
TEST_F(ProgramaReal, LeitorDeTelaPercorreABiblioteca) {
  if (!BarramentoAcessivel::existe()) GTEST_SKIP() << "sem at-spi2-core ou python3-pyatspi";
  const QString biblioteca = raiz.filePath(QStringLiteral("home/.vexora/biblioteca"));
  QDir().mkpath(biblioteca + QStringLiteral("/imagens"));
  QDir().mkpath(biblioteca + QStringLiteral("/documentos"));
  QImage foto(64, 48, QImage::Format_RGB32);
  foto.fill(QColor(0x3b, 0x7d, 0xd8));
  ASSERT_TRUE(foto.save(biblioteca + QStringLiteral("/imagens/foto.png")));
  QFile pdf(biblioteca + QStringLiteral("/documentos/relatorio.pdf"));
  ASSERT_TRUE(pdf.open(QIODevice::WriteOnly));
  pdf.write("%PDF-1.4\n%%EOF\n");
  pdf.close();
  {
    Db db(raiz.filePath(QStringLiteral("dados/Vexora/VexoraZade")));
    Conversation c;
    c.id = QStringLiteral("fotos");
    c.title = QStringLiteral("Conversa das fotos");
    c.createdAt = c.updatedAt = QDateTime::currentMSecsSinceEpoch();
    rodar(db.upsertConversation(c));
    Message m;
    m.id = QStringLiteral("fotos-1");
    m.conversationId = c.id;
    m.role = QStringLiteral("user");
    ContentPart imagem;
    imagem.type = QStringLiteral("image");
    imagem.path = biblioteca + QStringLiteral("/imagens/foto.png");
    imagem.mime = QStringLiteral("image/png");
    ContentPart doc;
    doc.type = QStringLiteral("doc");
    doc.path = biblioteca + QStringLiteral("/documentos/relatorio.pdf");
    doc.mime = QStringLiteral("application/pdf");
    doc.nome = QStringLiteral("relatorio.pdf");
    m.parts = {ContentPart::text(QStringLiteral("Olhe estes")), imagem, doc};
    m.createdAt = m.updatedAt = c.createdAt;
    rodar(db.upsertMessage(m));
    rodar(db.fechar());
  }
  const QString saida = leitorNoPrograma(raiz.path(), aoLadoDoTeste(VEXORA_LEITOR_BIBLIOTECA), 120000);
  EXPECT_TRUE(saida.contains(QStringLiteral("biblioteca: ok"))) << saida.toStdString();
}

// The provider screens of the shipped program with the real vendor tools,
// read and pressed by a screen reader: Codex's official account signed in
// through the recorded browser and out again, Gemini CLI installed by the
// real npm from the registry stand-in into the test's prefix, and a key
// provider's form at 860 × 700.
TEST_F(ProgramaReal, LeitorDeTelaNosProvedoresComOsClientesDeVerdade) {
  const QString clis = QDir(aoLadoDoTeste(VEXORA_CLIS)).filePath(QStringLiteral("node_modules/.bin"));
  if (!BarramentoAcessivel::existe() || QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
    GTEST_SKIP() << "sem at-spi2-core, python3-pyatspi ou xdotool";
  if (!QFileInfo(clis + QStringLiteral("/codex")).isExecutable() || QStandardPaths::findExecutable(QStringLiteral("npm")).isEmpty())
    GTEST_SKIP() << "sem o Codex de tools/clis/npm ou sem npm (scripts/setup)";
  // Only Codex on the search path, and a browser that writes the address down.
  const QString bin = raiz.filePath(QStringLiteral("bin"));
  const QString navegador = raiz.filePath(QStringLiteral("navegador.txt"));
  QDir().mkpath(bin);
  ASSERT_TRUE(QFile::link(clis + QStringLiteral("/codex"), bin + QStringLiteral("/codex")));
  {
    QFile x(bin + QStringLiteral("/xdg-open"));
    ASSERT_TRUE(x.open(QIODevice::WriteOnly));
    x.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$1\" >> '%1'\n").arg(navegador).toUtf8());
    x.close();
    x.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  // Codex's sign-in with a key needs a provider that asks for it; nothing
  // listens at its address.
  QDir().mkpath(raiz.filePath(QStringLiteral("home/.codex")));
  {
    QFile cfg(raiz.filePath(QStringLiteral("home/.codex/config.toml")));
    ASSERT_TRUE(cfg.open(QIODevice::WriteOnly));
    cfg.write("model_provider = \"falso\"\n\n[model_providers.falso]\nname = \"Falso\"\n"
              "base_url = \"http://127.0.0.1:1/v1\"\nwire_api = \"responses\"\nrequires_openai_auth = true\n");
  }
  RegistroNpmFalso registro;
  ASSERT_NE(registro.ouvir(), 0);
  registro.publicar(QStringLiteral("@google/gemini-cli"), QStringLiteral("1.0.0"),
                    pacoteNpmDeUmComando(raiz.filePath(QStringLiteral("pacote-gemini")), QStringLiteral("@google/gemini-cli"),
                                      QStringLiteral("gemini"), QStringLiteral("1.0.0")),
                    {{QStringLiteral("gemini"), QStringLiteral("cli.js")}});
  const QString prefixo = raiz.filePath(QStringLiteral("npm-global"));

  // Each run on its own profile folders, the welcome screen first.
  auto rodada = [&](const QString &pasta, QStringList args) -> QString {
    for (const char *d : {"home/.codex", "dados", "config", "run", "tmp"}) QDir(pasta).mkpath(QString::fromLatin1(d));
    QFile::setPermissions(pasta + QStringLiteral("/run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile::copy(raiz.filePath(QStringLiteral("home/.codex/config.toml")), pasta + QStringLiteral("/home/.codex/config.toml"));
    BarramentoAcessivel a11y;
    if (!a11y.pronto) return QStringLiteral("(sem barramento de acessibilidade)");
    Programa p(pasta, aoLadoDoTeste(VEXORA_PROGRAMA));
    a11y.ligar(p);
    QProcessEnvironment e = p.processo().processEnvironment();
    e.insert(QStringLiteral("PATH"), prefixo + QStringLiteral("/bin:") + bin + QStringLiteral(":/usr/local/bin:/usr/bin:/bin"));
    npmNaPastaDoTeste(e, registro.baseUrl(), prefixo, raiz.filePath(QStringLiteral("npm-cache")));
    p.processo().setProcessEnvironment(e);
    p.iniciar();
    if (!p.esperar(QStringLiteral("[arranque] raiz desenhada"))) return QStringLiteral("(programa não desenhou)\n") + p.saida;
    a11y.env.insert(QStringLiteral("HOME"), pasta + QStringLiteral("/home"));
    a11y.env.insert(QStringLiteral("PATH"), e.value(QStringLiteral("PATH")));
    args << QString::number(p.processo().processId());
    return a11y.rodarScript(aoLadoDoTeste(VEXORA_LEITOR_PROVEDORES), args, 240000) + p.saida;
  };
  const QString codex = rodada(raiz.filePath(QStringLiteral("codex")), {QStringLiteral("codex"), bin, navegador});
  EXPECT_TRUE(codex.contains(QStringLiteral("provedores: ok"))) << codex.toStdString();
  const QString gemini = rodada(raiz.filePath(QStringLiteral("gemini")), {QStringLiteral("gemini")});
  EXPECT_TRUE(gemini.contains(QStringLiteral("provedores: ok"))) << gemini.toStdString();
  EXPECT_TRUE(QFileInfo(prefixo + QStringLiteral("/bin/gemini")).isExecutable());
  EXPECT_EQ(registro.downloads, 1);
}

namespace {

modelos::Json pedacoDeTexto(const QString &texto) {
  return modelos::pedacoDoChat({{"content", texto.toStdString()}}, nullptr, "modelo-longo");
}

// A streamed answer in these pieces, one every `ms`; left open at the end
// when `aberta` (the person stops it).
modelos::Roteiro respostaEmPedacos(const QStringList &pedacos, int ms, bool aberta) {
  QList<modelos::Json> eventos;
  for (const QString &p : pedacos) eventos << pedacoDeTexto(p);
  modelos::Roteiro r = modelos::Roteiro::eventos(eventos, !aberta);
  r.comAtraso(ms);
  r.pendurar = aberta;
  return r;
}

// The last user message of a streamed chat request, as plain text.
QString ultimaFala(const modelos::PedidoGravado &p) {
  const modelos::Json corpo = p.json();
  if (!corpo.is_object() || corpo.value("stream", false) != true || !corpo.contains("messages")) return {};
  for (auto it = corpo["messages"].rbegin(); it != corpo["messages"].rend(); ++it)
    if (it->value("role", "") == "user") return QString::fromStdString(it->value("content", modelos::Json()).dump());
  return {};
}

} // namespace

// A person at the shipped program with a fresh profile, on its own display,
// session bus and accessibility bus: from the welcome screen to a custom
// OpenAI-compatible provider (address and key), its model chosen, a message
// sent, the long answer stopped, the message edited and sent again. Once with
// the keyboard alone (real X key events), once with the pointer at the places
// the accessibility tree reports, reading a streamed table from the screen.
class PessoaNoPrograma : public ProgramaReal, public ::testing::WithParamInterface<const char *> {};

TEST_P(PessoaNoPrograma, DaAberturaAoReenvioPeloBarramentoDeAcessibilidade) {
  if (!BarramentoAcessivel::existe() || QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty() ||
      QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon")).isEmpty())
    GTEST_SKIP() << "sem at-spi2-core, python3-pyatspi, xdotool ou gnome-keyring";
  const QString modo = QString::fromLatin1(GetParam());
  modelos::ServidorDeModelos modelo;
  ASSERT_TRUE(modelo.iniciar());
  modelo.definirModelos(modelos::Json::array({modelos::Json{{"id", "modelo-rapido"}}, modelos::Json{{"id", "modelo-longo"}}}));
  // Titles and other requests that do not stream.
  modelo.definirPadrao(QStringLiteral("chat"), respostaEmPedacos({QStringLiteral("Conversa de teste")}, 0, false));
  QStringList falas;
  QList<QByteArray> modelosPedidos, chaves;
  QObject::connect(&modelo, &modelos::ServidorDeModelos::pedidoRecebido, &modelo, [&](const modelos::PedidoGravado &p) {
    const QString fala = ultimaFala(p);
    if (fala.isEmpty()) return;
    // "Testar" certifies the default model: its probe (which this model
    // does not follow, so it stops there) is not the person's.
    if (p.corpo.contains("\"vexora_sonda_code\"")) return;
    falas << fala;
    modelosPedidos << QByteArray::fromStdString(p.json().value("model", ""));
    chaves << p.cabecalho("Authorization");
    QStringList longa;
    for (int i = 0; i < 200; ++i) longa << QStringLiteral("Era uma vez um trem, vagão %1. ").arg(i + 1);
    if (fala.contains(QStringLiteral("história longa")))
      modelo.enfileirar(respostaEmPedacos(longa, 150, true));
    else if (fala.contains(QStringLiteral("história curta")))
      modelo.enfileirar(respostaEmPedacos({QStringLiteral("Era uma vez um trem. "), QStringLiteral("Fim da história curta.")}, 50, false));
    else if (fala.contains(QStringLiteral("tabela dos planetas")))
      modelo.enfileirar(respostaEmPedacos({QStringLiteral("Aqui está:\n\n"), QStringLiteral("| Planeta | Luas |\n"),
                                           QStringLiteral("|---|---|\n"), QStringLiteral("| Terra | 1 |\n"),
                                           QStringLiteral("| Marte | 2 |\n"), QStringLiteral("| Júpiter | 95 |\n")},
                                          200, true));
    else if (fala.contains(QStringLiteral("só a Terra")))
      modelo.enfileirar(respostaEmPedacos({QStringLiteral("A Terra "), QStringLiteral("tem uma lua.")}, 50, false));
  });

  BarramentoAcessivel a11y;
  ASSERT_TRUE(a11y.pronto);
  ASSERT_TRUE(a11y.abrirCofre(raiz.filePath(QStringLiteral("cofre"))));
  Programa p(raiz.path(), aoLadoDoTeste(VEXORA_PROGRAMA));
  a11y.ligar(p);
  p.iniciar();
  ASSERT_TRUE(p.esperar(QStringLiteral("[arranque] raiz desenhada"))) << p.saida.toStdString();

  // A whole session of a person: on a loaded two-core machine it passes a minute.
  const QString saida = a11y.rodarScript(aoLadoDoTeste(VEXORA_PESSOA),
                                         {modo, modelo.urlV1(), QString::number(p.processo().processId())}, 180000);
  if (!saida.contains(QStringLiteral("pessoa: ok"))) {
    // Where the person stopped, for whoever reads the failure.
    QProcess captura;
    captura.setProcessEnvironment(a11y.env);
    captura.start(aoLadoDoTeste(VEXORA_CAPTURA), {aoLadoDoTeste(VEXORA_PASTA_DE_BUILD) + QStringLiteral("/pessoa_") + modo + QStringLiteral(".png")});
    captura.waitForFinished(20000);
    // The reason first: the whole output that follows may be cut short.
    const qsizetype onde = saida.indexOf(QStringLiteral("pessoa: FALHOU"));
    ADD_FAILURE() << (onde >= 0 ? saida.mid(onde, saida.indexOf(u'\n', onde) - onde).toStdString() : std::string("sem motivo dito"))
                  << "; programa " << (p.processo().state() == QProcess::Running ? "vivo" : "encerrado")
                  << (p.processo().exitStatus() == QProcess::CrashExit ? " por queda" : "") << " código " << p.processo().exitCode();
  }
  ASSERT_TRUE(saida.contains(QStringLiteral("pessoa: ok"))) << saida.toStdString() << p.saida.toStdString();

  // What reached the server: the typed texts exactly, accents included, on
  // the chosen model with the typed key; the stopped answer was let go.
  const bool teclado = modo == u"teclado";
  // (Then the title and memory requests, on the same model.)
  ASSERT_GE(falas.size(), 2) << falas.join(u'|').toStdString();
  EXPECT_EQ(falas[0], teclado ? QStringLiteral("\"Conte uma história longa\"") : QStringLiteral("\"Mostre a tabela dos planetas\""));
  EXPECT_EQ(falas[1], teclado ? QStringLiteral("\"Conte uma história curta\"") : QStringLiteral("\"Mostre só a Terra\""));
  for (const QByteArray &m : modelosPedidos) EXPECT_EQ(m, "modelo-longo");
  for (const QByteArray &c : chaves) EXPECT_EQ(c, "Bearer sk-teste-123");
  EXPECT_GE(modelo.desistencias(), 1);
}

INSTANTIATE_TEST_SUITE_P(, PessoaNoPrograma, ::testing::Values("teclado", "mouse"),
                         [](const auto &info) { return std::string(info.param); });

namespace {

// One tool call of a streamed answer, the whole answer.
modelos::Roteiro chamadaDeFerramenta(int n, const char *nome, const modelos::Json &argumentos) {
  const modelos::Json c{{"index", 0}, {"id", "call_" + std::to_string(n)}, {"type", "function"},
                        {"function", modelos::Json{{"name", nome}, {"arguments", argumentos.dump()}}}};
  return modelos::Roteiro::eventos({modelos::pedacoDoChat(modelos::Json{{"role", "assistant"}, {"content", ""}}),
                                    modelos::pedacoDoChat(modelos::Json{{"tool_calls", modelos::Json::array({c})}}),
                                    modelos::pedacoDoChat(modelos::Json::object(), "tool_calls")});
}

// Every file under the folder, hidden ones and the repository's own
// included, by path.
std::map<QString, QByteArray> arvore(const QString &pasta) {
  std::map<QString, QByteArray> r;
  QDirIterator it(pasta, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    QFile f(it.next());
    r[QDir(pasta).relativeFilePath(f.fileName())] = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(ilegível)");
  }
  return r;
}

QString texto(const modelos::Json &conteudo) {
  return QString::fromStdString(conteudo.is_string() ? conteudo.get<std::string>() : conteudo.dump());
}

} // namespace

// A person who comes to code, with a fresh profile (only the local terminal
// set to ask), on its own display, session bus and accessibility bus: a
// custom provider from the picker, "Vou codar" and a repository chosen from
// inside it, a request the model answers by reading a file, writing one,
// editing the committed one and running two commands, each question of a
// gate answered once; the cards, the review, and the turn undone, the
// folder and its repository as they were, and still undone after a restart.
// Once with the keyboard alone, once with the pointer and the wheel.
class PessoaCodando : public ProgramaReal, public ::testing::WithParamInterface<const char *> {};

TEST_P(PessoaCodando, DoProvedorAoDesfazerPeloBarramentoDeAcessibilidade) {
  if (!BarramentoAcessivel::existe() || QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty() ||
      QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon")).isEmpty())
    GTEST_SKIP() << "sem at-spi2-core, python3-pyatspi, xdotool ou gnome-keyring";
  const QString modo = QString::fromLatin1(GetParam());
  const QString projeto = raiz.filePath(QStringLiteral("home/obra"));
  QDir().mkpath(projeto);
  {
    QFile f(projeto + QStringLiteral("/README.md"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("# obra\n\nUm projeto pequeno.\n");
  }
  ASSERT_TRUE(repositorioComUmCommit(projeto));
  {
    // The index as git leaves it once it has looked at the tree.
    QProcess git;
    git.setWorkingDirectory(projeto);
    git.start(QStringLiteral("git"), {QStringLiteral("status"), QStringLiteral("--short")});
    ASSERT_TRUE(git.waitForFinished(20000));
  }
  const std::map<QString, QByteArray> antes = arvore(projeto);
  {
    Store store(raiz.filePath(QStringLiteral("dados/Vexora/VexoraZade")), std::make_shared<CofreEmMemoria>());
    rodar(store.init());
    rodar(store.setPermissoes(QStringLiteral(R"({"portas":{"terminal_local":"perguntar"}})")));
    rodar(store.gravado());
  }

  modelos::ServidorDeModelos modelo;
  ASSERT_TRUE(modelo.iniciar());
  modelo.definirModelos(modelos::Json::array({modelos::Json{{"id", "m1"}}}));
  // Titles, summaries and whatever else does not belong to the turn.
  modelo.definirPadrao(QStringLiteral("chat"), respostaEmPedacos({QStringLiteral("Conversa de código")}, 0, false));
  // The turn's steps, one answer each, chosen by how many tool results the
  // request carries; what the model was told after each.
  QStringList resultados;
  int passos = 0;
  QObject::connect(&modelo, &modelos::ServidorDeModelos::pedidoRecebido, &modelo, [&](const modelos::PedidoGravado &p) {
    const modelos::Json corpo = p.json();
    // The turn's own requests, and the ones that take it up again.
    if (!corpo.is_object() || !corpo.contains("tools") || !QString::fromStdString(corpo.dump()).contains(QStringLiteral("Anote o projeto")))
      return;
    QStringList ditos;
    for (const auto &m : corpo["messages"])
      if (m.value("role", "") == "tool") ditos << texto(m.value("content", modelos::Json()));
    // A turn the program takes up again after the answer is told it is done.
    if (passos++ < 6) resultados = ditos;
    switch (passos > 6 ? 5 : ditos.size()) {
    case 0: modelo.enfileirar(chamadaDeFerramenta(0, "ler_arquivo", {{"caminho", "README.md"}})); break;
    case 1: modelo.enfileirar(chamadaDeFerramenta(1, "escrever_arquivo", {{"caminho", "NOTAS.md"}, {"conteudo", "Notas da obra.\n"}})); break;
    case 2:
      modelo.enfileirar(chamadaDeFerramenta(2, "editar_arquivo",
                                            {{"caminho", "README.md"}, {"trecho_antigo", "Um projeto pequeno."},
                                             {"trecho_novo", "Um projeto pequeno, anotado."}}));
      break;
    // A command that fails, then one that does: the turn recovered.
    case 3: modelo.enfileirar(chamadaDeFerramenta(3, "rodar_comando", {{"comando", "false"}})); break;
    case 4: modelo.enfileirar(chamadaDeFerramenta(4, "rodar_comando", {{"comando", "git status --short"}})); break;
    default: modelo.enfileirar(respostaEmPedacos({QStringLiteral("Pronto, "), QStringLiteral("terminei.")}, 20, false));
    }
  });

  BarramentoAcessivel a11y;
  ASSERT_TRUE(a11y.pronto);
  ASSERT_TRUE(a11y.abrirCofre(raiz.filePath(QStringLiteral("cofre"))));
  // The walk, then the program's end; the person's output.
  const auto sessao = [&](const QStringList &args) {
    Programa p(raiz.path(), aoLadoDoTeste(VEXORA_PROGRAMA));
    a11y.ligar(p);
    p.iniciar();
    EXPECT_TRUE(p.esperar(QStringLiteral("[arranque] raiz desenhada"), 60000)) << p.saida.toStdString();
    const QString saida = a11y.rodarScript(aoLadoDoTeste(VEXORA_PESSOA_CODAR),
                                           args + QStringList{QString::number(p.processo().processId())}, 280000);
    if (!saida.contains(QStringLiteral("pessoa: ok"))) {
      QProcess captura;
      captura.setProcessEnvironment(a11y.env);
      captura.start(aoLadoDoTeste(VEXORA_CAPTURA), {aoLadoDoTeste(VEXORA_PASTA_DE_BUILD) + QStringLiteral("/pessoa_codar_") +
                                                   modo + QString::number(args.size()) + QStringLiteral(".png")});
      captura.waitForFinished(20000);
      ADD_FAILURE() << saida.toStdString() << "\n--- programa:\n" << p.saida.right(4000).toStdString();
    }
    p.processo().terminate();
    EXPECT_TRUE(p.processo().waitForFinished(30000));
    return saida;
  };
  // Each expectation the person found unmet without being stopped by it.
  const auto faltas = [](const QString &saida) {
    for (const QString &l : saida.split(u'\n'))
      if (l.startsWith(QStringLiteral("pessoa: falta: "))) ADD_FAILURE() << l.toStdString();
  };
  const QString primeira = sessao({modo, modelo.urlV1(), projeto});
  faltas(primeira);
  if (!primeira.contains(QStringLiteral("pessoa: ok"))) return;

  // The folder and its repository byte for byte as before the turn.
  const std::map<QString, QByteArray> depois = arvore(projeto);
  QStringList diferentes;
  for (const auto &[caminho, bytes] : antes)
    if (!depois.count(caminho) || depois.at(caminho) != bytes) diferentes << caminho;
  // Before each command the tree is kept under a reference of its own, a
  // safety net that stays; the person's branch, index and files do not move.
  static const QRegularExpression rede(QStringLiteral("^\\.git/(objects/[0-9a-f]{2}/|refs/vexora/checkpoints/)"));
  for (const auto &[caminho, bytes] : depois)
    if (!antes.count(caminho) && !rede.match(caminho).hasMatch()) diferentes << caminho + QStringLiteral(" (novo)");
  EXPECT_TRUE(diferentes.isEmpty()) << diferentes.join(u' ').toStdString();
  // The command's output reached the model as it was printed, its leading
  // blank included.
  ASSERT_EQ(resultados.size(), 5) << resultados.join(u'|').toStdString();
  EXPECT_TRUE(resultados[4].contains(QRegularExpression(QStringLiteral("(^|\\n) M README\\.md")))) << resultados[4].toStdString();

  const QString reaberta = sessao({QStringLiteral("reaberta"), modo});
  faltas(reaberta);
}

INSTANTIATE_TEST_SUITE_P(, PessoaCodando, ::testing::Values("teclado", "mouse"),
                         [](const auto &info) { return std::string(info.param); });

TEST(InstanciaUnicaTeste, EncaminhaSoOPrimeiroLinkEscritoComoOEsquemaPede) {
  EXPECT_EQ(InstanciaUnica::linkParaEncaminhar({QStringLiteral("--x"), QStringLiteral("vexora://a"),
                                                QStringLiteral("vexora://b")}),
            QStringLiteral("vexora://a"));
  EXPECT_FALSE(InstanciaUnica::linkParaEncaminhar({QStringLiteral("VEXORA://conversa/x")}));
  EXPECT_TRUE(InstanciaUnica::ehProcessoFlutuante({QStringLiteral("--janela-flutuante")}));
  EXPECT_TRUE(InstanciaUnica::ehProcessoFlutuante({QStringLiteral("--vexora-floating-chat=c")}));
  EXPECT_FALSE(InstanciaUnica::ehProcessoFlutuante({QStringLiteral("--vexora-floating-cha")}));
}

TEST(RaizDaAplicacao, SoReconstroiQuandoAAparenciaMuda) {
  ControleDaTela c(false);
  QSignalSpy mudou(&c, &ControleDaTela::aparenciaMudou);
  c.definirAparencia(QStringLiteral("sistema"), 1.0, false);  // same as at start
  EXPECT_EQ(mudou.count(), 0);
  c.definirAparencia(QStringLiteral("escuro"), 1.0, false);
  c.definirAparencia(QStringLiteral("escuro"), 1.2, false);
  c.definirAparencia(QStringLiteral("escuro"), 1.2, true);
  c.definirAparencia(QStringLiteral("escuro"), 1.2, true);
  EXPECT_EQ(mudou.count(), 3);
}

// The system asks the program to end while an answer streams: the program
// shuts down in its own order, and the partial answer is stored, not left
// "streaming".
TEST_F(ProgramaReal, SigtermDuranteUmaRespostaGuardaOQueChegou) {
  modelos::ServidorDeModelos modelo;
  ASSERT_TRUE(modelo.iniciar());
  const auto pedaco = [](const char *texto) { return modelos::pedacoDoChat({{"content", texto}}); };
  modelos::Roteiro preso = modelos::Roteiro::eventos({pedaco("Era uma vez "), pedaco("um trem")}, false);
  preso.pendurar = true;
  modelo.definirPadrao(QStringLiteral("chat"), preso);

  Programa p(raiz.path(), aoLadoDoTeste(VEXORA_PILOTO));
  p.definir(QStringLiteral("VEXORA_PILOTO_MODELO"), modelo.urlV1());
  p.iniciar();
  ASSERT_TRUE(p.esperar(QStringLiteral("[piloto] enviado 0 "))) << p.saida.toStdString();
  ASSERT_TRUE(QTest::qWaitFor([&] { return modelo.pedidos().size() == 1; }, 20000));
  QTest::qWait(300);  // the two deltas reach the answer

  ::kill(pid_t(p.processo().processId()), SIGTERM);
  ASSERT_TRUE(QTest::qWaitFor([&] { return p.processo().state() == QProcess::NotRunning; }, 30000))
      << p.saida.toStdString();
  EXPECT_EQ(p.processo().exitStatus(), QProcess::NormalExit) << p.saida.toStdString();
  EXPECT_TRUE(p.saida.contains(QStringLiteral("o sistema pediu o encerramento"))) << p.saida.toStdString();

  const QString banco = raiz.filePath(QStringLiteral("dados/Vexora/VexoraZade/velorin_qb.db"));
  SQLite::Database db(banco.toStdString(), SQLite::OPEN_READONLY);
  SQLite::Statement q(db, "SELECT status, content_json FROM messages WHERE role = 'assistant'");
  ASSERT_TRUE(q.executeStep());
  EXPECT_EQ(q.getColumn(0).getString(), "cancelled");
  EXPECT_NE(q.getColumn(1).getString().find("Era uma vez um trem"), std::string::npos) << q.getColumn(1).getString();
  EXPECT_FALSE(q.executeStep());
  SQLite::Statement vivas(db, "SELECT count(*) FROM messages WHERE status = 'streaming'");
  ASSERT_TRUE(vivas.executeStep());
  EXPECT_EQ(vivas.getColumn(0).getInt(), 0);
}

// The program is killed in the middle of an answer. At the next start the
// answer shows interrupted with the text that had arrived, and the next turn
// sends it to the model as part of the conversation.
TEST_F(ProgramaReal, MortoNoMeioDaRespostaVoltaInterrompidaEVaiNoContexto) {
  modelos::ServidorDeModelos modelo;
  ASSERT_TRUE(modelo.iniciar());
  const auto pedaco = [](const char *texto) { return modelos::pedacoDoChat({{"content", texto}}); };
  modelos::Roteiro preso = modelos::Roteiro::eventos({pedaco("Era uma vez "), pedaco("um trem")}, false);
  preso.pendurar = true;
  modelo.enfileirar(preso);
  const QString banco = raiz.filePath(QStringLiteral("dados/Vexora/VexoraZade/velorin_qb.db"));
  auto linhaDaResposta = [&banco]() -> std::pair<std::string, std::string> {
    SQLite::Database db(banco.toStdString(), SQLite::OPEN_READONLY);
    SQLite::Statement q(db, "SELECT status, content_json FROM messages WHERE role = 'assistant' "
                            "ORDER BY created_at ASC LIMIT 1");
    if (!q.executeStep()) return {};
    return {q.getColumn(0).getString(), q.getColumn(1).getString()};
  };

  QString id;
  {
    Programa p(raiz.path(), aoLadoDoTeste(VEXORA_PILOTO));
    p.definir(QStringLiteral("VEXORA_PILOTO_MODELO"), modelo.urlV1());
    p.iniciar();
    id = p.esperarPalavra(QStringLiteral("[piloto] enviado 0 "));
    ASSERT_FALSE(id.isEmpty()) << p.saida.toStdString();
    // The text that arrived is on disk while the answer still streams.
    ASSERT_TRUE(QTest::qWaitFor([&] { return linhaDaResposta().second.find("um trem") != std::string::npos; }, 20000))
        << p.saida.toStdString();
    ::kill(pid_t(p.processo().processId()), SIGKILL);
    ASSERT_TRUE(p.processo().waitForFinished(10000));
  }
  EXPECT_EQ(linhaDaResposta().first, "streaming");

  modelo.enfileirar(modelos::Roteiro::eventos({pedaco("E chegou à estação.")}));
  Programa p(raiz.path(), aoLadoDoTeste(VEXORA_PILOTO));
  p.definir(QStringLiteral("VEXORA_PILOTO_MODELO"), modelo.urlV1());
  p.definir(QStringLiteral("VEXORA_PILOTO_CONTINUAR"), id);
  p.iniciar();
  ASSERT_TRUE(p.esperar(QStringLiteral("[piloto] continuado 0 "))) << p.saida.toStdString();
  const auto [status, texto] = linhaDaResposta();
  EXPECT_EQ(status, "blocked");
  EXPECT_NE(texto.find("Era uma vez um trem"), std::string::npos) << texto;
  {
    SQLite::Database db(banco.toStdString(), SQLite::OPEN_READONLY);
    SQLite::Statement q(db, "SELECT error FROM messages WHERE role = 'assistant' ORDER BY created_at ASC LIMIT 1");
    ASSERT_TRUE(q.executeStep());
    EXPECT_EQ(q.getColumn(0).getString().rfind("execucao_interrompida", 0), 0u);
  }
  ASSERT_TRUE(QTest::qWaitFor([&] { return modelo.pedidos().size() >= 2; }, 20000)) << p.saida.toStdString();
  const modelos::Json corpo = modelo.pedidos()[1].json();
  bool foi = false;
  for (const auto &m : corpo["messages"])
    if (m["role"] == "assistant" && m["content"].is_string() &&
        m["content"].get<std::string>().find("Era uma vez um trem") != std::string::npos)
      foi = true;
  EXPECT_TRUE(foi) << corpo.dump();
}

// Killed while a command of a code turn runs: the next start finds the
// answer interrupted and the command's journal entry uncertain; resuming
// answers the same call from the journal and never runs it again.
TEST_F(ProgramaReal, MortoNoMeioDeUmComandoRetomaSemRepetirOEfeito) {
  modelos::ServidorDeModelos modelo;
  ASSERT_TRUE(modelo.iniciar());
  modelo.definirPadrao(QStringLiteral("chat"), modelos::ServidorDeModelos::fixture(QStringLiteral("texto_simples")));
  const QString projeto = raiz.filePath(QStringLiteral("projeto"));
  QDir().mkpath(projeto);
  {
    QFile f(projeto + QStringLiteral("/README.md"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("# obra\n");
  }
  const QString marcas = raiz.filePath(QStringLiteral("marcas.txt"));
  const std::string comando = "echo feito >> '" + marcas.toStdString() + "'; sleep 20";
  const auto chamada = [&] {
    const modelos::Json c{{"index", 0}, {"id", "call_0"}, {"type", "function"},
                 {"function", modelos::Json{{"name", "rodar_comando"}, {"arguments", modelos::Json{{"comando", comando}}.dump()}}}};
    return modelos::Roteiro::eventos({modelos::pedacoDoChat(modelos::Json{{"role", "assistant"}, {"content", ""}}),
                                      modelos::pedacoDoChat(modelos::Json{{"tool_calls", modelos::Json::array({c})}}),
                                      modelos::pedacoDoChat(modelos::Json::object(), "tool_calls")});
  };
  const auto linhasDasMarcas = [&] {
    QFile f(marcas);
    return f.open(QIODevice::ReadOnly) ? f.readAll().count('\n') : 0;
  };
  const QString banco = raiz.filePath(QStringLiteral("dados/Vexora/VexoraZade/velorin_qb.db"));
  const auto resposta = [&banco]() -> std::string {
    SQLite::Database db(banco.toStdString(), SQLite::OPEN_READONLY);
    SQLite::Statement q(db, "SELECT * FROM messages WHERE role = 'assistant' ORDER BY created_at ASC LIMIT 1");
    std::string r;
    if (q.executeStep())
      for (int i = 0; i < q.getColumnCount(); ++i) r += q.getColumn(i).getString() + '\n';
    return r;
  };
  const auto ambiente = [&](Programa &p) {
    QProcessEnvironment env = p.processo().processEnvironment();
    env.insert(QStringLiteral("VEXORA_PILOTO_MODELO"), modelo.urlV1());
    env.insert(QStringLiteral("VEXORA_PILOTO_PROJETO"), projeto);
    env.insert(QStringLiteral("VEXORA_PILOTO_PEDIDO"), QStringLiteral("rode o script de marcação"));
    return env;
  };

  modelo.enfileirar(chamada());
  QString id;
  {
    Programa p(raiz.path(), aoLadoDoTeste(VEXORA_PILOTO));
    p.processo().setProcessEnvironment(ambiente(p));
    p.iniciar();
    id = p.esperarPalavra(QStringLiteral("[piloto] enviado 0 "));
    ASSERT_FALSE(id.isEmpty()) << p.saida.toStdString();
    // The command ran once and its entry is on disk, opened and not closed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return linhasDasMarcas() == 1 && resposta().find("\"iniciada\"") != std::string::npos; },
                                30000))
        << p.saida.toStdString() << resposta();
    ::kill(pid_t(p.processo().processId()), SIGKILL);
    ASSERT_TRUE(p.processo().waitForFinished(10000));
  }

  modelo.limpar();
  modelo.enfileirar(chamada());
  modelo.enfileirar(modelos::Roteiro::eventos({modelos::pedacoDoChat(modelos::Json{{"role", "assistant"}, {"content", "Pronto."}}),
                                              modelos::pedacoDoChat(modelos::Json::object(), "stop")}));
  Programa p(raiz.path(), aoLadoDoTeste(VEXORA_PILOTO));
  QProcessEnvironment env = ambiente(p);
  env.insert(QStringLiteral("VEXORA_PILOTO_RETOMAR"), id);
  p.processo().setProcessEnvironment(env);
  p.iniciar();
  ASSERT_TRUE(p.esperar(QStringLiteral("[piloto] encontrada blocked execucao_interrompida"))) << p.saida.toStdString();
  const std::string interrompida = resposta();
  EXPECT_NE(interrompida.find("\"incerta\""), std::string::npos) << interrompida;
  ASSERT_TRUE(p.esperar(QStringLiteral("[piloto] retomada 1"))) << p.saida.toStdString();
  // The resumed turn's second request carries the journal's answer.
  ASSERT_TRUE(QTest::qWaitFor([&] { return modelo.pedidos().size() >= 2; }, 30000)) << p.saida.toStdString();
  bool naoRepetida = false;
  for (const modelos::PedidoGravado &pedido : modelo.pedidos())
    for (const auto &m : pedido.json().value("messages", modelos::Json::array()))
      if (m.value("role", "") == "tool" && m.dump().find("AÇÃO NÃO REPETIDA") != std::string::npos) naoRepetida = true;
  EXPECT_TRUE(naoRepetida);
  EXPECT_EQ(linhasDasMarcas(), 1);
}

// An answer that never ends, sent as fast as the system takes it: the
// program stays responsive, ends within its bounded wait when the system
// asks, and keeps what had arrived.
TEST_F(ProgramaReal, SigtermDuranteUmaRespostaSemFimSaiDentroDoPrazo) {
  modelos::ServidorDeModelos modelo;
  ASSERT_TRUE(modelo.iniciar());
  const modelos::Json pedaco = {{"id", "x"}, {"object", "chat.completion.chunk"}, {"model", "m1"},
                                {"choices", modelos::Json::array({modelos::Json{
                                                {"index", 0},
                                                {"delta", modelos::Json{{"content", std::string(4000, 'z') + "\n"}}},
                                                {"finish_reason", nullptr}}})}};
  modelos::Roteiro sem = modelos::Roteiro::eventos({}, false);
  sem.repetindo("data: " + QByteArray::fromStdString(pedaco.dump()) + "\n\n");
  modelo.definirPadrao(QStringLiteral("chat"), sem);

  Programa p(raiz.path(), aoLadoDoTeste(VEXORA_PILOTO));
  p.definir(QStringLiteral("VEXORA_PILOTO_MODELO"), modelo.urlV1());
  p.iniciar();
  ASSERT_TRUE(p.esperar(QStringLiteral("[piloto] enviado 0 "))) << p.saida.toStdString();
  // Well into the flood: the program is busy with the answer.
  ASSERT_TRUE(QTest::qWaitFor([&] { return modelo.bytesRepetidos() > (qint64(8) << 20); }, 30000))
      << modelo.bytesRepetidos() << p.saida.toStdString();

  QElapsedTimer relogio;
  relogio.start();
  ::kill(pid_t(p.processo().processId()), SIGTERM);
  ASSERT_TRUE(QTest::qWaitFor([&] { return p.processo().state() == QProcess::NotRunning; }, 30000))
      << p.saida.toStdString();
  EXPECT_LT(relogio.elapsed(), 15000);
  EXPECT_EQ(p.processo().exitStatus(), QProcess::NormalExit) << p.saida.toStdString();
  const QString banco = raiz.filePath(QStringLiteral("dados/Vexora/VexoraZade/velorin_qb.db"));
  SQLite::Database db(banco.toStdString(), SQLite::OPEN_READONLY);
  SQLite::Statement q(db, "SELECT status, length(content_json) FROM messages WHERE role = 'assistant'");
  ASSERT_TRUE(q.executeStep());
  EXPECT_NE(q.getColumn(0).getString(), "streaming");
  EXPECT_GT(q.getColumn(1).getInt64(), 4000);
}

// The system asks the program to end right after an answer, while its title
// request is still out: shut-down waits for it (within its bound) before the
// database closes, and the program ends normally with the title stored.
TEST_F(ProgramaReal, SigtermComOTituloEmCursoEsperaPorEleESaiLimpo) {
  modelos::ServidorDeModelos modelo;
  ASSERT_TRUE(modelo.iniciar());
  const auto pedaco = [](const char *texto) { return modelos::pedacoDoChat({{"content", texto}}); };
  modelo.enfileirar(modelos::Roteiro::eventos({pedaco("Era uma vez um trem.")}));
  // Title, summary and memory ask after the answer; each answer is slow.
  modelos::Roteiro lenta = modelos::Roteiro::eventos({pedaco("Viagem de trem")});
  lenta.atrasoCabecalhoMs = 1500;
  modelo.definirPadrao(QStringLiteral("chat"), lenta);

  Programa p(raiz.path(), aoLadoDoTeste(VEXORA_PILOTO));
  p.definir(QStringLiteral("VEXORA_PILOTO_MODELO"), modelo.urlV1());
  p.iniciar();
  ASSERT_TRUE(p.esperar(QStringLiteral("[piloto] enviado 0 "))) << p.saida.toStdString();
  ASSERT_TRUE(QTest::qWaitFor([&] { return modelo.pedidos().size() >= 2; }, 20000)) << p.saida.toStdString();
  ASSERT_EQ(modelo.respostasCompletas(), 1);  // the follow-ups are still out

  ::kill(pid_t(p.processo().processId()), SIGTERM);
  ASSERT_TRUE(QTest::qWaitFor([&] { return p.processo().state() == QProcess::NotRunning; }, 30000))
      << p.saida.toStdString();
  EXPECT_EQ(p.processo().exitStatus(), QProcess::NormalExit) << p.saida.toStdString();
  EXPECT_EQ(p.processo().exitCode(), 0);
  EXPECT_GE(modelo.respostasCompletas(), 2);

  const QString log = lerLog();
  EXPECT_TRUE(log.contains(QStringLiteral("\"encerramento_concluido\""))) << log.toStdString();
  EXPECT_FALSE(log.contains(QStringLiteral("encerramento_acompanhamento_pendente")));
  const QString banco = raiz.filePath(QStringLiteral("dados/Vexora/VexoraZade/velorin_qb.db"));
  SQLite::Database db(banco.toStdString(), SQLite::OPEN_READONLY);
  SQLite::Statement q(db, "SELECT title, titulada_ia FROM conversations");
  ASSERT_TRUE(q.executeStep());
  EXPECT_EQ(q.getColumn(0).getString(), "Viagem de trem");
  EXPECT_EQ(q.getColumn(1).getInt(), 1);
}

namespace {

// The desktop's notification service on a private bus: records each notice.
class ServicoDeAvisosDoDesktop : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
  QStringList mostrados;  // "title|body"
public Q_SLOTS:
  uint Notify(const QString &, uint, const QString &, const QString &titulo, const QString &corpo, const QStringList &,
              const QVariantMap &, int) {
    mostrados << titulo + QLatin1Char('|') + corpo;
    return uint(mostrados.size());
  }
  void CloseNotification(uint) {}
Q_SIGNALS:
  void ActionInvoked(uint id, const QString &acao);
};

// What xdotool or xwininfo prints on the virtual display.
QString noX(const QString &programa, const QStringList &args) {
  QProcess x;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("DISPLAY"), TelaVirtual::instance().display);
  x.setProcessEnvironment(env);
  x.start(programa, args);
  if (!x.waitForFinished(20000) || x.exitCode() != 0) return {};
  return QString::fromUtf8(x.readAllStandardOutput()).trimmed();
}

QString janelaDe(const QProcess &p) {
  return noX(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"),
                                         QStringLiteral("--pid"), QString::number(p.processId())})
      .split(QLatin1Char('\n'))
      .last();
}

QString janelaRaiz() {
  static const QRegularExpression id(QStringLiteral("Window id: (0x[0-9a-f]+)"));
  return id.match(noX(QStringLiteral("xwininfo"), {QStringLiteral("-root")})).captured(1);
}

} // namespace

// A long mission paused while the person is in another window: a desktop
// notice, and the event for their other devices on the account service's
// "/qb/push/evento". The one paused while the window was in front told
// nobody. The account is in memory as a signed-in start leaves it (the
// pilot's stand-in key and profile), the service the account stand-in.
TEST_F(ProgramaReal, MissaoPausadaLongeDaJanelaAvisaNoDesktopEPeloServico) {
  if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty()) GTEST_SKIP() << "sem xdotool";
  Barramento bus;
  ASSERT_FALSE(bus.endereco.isEmpty());
  ServicoDeAvisosDoDesktop avisos;
  struct Desligar {
    ~Desligar() { QDBusConnection::disconnectFromBus(QStringLiteral("avisos-do-desktop")); }
  } desligar;
  {
    QDBusConnection lado = QDBusConnection::connectToBus(bus.endereco, QStringLiteral("avisos-do-desktop"));
    ASSERT_TRUE(lado.isConnected());
    ASSERT_TRUE(lado.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &avisos,
                                    QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals));
    ASSERT_TRUE(lado.registerService(QStringLiteral("org.freedesktop.Notifications")));
  }
  ServicoDaConta servico;
  ASSERT_NE(servico.ouvir(), 0);
  const QString chave = servico.criarConta(QStringLiteral("ana@ex.com"), QStringLiteral("segredo123"), QStringLiteral("Ana"));
  const QString naFrente = QStringLiteral("1a2b3c4d-1111-4e7b-8c2d-1a2b3c4d5e6f");
  const QString longe = QStringLiteral("5e6f7a8b-2222-4e7b-9c2d-1a2b3c4d5e6f");

  Programa p(raiz.path(), aoLadoDoTeste(VEXORA_PILOTO));
  QProcessEnvironment env = p.processo().processEnvironment();
  env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.endereco);
  env.insert(QStringLiteral("VEXORA_PILOTO_CONTA"), servico.baseUrl() + QLatin1Char('|') + chave + QLatin1Char('|') +
                                                         servico.idDe(chave));
  env.insert(QStringLiteral("VEXORA_PILOTO_MISSOES"), naFrente + QLatin1Char(',') + longe);
  p.processo().setProcessEnvironment(env);
  p.iniciar();
  const QString pasta = p.esperarPalavra(QStringLiteral("[piloto] missões ativas em "));
  ASSERT_FALSE(pasta.isEmpty()) << p.saida.toStdString();
  ASSERT_TRUE(p.esperar(QStringLiteral("[piloto] conta "))) << p.saida.toStdString();
  const auto pausar = [&](const QString &conversa) {
    QFile f(QDir(pasta).filePath(QStringLiteral("pausar-") + conversa));
    return f.open(QIODevice::WriteOnly) && p.esperar(QStringLiteral("[piloto] pausada ") + conversa);
  };

  // In front: paused, nobody told.
  const QString janela = janelaDe(p.processo());
  ASSERT_FALSE(janela.isEmpty());
  noX(QStringLiteral("xdotool"), {QStringLiteral("windowfocus"), QStringLiteral("--sync"), janela});
  ASSERT_TRUE(QTest::qWaitFor([&] { return p.saida.lastIndexOf(QStringLiteral("[piloto] plano ")) ==
                                            p.saida.lastIndexOf(QStringLiteral("[piloto] plano ativo")); }, 20000))
      << p.saida.toStdString();
  ASSERT_TRUE(pausar(naFrente)) << p.saida.toStdString();

  // The person goes to another window.
  const qsizetype naJanela = p.saida.size();
  noX(QStringLiteral("xdotool"), {QStringLiteral("windowfocus"), janelaRaiz()});
  ASSERT_TRUE(p.esperarDepois(naJanela, QStringLiteral("[piloto] plano inativo"))) << p.saida.toStdString();
  ASSERT_TRUE(pausar(longe)) << p.saida.toStdString();
  ASSERT_TRUE(QTest::qWaitFor([&] { return servico.eventosDePush(chave).size() == 1; }, 20000)) << p.saida.toStdString();
  ASSERT_EQ(avisos.mostrados.size(), 1) << avisos.mostrados.join(u'\n').toStdString();
  EXPECT_TRUE(avisos.mostrados[0].startsWith(QStringLiteral("Tarefa longa pausada|"))) << avisos.mostrados[0].toStdString();
  const QJsonObject evento = servico.eventosDePush(chave)[0].toObject();
  EXPECT_EQ(evento.value(QStringLiteral("metodo")).toString(), QStringLiteral("POST"));
  EXPECT_EQ(evento.value(QStringLiteral("caminho")).toString(), QStringLiteral("evento"));
  const QJsonObject corpo = evento.value(QStringLiteral("corpo")).toObject();
  EXPECT_EQ(corpo.value(QStringLiteral("tipo")).toString(), QStringLiteral("tarefa"));
  EXPECT_EQ(corpo.value(QStringLiteral("titulo")).toString(), QStringLiteral("Tarefa longa pausada"));
  EXPECT_EQ(corpo.value(QStringLiteral("link")).toString(),
            QStringLiteral("vexora://conversa/") + longe + QStringLiteral("?aba=longa"));
  EXPECT_TRUE(corpo.value(QStringLiteral("chave")).toString().contains(longe));
  EXPECT_TRUE(corpo.value(QStringLiteral("chave")).toString().endsWith(QStringLiteral("#pausada")));
  EXPECT_TRUE(corpo.contains(QStringLiteral("aparelho_id")));
}

// A second launch with a notice link hands it to the first: the tasks'
// long-task tab opens; a link of an unknown host does nothing.
TEST_F(ProgramaReal, SegundaExecucaoComLinkDeAvisoAbreATarefaLonga) {
  Programa primeira(raiz.path(), aoLadoDoTeste(VEXORA_PILOTO));
  primeira.iniciar();
  ASSERT_TRUE(primeira.esperar(QStringLiteral("[arranque] raiz desenhada"))) << primeira.saida.toStdString();
  for (const QString &link : {QStringLiteral("vexora://foo"), QStringLiteral("vexora://tarefas?aba=longa")}) {
    Programa outra(raiz.path(), aoLadoDoTeste(VEXORA_PROGRAMA));
    outra.iniciar({link});
    ASSERT_TRUE(outra.processo().waitForFinished(15000));
    EXPECT_EQ(outra.processo().exitCode(), 0);
  }
  ASSERT_TRUE(primeira.esperar(QStringLiteral("[piloto] página tarefas"), 10000)) << primeira.saida.toStdString();
  EXPECT_TRUE(primeira.saida.contains(QStringLiteral("[piloto] aba longa"))) << primeira.saida.toStdString();
  EXPECT_EQ(primeira.saida.count(QStringLiteral("[piloto] página ")), 1) << primeira.saida.toStdString();
}

// An answer the house refuses for the plan's spent month: the answer shows
// the service's sentence and when the quota comes back, read as a screen
// reader does.
TEST_F(ProgramaReal, RespostaRecusadaPelaCotaDoMesDizQuandoVolta) {
  if (!BarramentoAcessivel::existe()) GTEST_SKIP() << "sem at-spi2-core ou python3-pyatspi";
  BarramentoAcessivel a11y;
  ASSERT_TRUE(a11y.pronto);
  ServicoDaConta servico;
  ASSERT_NE(servico.ouvir(), 0);
  const QString chave = servico.criarConta(QStringLiteral("ana@ex.com"), QStringLiteral("segredo123"));
  servico.definirCotaDoMes(chave, 500000, 500000);

  Programa p(raiz.path(), aoLadoDoTeste(VEXORA_PILOTO));
  a11y.ligar(p);
  p.definir(QStringLiteral("VEXORA_PILOTO_MODELO"), servico.baseUrl());
  p.definir(QStringLiteral("VEXORA_PILOTO_CHAVE"), chave);
  p.iniciar();
  ASSERT_TRUE(p.esperar(QStringLiteral("[piloto] enviado 0 "))) << p.saida.toStdString();
  const QString frase = QStringLiteral("Você usou toda a cota de tokens do seu plano neste mês; ela volta no dia 1.");
  const QString banco = raiz.filePath(QStringLiteral("dados/Vexora/VexoraZade/velorin_qb.db"));
  std::string erro;
  ASSERT_TRUE(QTest::qWaitFor([&] {
    try {
      SQLite::Database db(banco.toStdString(), SQLite::OPEN_READONLY);
      SQLite::Statement q(db, "SELECT error FROM messages WHERE role = 'assistant' AND status = 'failed'");
      if (q.executeStep()) erro = q.getColumn(0).getString();
    } catch (const std::exception &) {
    }
    return !erro.empty();
  }, 20000)) << p.saida.toStdString();
  EXPECT_EQ(QString::fromStdString(erro), QStringLiteral("daily_limit_reached: ") + frase);
  const QString leitura = a11y.rodarScript(aoLadoDoTeste(VEXORA_LEITOR_RECUSA),
                                           {frase, QStringLiteral("A cota do plano volta no dia 1º do próximo mês.")});
  EXPECT_TRUE(leitura.contains(QStringLiteral("recusa: ok"))) << leitura.toStdString() << p.saida.toStdString();
  EXPECT_FALSE(capturarTela(QStringLiteral("resposta_recusada.png")).isNull());
}

#include "programa_test.moc"
