/*
 * Covers the floating conversation windows from both sides: the arguments and token a child
 * process starts with, the JanelasFlutuantes object that opens, counts and closes children, and
 * the child's watch over the main window's heartbeat file. The parent's tests start a small shell
 * script in place of the program; it leaves what it received in files that the tests read back.
 * Most waits poll up to a deadline with the event loop running, and the watch test brings its own
 * clock so that ages are exact.
 */
#include "core/shell/janelas_flutuantes.h"
#include "support/pastas_de_teste.h"
#include "support/rodar.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>
#include <QCoroFuture>
#include <QCoroTimer>
#include <QPromise>
#include <gtest/gtest.h>

using namespace janela_flutuante;

TEST(ConfigJanelaFlutuante, LeOsArgumentosEOTokenDaEntrada) {
  const QString id = QStringLiteral("  conversa #1 50% ");
  // The space, the # and the % in the id, and the space in the path, would break a plain argument;
  // they travel encoded and must come back unchanged. The three arguments are conversation,
  // heartbeat and port.
  const QStringList args = argumentos(id.trimmed(), QStringLiteral("/tmp/vexora main.alive"), 4321);
  ASSERT_EQ(args.size(), 3);
  for (const QString &a : args) EXPECT_FALSE(a.contains(QLatin1Char(' ')));
  EXPECT_TRUE(ehProcessoFlutuante(args));
  // The token is not an argument: it comes in as a line of input, and its line end is dropped.
  const auto c = config(args, QStringLiteral("abc\n"));
  ASSERT_TRUE(c);
  EXPECT_EQ(c->conversationId, QStringLiteral("conversa #1 50%"));
  EXPECT_EQ(c->pulso, QStringLiteral("/tmp/vexora main.alive"));
  EXPECT_EQ(c->porta, 4321);
  EXPECT_EQ(c->token, QStringLiteral("abc"));
}

TEST(ConfigJanelaFlutuante, CombinacoesIncompletasSaoAJanelaPrincipal) {
  struct Caso {
    QStringList args;
    QString token;
  };
  // Each row spoils one condition: no arguments, no token, a blank id, port 0, a port that is not
  // a number. "%20" is blank only once decoded, so the id has to be checked after decoding.
  const std::vector<Caso> casos{
      {{}, QStringLiteral("t")},
      {{argConversa + QStringLiteral("c"), argPorta + QStringLiteral("12")}, QString()},
      {{argConversa + QStringLiteral("%20"), argPorta + QStringLiteral("12")}, QStringLiteral("t")},
      {{argConversa + QStringLiteral("c"), argPorta + QStringLiteral("0")}, QStringLiteral("t")},
      {{argConversa + QStringLiteral("c"), argPorta + QStringLiteral("doze")}, QStringLiteral("t")},
  };
  for (const auto &c : casos) EXPECT_FALSE(config(c.args, c.token)) << c.args.join(' ').toStdString();
  // A later argument of the same kind wins; no heartbeat path is fine.
  const auto ok = config({argConversa + QStringLiteral("a"), argConversa + QStringLiteral("b"),
                          argPorta + QStringLiteral("x"), argPorta + QStringLiteral("7")},
                         QStringLiteral("t"));
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->conversationId, QStringLiteral("b"));
  EXPECT_TRUE(ok->pulso.isEmpty());
}

namespace {

// The future is taken by value so that it lives in the coroutine's own frame while the wait is
// suspended.
QCoro::Task<void> esperarFuturo(QFuture<void> f) { co_await f; }

// Sets the file's modification time ms into the past. ReadWrite keeps the content, and the return
// type is void because ASSERT macros need it.
void envelhecer(const QString &caminho, qint64 ms) {
  QFile f(caminho);
  ASSERT_TRUE(f.open(QIODevice::ReadWrite));
  ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addMSecs(-ms), QFileDevice::FileModificationTime));
}

// A stand-in for the program: records its arguments and the line it read on
// standard input, then waits to be terminated.
class JanelasComFilho : public ComPastas {
protected:
  void SetUp() override {
    ComPastas::SetUp();
    programa = temporaria(QStringLiteral("janela.sh"));
    QFile f(programa);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // $$ is the shell's process id, and exec keeps that id for sleep, so the number in "args-1234"
    // names the process that is still running. Arguments are written one per line.
    f.write("#!/bin/sh\nread tok\nd=\"$(dirname \"$0\")\"\nprintf '%s\\n' \"$@\" > \"$d/args-$$\"\n"
            "printf '%s' \"$tok\" > \"$d/token-$$\"\nexec sleep 30\n");
    // Closing flushes the script and drops the write handle; Linux refuses to execute a file that
    // is still open for writing.
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    janelas.programa = programa;
  }
  void TearDown() override {
    // The children are ended before the base fixture takes its part down. A test may have called
    // fecharTodas already, so a second call with nothing open has to work.
    rodar(janelas.fecharTodas());
    ComPastas::TearDown();
  }
  QStringList arquivos(const QString &prefixo) {
    QStringList out;
    QDir d(pastas.temporaria);
    for (const QString &n : d.entryList({prefixo + QStringLiteral("-*")}, QDir::Files)) {
      QFile f(d.filePath(n));
      f.open(QIODevice::ReadOnly);
      out << QString::fromUtf8(f.readAll());
    }
    return out;
  }
  // qWaitFor turns the event loop between polls, so pending process input and output can move on
  // while the test waits.
  void esperarArquivos(const QString &prefixo, int n) {
    ASSERT_TRUE(QTest::qWaitFor([&] { return arquivos(prefixo).size() >= n; }, 20000));
  }
  QString programa;
  JanelasFlutuantes janelas;
};

} // namespace

TEST_F(JanelasComFilho, AbreAteDuasEOTokenSoViajaPelaEntrada) {
  EXPECT_EQ(janelas.abrir(QStringLiteral("  ")), ResultadoJanelaFlutuante::falhou);
  EXPECT_EQ(janelas.abrir(QStringLiteral("c1")), ResultadoJanelaFlutuante::abriu);
  // The id is compared after trimming, so " c1 " is the window already open and takes no second
  // place. c1 and c2 fill the limit, and c3 is turned away.
  EXPECT_EQ(janelas.abrir(QStringLiteral(" c1 ")), ResultadoJanelaFlutuante::jaAberta);
  EXPECT_EQ(janelas.abrir(QStringLiteral("c2")), ResultadoJanelaFlutuante::abriu);
  EXPECT_TRUE(janelas.cheio());
  EXPECT_EQ(janelas.abrir(QStringLiteral("c3")), ResultadoJanelaFlutuante::limite);
  esperarArquivos(QStringLiteral("token"), 2);
  const QString token = janelas.servidor()->endpoint().token;
  EXPECT_EQ(arquivos(QStringLiteral("token")), (QStringList{token, token}));
  for (const QString &a : arquivos(QStringLiteral("args"))) {
    EXPECT_FALSE(a.contains(token));
    // Three line ends mean three arguments, so nothing extra slipped in beside conversation,
    // heartbeat and port.
    EXPECT_EQ(a.count(QLatin1Char('\n')), 3);
    EXPECT_TRUE(a.contains(argPorta + QString::number(janelas.servidor()->endpoint().porta)));
  }
  // The heartbeat file is in the temporary folder, named after this process.
  const QString pulso = janelas.arquivoDoPulso();
  EXPECT_EQ(QFileInfo(pulso).fileName(),
            QStringLiteral("vexora-main-%1.alive").arg(QCoreApplication::applicationPid()));
  EXPECT_TRUE(QFile::exists(pulso));
}

TEST_F(JanelasComFilho, UmaJanelaQueTerminaLiberaOLugar) {
  ASSERT_EQ(janelas.abrir(QStringLiteral("c1")), ResultadoJanelaFlutuante::abriu);
  ASSERT_EQ(janelas.abrir(QStringLiteral("c2")), ResultadoJanelaFlutuante::abriu);
  esperarArquivos(QStringLiteral("args"), 2);
  // The spy has to exist before the kill, or the signal could be missed.
  QSignalSpy fechou(&janelas, &JanelasFlutuantes::janelaFechou);
  // Kill the first child from outside, as if the person closed it.
  QDir d(pastas.temporaria);
  // QDir::Time lists the newest first, so last() is the oldest file; mid(5) cuts "args-" and
  // leaves the process id. Which of the two children ends makes no difference to the checks below.
  const QString primeiro = d.entryList({QStringLiteral("args-*")}, QDir::Files, QDir::Time).last();
  QProcess::execute(QStringLiteral("kill"), {primeiro.mid(5)});
  ASSERT_TRUE(fechou.wait(5000));
  EXPECT_EQ(janelas.quantidade(), 1);
  EXPECT_EQ(janelas.abrir(QStringLiteral("c3")), ResultadoJanelaFlutuante::abriu);
}

TEST_F(JanelasComFilho, OPulsoBateEARecargaNaoSeSobrepoe) {
  janelas.intervaloDoPulsoMs = 30;
  int chamadas = 0;
  QSet<QString> vistos;
  // Each reload runs until the test lets it end.
  auto liberar = std::make_shared<QPromise<void>>();
  // QPromise cannot be copied, so a shared pointer lets the stored callback and the test hold the
  // same one.
  liberar->start();
  janelas.recarregar = [&chamadas, &vistos, liberar](QSet<QString> ids) -> QCoro::Task<void> {
    ++chamadas;
    vistos = ids;
    return esperarFuturo(liberar->future());
  };
  ASSERT_EQ(janelas.abrir(QStringLiteral("c1")), ResultadoJanelaFlutuante::abriu);
  const QString pulso = janelas.arquivoDoPulso();
  // Pushes the file's time 60 s back and waits until it is less than 30 s old, which takes a new
  // beat. The wide gap leaves room for coarse file times and slow machines.
  auto bateuDeNovo = [&] {
    envelhecer(pulso, 60000);
    const auto nova = [&] {
      return QFileInfo(pulso).lastModified().secsTo(QDateTime::currentDateTime()) < 30;
    };
    return QTest::qWaitFor(nova, 20000);
  };
  ASSERT_TRUE(QTest::qWaitFor([&] { return chamadas == 1; }, 20000));
  // Two more beats while the reload runs: neither starts another.
  ASSERT_TRUE(bateuDeNovo());
  ASSERT_TRUE(bateuDeNovo());
  EXPECT_EQ(chamadas, 1);
  EXPECT_EQ(vistos, QSet<QString>{QStringLiteral("c1")});
  // Once it ends, the next beat reloads again.
  liberar->finish();
  EXPECT_TRUE(QTest::qWaitFor([&] { return chamadas == 2; }, 20000));
}

TEST_F(JanelasComFilho, FecharTodasTerminaOsFilhosApagaOPulsoEFechaOCanal) {
  ASSERT_EQ(janelas.abrir(QStringLiteral("c1")), ResultadoJanelaFlutuante::abriu);
  // The path is taken while a window is open, to look for the file after closing.
  const QString pulso = janelas.arquivoDoPulso();
  rodar(janelas.fecharTodas());
  EXPECT_EQ(janelas.quantidade(), 0);
  EXPECT_FALSE(QFile::exists(pulso));
  EXPECT_EQ(janelas.servidor(), nullptr);
}

TEST_F(ComPastas, VigiaFechaQuandoOPulsoPassaDoLimite) {
  const QString pulso = temporaria(QStringLiteral("p.alive"));
  QFile f(pulso);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  ConfigJanelaFlutuante c{QStringLiteral("c"), pulso, 1, QStringLiteral("t")};
  QObject dono;
  int sumiu = 0;
  // The watch reads the age on a clock of the test's, counting its checks.
  const qint64 batida = QFileInfo(pulso).lastModified().toMSecsSinceEpoch();
  qint64 idade = 9000;  // exactly at the limit: still alive
  int checagens = 0;
  auto relogio = [&] {
    ++checagens;
    return batida + idade;
  };
  QTimer *t = vigiarJanelaPrincipal(c, [&] { ++sumiu; }, &dono, 20, 9000, relogio);
  ASSERT_TRUE(t);
  // Three checks at exactly 9000 ms show that the limit itself still counts as alive, not merely
  // that no check has run yet.
  ASSERT_TRUE(QTest::qWaitFor([&] { return checagens >= 3; }, 20000));
  EXPECT_EQ(sumiu, 0);
  // 9.1 s old: the next check acts, once.
  idade = 9100;
  ASSERT_TRUE(QTest::qWaitFor([&] { return sumiu == 1; }, 20000));
  // The watch stops its own timer when it acts, which is what keeps the callback from running
  // again.
  EXPECT_FALSE(t->isActive());
  const int depois = checagens;
  QCoreApplication::processEvents();
  EXPECT_EQ(checagens, depois);
  EXPECT_EQ(sumiu, 1);
  // A missing file counts as gone; an empty path watches nothing.
  QFile::remove(pulso);
  int sumiu2 = 0;
  vigiarJanelaPrincipal(c, [&] { ++sumiu2; }, &dono, 20, 9000, relogio);
  EXPECT_TRUE(QTest::qWaitFor([&] { return sumiu2 == 1; }, 20000));
  c.pulso.clear();
  EXPECT_EQ(vigiarJanelaPrincipal(c, [] {}, &dono, 20), nullptr);
}
