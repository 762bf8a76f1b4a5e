// Output throughput: `seq 1 2000000` in the terminal (pseudo-terminal,
// emulator and the command's capture) against the same command read raw
// from a pseudo-terminal with nothing attached. Command latency: `rodar` of
// `true` over SSH against an exec channel of `true` on the same connection,
// with an sshd of its own on the loopback (run as root: the sshd's user
// database is a private mount).
#include "tests/support/rodar.h"
#include "../razoes.h"
#include "core/terminal/terminal.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoroTask>

namespace {

Terminais *terminais = nullptr;
Terminal *remoto = nullptr;

void BM_SaidaPeloTerminal(benchmark::State &s) {
  Terminal &t = terminais->de(QStringLiteral("local"));
  for (auto _ : s) {
    auto r = rodar(t.rodar(QStringLiteral("seq 1 2000000")));
    if (!r || r->codigo != 0) s.SkipWithError("o comando não terminou");
  }
}

void BM_SaidaCruaDoPty(benchmark::State &s) {
  for (auto _ : s) {
    int fd = -1;
    const pid_t pid = ::forkpty(&fd, nullptr, nullptr, nullptr);
    if (pid == 0) {
      ::execlp("seq", "seq", "1", "2000000", static_cast<char *>(nullptr));
      ::_exit(127);
    }
    char buf[65536];
    for (;;) {
      const ssize_t n = ::read(fd, buf, sizeof buf);
      if (n <= 0) break;
    }
    ::close(fd);
    ::waitpid(pid, nullptr, 0);
  }
}

void BM_RodarTrueSsh(benchmark::State &s) {
  if (!remoto) return s.SkipWithError("sem sshd");
  for (auto _ : s) {
    auto r = rodar(remoto->rodar(QStringLiteral("true")));
    if (!r || r->codigo != 0) s.SkipWithError("o comando não terminou");
  }
}

void BM_ExecTrueSsh(benchmark::State &s) {
  if (!remoto) return s.SkipWithError("sem sshd");
  for (auto _ : s) {
    const ResultadoDoExec r = rodar(remoto->ssh()->executar(QStringLiteral("true")));
    if (r.codigo != 0) s.SkipWithError("o exec falhou");
  }
}

BENCHMARK(BM_SaidaPeloTerminal)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_SaidaCruaDoPty)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_RodarTrueSsh)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
BENCHMARK(BM_ExecTrueSsh)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

int executar(const QString &dir, const QString &prog, const QStringList &args) {
  QProcess p;
  p.setWorkingDirectory(dir);
  p.start(prog, args);
  p.waitForFinished(60000);
  return p.exitCode();
}

// An sshd of its own: a test user whose home is the scratch folder.
std::unique_ptr<QProcess> iniciarSshd(const QString &d, int porta) {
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
  meu.close();
  QFile cfg(d + QStringLiteral("/sshd_config"));
  cfg.open(QIODevice::WriteOnly);
  cfg.write(QStringLiteral("Port %1\nListenAddress 127.0.0.1\nHostKey %2/host\nAuthorizedKeysFile %2/authorized_keys\n"
                           "PasswordAuthentication no\nUsePAM no\nPermitRootLogin yes\nStrictModes no\nPidFile none\n")
                .arg(porta)
                .arg(d)
                .toUtf8());
  cfg.close();
  QDir().mkpath(QStringLiteral("/run/sshd"));
  auto p = std::make_unique<QProcess>();
  p->setProcessChannelMode(QProcess::MergedChannels);
  p->start(QStringLiteral("unshare"),
           {QStringLiteral("--mount"), QStringLiteral("sh"), QStringLiteral("-c"),
            QStringLiteral("mount --bind %1/passwd /etc/passwd && exec /usr/sbin/sshd -D -e -f %1/sshd_config").arg(d)});
  QByteArray log;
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

} // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  ServicosDoTerminal s;
  s.shell = QStringLiteral("/bin/bash");
  QTemporaryDir pasta;
  s.pastaDeTrabalho = [&] { return pasta.path(); };
  ChavesConhecidas chaves;
  s.chaves = &chaves;
  terminais = new Terminais(s);
  QTcpServer livre;
  livre.listen(QHostAddress::LocalHost, 0);
  const int porta = livre.serverPort();
  livre.close();
  auto sshd = iniciarSshd(pasta.path(), porta);
  if (sshd) {
    Servidor srv;
    srv.host = srv.apelido = QStringLiteral("127.0.0.1");
    srv.porta = porta;
    srv.usuario = QStringLiteral("vexorabench");
    srv.chave = pasta.path() + QStringLiteral("/id");
    Terminal &t = terminais->de(QStringLiteral("ssh"));
    try {
      rodar(t.conectar(srv));
      remoto = &t;
    } catch (const std::exception &e) {
      std::printf("[bench] SSH falhou: %s\n", e.what());
    }
  }
  benchmark::Initialize(&argc, argv);
  razoes::Coletor coletor;
  benchmark::RunSpecifiedBenchmarks(&coletor);
  coletor.linha("seq 1 2000000: terminal (pty, emulador, captura) x pty cru", "BM_SaidaPeloTerminal/iterations:3/real_time",
                "BM_SaidaCruaDoPty/iterations:3/real_time", 0);
  coletor.linha("rodar(true) por SSH x canal exec de true", "BM_RodarTrueSsh/iterations:20/real_time",
                "BM_ExecTrueSsh/iterations:20/real_time", 0);
  benchmark::Shutdown();
  rodar(terminais->fecharTodos());
  if (sshd) {
    sshd->kill();
    sshd->waitForFinished();
  }
  return 0;
}
