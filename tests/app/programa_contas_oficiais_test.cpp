// The official-account pages of the shipped program with the real vendor
// tools, pressed and read by a screen reader: Claude Code signed in by the
// key in its environment, Gemini CLI's sign-in and sign-out in a terminal
// window on the display, Qwen Code's likewise, Copilot CLI's web sign-in
// handed to the browser and its sign-out window, Muse Code's "Desk
// necessário", and Claude Code installed from
// an install-script stand-in that first fails to download and then is
// cancelled midway.
#include "programa.h"
#include "support/pacote_npm.h"
#include "tools/npm/registro_npm_falso.h"

#include <QFileInfo>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>

namespace {

// The vendor's install-script address: the first request answers 404 (curl
// fails the download), every later one a script that forks a child, writes
// both process ids down and waits.
class InstaladorQueFalhaEEspera : public QObject {
public:
  explicit InstaladorQueFalhaEEspera(const QString &pids) {
    _script = "sleep 300 & echo $! > '" + pids.toUtf8() + "'; echo $$ >> '" + pids.toUtf8() +
              "'; echo esperando o download; wait\n";
    connect(&_s, &QTcpServer::newConnection, this, [this] {
      while (QTcpSocket *c = _s.nextPendingConnection()) {
        connect(c, &QTcpSocket::disconnected, c, &QObject::deleteLater);
        connect(c, &QTcpSocket::readyRead, c, [this, c] {
          if (!c->readAll().contains("\r\n\r\n")) return;
          if (pedidos++ == 0)
            c->write("HTTP/1.1 404 Not Found\r\nConnection: close\r\nContent-Length: 0\r\n\r\n");
          else
            c->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\nContent-Length: " +
                     QByteArray::number(_script.size()) + "\r\n\r\n" + _script);
          c->disconnectFromHost();
        });
      }
    });
    _s.listen(QHostAddress::LocalHost, 0);
  }
  QString url() const { return QStringLiteral("http://127.0.0.1:%1/install.sh").arg(_s.serverPort()); }
  int pedidos = 0;

private:
  QTcpServer _s;
  QByteArray _script;
};

} // namespace

TEST_F(ProgramaReal, LeitorDeTelaNasContasOficiaisComOsClientesDeVerdade) {
  const QString clis = QDir(aoLadoDoTeste(VEXORA_CLIS)).filePath(QStringLiteral("node_modules/.bin"));
  if (!BarramentoAcessivel::existe() || QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty() ||
      QStandardPaths::findExecutable(QStringLiteral("x-terminal-emulator")).isEmpty())
    GTEST_SKIP() << "sem at-spi2-core, python3-pyatspi, xdotool ou xterm";
  for (const char *c : {"claude", "gemini"})
    if (!QFileInfo(clis + QLatin1Char('/') + QLatin1String(c)).isExecutable())
      GTEST_SKIP() << "sem " << c << " em tools/clis/npm (scripts/setup)";
  // The tools on the search path; Qwen Code and Copilot CLI when the lock has them.
  const QString bin = raiz.filePath(QStringLiteral("bin"));
  QDir().mkpath(bin);
  for (const char *c : {"claude", "gemini", "qwen", "copilot"}) {
    if (!QFileInfo(clis + QLatin1Char('/') + QLatin1String(c)).isExecutable()) continue;
    ASSERT_TRUE(QFile::link(clis + QLatin1Char('/') + QLatin1String(c), bin + QLatin1Char('/') + QLatin1String(c)));
  }
  // The browser a tool's own sign-in opens (xdg-open with a display,
  // $BROWSER without) only writes the address down: no vendor page is reached.
  const QString navegador = raiz.filePath(QStringLiteral("navegador.txt"));
  {
    QFile x(bin + QStringLiteral("/xdg-open"));
    ASSERT_TRUE(x.open(QIODevice::WriteOnly));
    x.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$1\" >> '%1'\n").arg(navegador).toUtf8());
    x.close();
    x.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  const QString pids = raiz.filePath(QStringLiteral("pids-do-instalador"));
  InstaladorQueFalhaEEspera instalador(pids);
  // The version block asks the registry: the stand-in, never the network.
  RegistroNpmFalso registro;
  ASSERT_NE(registro.ouvir(), 0);

  BarramentoAcessivel a11y;
  ASSERT_TRUE(a11y.pronto);
  Programa p(raiz.path(), aoLadoDoTeste(VEXORA_PROGRAMA));
  a11y.ligar(p);
  QProcessEnvironment e = p.processo().processEnvironment();
  e.insert(QStringLiteral("PATH"), bin + QStringLiteral(":/usr/local/bin:/usr/bin:/bin"));
  e.insert(QStringLiteral("ANTHROPIC_API_KEY"), QStringLiteral("sk-ant-leitor-de-tela"));
  e.insert(QStringLiteral("BROWSER"), bin + QStringLiteral("/xdg-open"));
  e.insert(QStringLiteral("VEXORA_INSTALADOR_CLAUDE"), instalador.url());
  npmNaPastaDoTeste(e, registro.baseUrl(), raiz.filePath(QStringLiteral("npm-global")), raiz.filePath(QStringLiteral("npm-cache")));
  p.processo().setProcessEnvironment(e);
  p.iniciar();
  ASSERT_TRUE(p.esperar(QStringLiteral("[arranque] raiz desenhada"))) << p.saida.toStdString();
  a11y.env.insert(QStringLiteral("HOME"), raiz.filePath(QStringLiteral("home")));
  a11y.env.insert(QStringLiteral("PATH"), e.value(QStringLiteral("PATH")));
  const QString saida = a11y.rodarScript(
      aoLadoDoTeste(VEXORA_LEITOR_CONTAS_OFICIAIS),
      {bin, pids, raiz.filePath(QStringLiteral("dados")), aoLadoDoTeste(VEXORA_CAPTURA), QString::number(p.processo().processId()),
       navegador},
      240000);
  EXPECT_TRUE(saida.contains(QStringLiteral("contas oficiais: ok"))) << saida.toStdString() << p.saida.toStdString();
  EXPECT_EQ(instalador.pedidos, 2);
  EXPECT_FALSE(QFileInfo::exists(bin + QStringLiteral("/claude")));
}
