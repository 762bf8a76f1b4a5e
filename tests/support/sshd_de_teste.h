#pragma once

// A real sshd on the loopback, started in a mount namespace of its own whose
// user database holds one test user (uid 0, home `d`/home) with a known
// password; the machine's is never touched. Keys, the authorized keys and
// the home live in the test's folder `d`. The folder `d`/bin is mounted over
// /usr/local/sbin, the first folder of that user's PATH, so a test can put
// stand-ins of the server's programs there.

#include "core/terminal/terminal.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <csignal>
#include <gtest/gtest.h>
#include <initializer_list>
#include <memory>

class SshdDeTeste {
public:
  // The namespace needs the rights CI runs with.
  static bool permitido() {
    return QProcess::execute(QStringLiteral("unshare"), {QStringLiteral("--mount"), QStringLiteral("true")}) == 0;
  }

  // Keys, the user database and a free port; then the server with host1.
  void prepararSshd(const QString &pasta) {
    d = pasta;
    QDir().mkpath(d + QStringLiteral("/home"));
    QDir().mkpath(d + QStringLiteral("/bin"));
    QDir().mkpath(QStringLiteral("/run/sshd"));
    gerar({"-t", "ed25519", "-N", "", "-f", "host1"});
    gerar({"-t", "ed25519", "-N", "", "-f", "host2"});
    gerar({"-t", "ed25519", "-N", "", "-f", "id_openssh"});
    gerar({"-t", "rsa", "-b", "2048", "-m", "PEM", "-N", "segredo", "-f", "id_pem"});
    gerar({"-t", "ed25519", "-N", "", "-f", "id_fora"});
    escrever(QStringLiteral("authorized_keys"), ler(QStringLiteral("id_openssh.pub")) + ler(QStringLiteral("id_pem.pub")));
    QProcess senha;
    senha.start(QStringLiteral("openssl"), {QStringLiteral("passwd"), QStringLiteral("-6"), QStringLiteral("senha123")});
    senha.waitForFinished();
    const QByteArray hash = senha.readAllStandardOutput().trimmed();
    escrever(QStringLiteral("passwd"), ler(QStringLiteral("/etc/passwd"), true) + "vexorateste:x:0:0::" + d.toUtf8() +
                                           "/home:/bin/bash\n");
    escrever(QStringLiteral("shadow"), ler(QStringLiteral("/etc/shadow"), true) + "vexorateste:" + hash + ":19000:0:99999:7:::\n");
    escrever(QStringLiteral("group"), ler(QStringLiteral("/etc/group"), true));
    QTcpServer livre;
    livre.listen(QHostAddress::LocalHost, 0);
    porta = livre.serverPort();
    livre.close();
    iniciarSshd(QStringLiteral("host1"));
  }

  void gerar(std::initializer_list<const char *> args) {
    QStringList a;
    for (const char *x : args) a << QString::fromUtf8(x);
    QProcess p;
    p.setWorkingDirectory(d);
    p.start(QStringLiteral("ssh-keygen"), a + QStringList{QStringLiteral("-q")});
    ASSERT_TRUE(p.waitForFinished(60000));
  }
  QByteArray ler(const QString &n, bool absoluto = false) {
    QFile f(absoluto ? n : d + QLatin1Char('/') + n);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  void escrever(const QString &n, const QByteArray &b) {
    QFile f(d + QLatin1Char('/') + n);
    f.open(QIODevice::WriteOnly);
    f.write(b);
  }
  // A program for the server's PATH: a shell script under `d`/bin.
  void programaNoServidor(const QString &nome, const QByteArray &script) {
    escrever(QStringLiteral("bin/") + nome, script);
    QFile::setPermissions(d + QStringLiteral("/bin/") + nome, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                                 QFileDevice::ExeOwner);
  }

  void iniciarSshd(const QString &chaveDoHost) {
    const QString cfg = QStringLiteral("Port %1\nListenAddress 127.0.0.1\nHostKey %2/%3\nAuthorizedKeysFile %2/authorized_keys\n"
                                       "PasswordAuthentication yes\nKbdInteractiveAuthentication no\nUsePAM no\n"
                                       "PermitRootLogin yes\nStrictModes no\nPidFile none\n"
                                       "Subsystem sftp /usr/lib/openssh/sftp-server\n")
                            .arg(porta)
                            .arg(d, chaveDoHost);
    escrever(QStringLiteral("sshd_config"), cfg.toUtf8());
    const QString roteiro = QStringLiteral("mount --bind %1/passwd /etc/passwd && mount --bind %1/shadow /etc/shadow && "
                                           "mount --bind %1/group /etc/group && mount --bind %1/bin /usr/local/sbin && "
                                           "exec /usr/sbin/sshd -D -e -f %1/sshd_config")
                                .arg(d);
    sshd = std::make_unique<QProcess>();
    sshd->setProcessChannelMode(QProcess::MergedChannels);
    sshd->start(QStringLiteral("unshare"), {QStringLiteral("--mount"), QStringLiteral("sh"), QStringLiteral("-c"), roteiro});
    QElapsedTimer t;
    t.start();
    while (!log.contains("Server listening") && sshd->state() != QProcess::NotRunning && t.elapsed() < 20000) {
      sshd->waitForReadyRead(20);
      log += sshd->readAll();
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    ASSERT_TRUE(log.contains("Server listening")) << log.toStdString();
  }
  void parar() {
    if (!sshd) return;
    matarSessoes();
    sshd->kill();
    sshd->waitForFinished();
    sshd.reset();
    log.clear();
  }
  // Ends each connection's own sshd: the connection drops.
  void matarSessoes() {
    if (!sshd) return;
    QProcess p;
    p.start(QStringLiteral("pgrep"), {QStringLiteral("-P"), QString::number(sshd->processId())});
    p.waitForFinished();
    for (const QByteArray &l : p.readAllStandardOutput().split('\n'))
      if (!l.trimmed().isEmpty()) ::kill(l.trimmed().toInt(), SIGKILL);
  }
  Servidor servidor(const QString &chave = {}) const {
    Servidor s;
    s.apelido = s.host = QStringLiteral("127.0.0.1");
    s.porta = porta;
    s.usuario = QStringLiteral("vexorateste");
    if (!chave.isEmpty()) s.chave = d + QLatin1Char('/') + chave;
    return s;
  }

  QString d;
  int porta = 0;
  std::unique_ptr<QProcess> sshd;
  QByteArray log;
};
