// Output throughput: `seq 1 2000000` in the terminal (pseudo-terminal,
// emulator and the command's capture) against the same command read raw
// from a pseudo-terminal with nothing attached. Command latency: `rodar` of
// `true` over SSH against an exec channel of `true` on the same connection,
// with an sshd of its own on the loopback (run as root: the sshd's user
// database is a private mount).
#include "tests/support/rodar.h"
#include "../razoes.h"
#include "../sshd_do_bench.h"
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
// Stays null unless main connects over SSH; both SSH benchmarks test it before use.
Terminal *remoto = nullptr;

void BM_SaidaPeloTerminal(benchmark::State &s) {
  // The terminal is looked up outside the loop, so all rounds run in the same one and the lookup
  // is not timed.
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
    // The child becomes `seq`. If exec fails, _exit(127) ends it there, so a second copy of the
    // benchmark never runs on.
    if (pid == 0) {
      ::execlp("seq", "seq", "1", "2000000", static_cast<char *>(nullptr));
      ::_exit(127);
    }
    char buf[65536];
    for (;;) {
      const ssize_t n = ::read(fd, buf, sizeof buf);
      // On Linux, reading the master side fails with EIO once the child has closed its end, so a
      // negative result is the usual end of output here, not only 0.
      if (n <= 0) break;
    }
    ::close(fd);
    ::waitpid(pid, nullptr, 0);
  }
}

void BM_RodarTrueSsh(benchmark::State &s) {
  // Returning before the loop reports the benchmark as skipped and leaves the local ones
  // unaffected.
  if (!remoto) return s.SkipWithError("sem sshd");
  for (auto _ : s) {
    auto r = rodar(remoto->rodar(QStringLiteral("true")));
    if (!r || r->codigo != 0) s.SkipWithError("o comando não terminou");
  }
}

void BM_ExecTrueSsh(benchmark::State &s) {
  if (!remoto) return s.SkipWithError("sem sshd");
  for (auto _ : s) {
    // Goes through the connection `remoto` already holds, so neither side of the comparison pays
    // for a handshake.
    const ResultadoDoExec r = rodar(remoto->ssh()->executar(QStringLiteral("true")));
    if (r.codigo != 0) s.SkipWithError("o exec falhou");
  }
}

// The fixed count becomes part of the name, as in "BM_SaidaPeloTerminal/iterations:3/real_time".
// Changing it here means changing the names given to the collector in main.
BENCHMARK(BM_SaidaPeloTerminal)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_SaidaCruaDoPty)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_RodarTrueSsh)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
BENCHMARK(BM_ExecTrueSsh)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

} // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  ServicosDoTerminal s;
  s.shell = QStringLiteral("/bin/bash");
  QTemporaryDir pasta;
  // Captures `pasta` by reference, and `chaves` below is passed by address: both live in main's
  // frame until the terminals have been closed.
  s.pastaDeTrabalho = [&] { return pasta.path(); };
  ChavesConhecidas chaves;
  s.chaves = &chaves;
  terminais = new Terminais(s);
  QTcpServer livre;
  // Port 0 lets the system pick a free port. The listener is closed before sshd starts, because
  // sshd has to bind that port itself.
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
      // Assigned only after conectar has returned without throwing; on failure the pointer stays
      // null and the throughput benchmarks still run.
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
  // Terminals close while sshd is still up, so the SSH session can end against a live server. The
  // temporary folder, which holds the key, goes last, when main returns.
  rodar(terminais->fecharTodos());
  if (sshd) {
    sshd->kill();
    sshd->waitForFinished();
  }
  return 0;
}
