/*
 * Starts a disposable sshd and waits until it accepts connections. Keys, configuration and an
 * extended copy of the user database are written to the scratch folder first, since the server
 * reads them as it starts. The copy is then mounted over /etc/passwd in a mount namespace of the
 * server's own. The caller owns the returned process and has to end it; null means the server
 * never reported that it was listening.
 */
#pragma once

// An sshd of the benchmarks' own on the loopback: a user "vexorabench"
// (uid 0) whose home is the scratch folder `d`, with the key `d`/id and
// SFTP. Run as root: the user database is a private mount.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <cstdio>
#include <memory>

inline int executar(const QString &dir, const QString &prog, const QStringList &args) {
  QProcess p;
  p.setWorkingDirectory(dir);
  p.start(prog, args);
  p.waitForFinished(60000);
  return p.exitCode();
}

inline std::unique_ptr<QProcess> iniciarSshd(const QString &d, int porta) {
  executar(d, QStringLiteral("ssh-keygen"), {QStringLiteral("-q"), QStringLiteral("-t"), QStringLiteral("ed25519"),
                                             QStringLiteral("-N"), QString(), QStringLiteral("-f"), QStringLiteral("host")});
  executar(d, QStringLiteral("ssh-keygen"), {QStringLiteral("-q"), QStringLiteral("-t"), QStringLiteral("ed25519"),
                                             QStringLiteral("-N"), QString(), QStringLiteral("-f"), QStringLiteral("id")});
  QFile::copy(d + QStringLiteral("/id.pub"), d + QStringLiteral("/authorized_keys"));
  QFile pw(QStringLiteral("/etc/passwd"));
  pw.open(QIODevice::ReadOnly);
  QFile meu(d + QStringLiteral("/passwd"));
  meu.open(QIODevice::WriteOnly);
  meu.write(pw.readAll() + "vexorabench:x:0:0::" + d.toUtf8() + ":/bin/bash\n");
  // Closing flushes the file, so the mount exposes the complete list.
  meu.close();
  QFile cfg(d + QStringLiteral("/sshd_config"));
  cfg.open(QIODevice::WriteOnly);
  cfg.write(QStringLiteral("Port %1\nListenAddress 127.0.0.1\nHostKey %2/host\nAuthorizedKeysFile %2/authorized_keys\n"
                           "PasswordAuthentication no\nUsePAM no\nPermitRootLogin yes\nStrictModes no\nPidFile none\n"
                           "Subsystem sftp internal-sftp\n")
                .arg(porta)
                .arg(d)
                .toUtf8());
  cfg.close();
  // Some sshd builds refuse to start without this folder.
  QDir().mkpath(QStringLiteral("/run/sshd"));
  auto p = std::make_unique<QProcess>();
  p->setProcessChannelMode(QProcess::MergedChannels);
  // The `exec` replaces the shell with sshd, so killing this QProcess reaches the server itself.
  p->start(QStringLiteral("unshare"),
           {QStringLiteral("--mount"), QStringLiteral("sh"), QStringLiteral("-c"),
            QStringLiteral("mount --bind %1/passwd /etc/passwd && exec /usr/sbin/sshd -D -e -f %1/sshd_config").arg(d)});
  QByteArray log;
  // At most 200 waits of 50 ms, about ten seconds. With -e sshd logs to stderr, which the merged
  // channels bring into `log`.
  for (int i = 0; i < 200 && !log.contains("Server listening") && p->state() != QProcess::NotRunning; ++i) {
    p->waitForReadyRead(50);
    log += p->readAll();
  }
  if (!log.contains("Server listening")) {
    std::printf("[bench] sshd não subiu: %s\n", log.constData());
    return nullptr;
  }
  return p;
}

