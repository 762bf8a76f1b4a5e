/*
 * Runs a program on a pseudo-terminal made by forkpty and hands its output to the Qt event loop. A
 * start forks, learns over a pipe whether exec worked, and then watches the non-blocking master
 * descriptor; input goes through a queue that is drained as the terminal accepts it. When the
 * terminal closes or the program is killed, _fim closes the descriptor, reaps the child and emits
 * terminou. _fd and _pid carry the state, -1 meaning closed and reaped, and rodando stays true
 * between the two.
 */
#include "core/terminal/pseudo_terminal.h"

#include <QDir>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class PtyUnix final : public PseudoTerminal {
public:
  explicit PtyUnix(QObject *parent) : PseudoTerminal(parent) {}
  ~PtyUnix() override {
    // forkpty makes the child a session leader, so its pid is also a process group id, and the
    // negative value reaches the programs still in that group. No terminou is emitted from here.
    if (_pid > 0) {
      ::kill(-_pid, SIGKILL);
      ::kill(_pid, SIGKILL);
      // A killed child is reaped at once; waiting here is bounded.
      ::waitpid(_pid, nullptr, 0);
    }
    if (_fd >= 0) ::close(_fd);
  }

  bool iniciar(const QString &programa, const QStringList &argumentos, const QString &pasta,
               QProcessEnvironment ambiente, int colunas, int linhas, QString *erro) override {
    if (!ambiente.contains(QStringLiteral("LANG"))) ambiente.insert(QStringLiteral("LANG"), QStringLiteral("en_US.UTF-8"));
    QList<QByteArray> args{QFile::encodeName(programa)};
    for (const QString &a : argumentos) args << a.toLocal8Bit();
    QList<QByteArray> env;
    for (const QString &e : ambiente.toStringList()) env << e.toLocal8Bit();
    // These arrays point into the buffers of args and env, so neither list may change before
    // execve. Building them before the fork spares the child any memory allocation.
    std::vector<char *> argv, envp;
    for (auto &a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto &e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    const QByteArray dir = QFile::encodeName(pasta);
    const QByteArray prog = QFile::encodeName(programa);
    // A pipe closed on exec tells whether the program started.
    int aviso[2];
    if (::pipe2(aviso, O_CLOEXEC) != 0) {
      if (erro) *erro = QString::fromLocal8Bit(std::strerror(errno));
      return false;
    }
    winsize ws{};
    ws.ws_col = ushort(colunas);
    ws.ws_row = ushort(linhas);
    int fd = -1;
    const pid_t pid = ::forkpty(&fd, nullptr, nullptr, &ws);
    if (pid < 0) {
      if (erro) *erro = QString::fromLocal8Bit(std::strerror(errno));
      ::close(aviso[0]);
      ::close(aviso[1]);
      return false;
    }
    if (pid == 0) {
      ::close(aviso[0]);
      // Ignored signals and the blocked mask survive exec; without this reset the program would
      // inherit them from the application.
      for (int s = 1; s < 32; ++s) ::signal(s, SIG_DFL);
      sigset_t nada;
      sigemptyset(&nada);
      ::sigprocmask(SIG_SETMASK, &nada, nullptr);
      // An empty pasta leaves the child in the application's own directory.
      if (!dir.isEmpty() && ::chdir(dir.constData()) != 0) {
        const int e = errno;
        (void)!::write(aviso[1], &e, sizeof e);
        ::_exit(127);
      }
      ::execve(prog.constData(), argv.data(), envp.data());
      const int e = errno;
      (void)!::write(aviso[1], &e, sizeof e);
      ::_exit(127);
    }
    ::close(aviso[1]);
    // Zero bytes mean that exec closed the pipe and the program runs. A whole int is the errno of
    // the failed chdir or execve: a missing pasta sends ENOENT, the child leaves with 127 and is
    // reaped here, and no terminou follows.
    int e = 0;
    ssize_t n;
    do {
      n = ::read(aviso[0], &e, sizeof e);
    } while (n < 0 && errno == EINTR);
    ::close(aviso[0]);
    if (n == sizeof e) {
      ::waitpid(pid, nullptr, 0);
      ::close(fd);
      if (erro) *erro = QStringLiteral("Não consegui iniciar ") + programa + QStringLiteral(": ") +
                        QString::fromLocal8Bit(std::strerror(e));
      return false;
    }
    _pid = pid;
    _fd = fd;
    ::fcntl(_fd, F_SETFL, ::fcntl(_fd, F_GETFL) | O_NONBLOCK);
    ::fcntl(_fd, F_SETFD, FD_CLOEXEC);
    _leitor = new QSocketNotifier(_fd, QSocketNotifier::Read, this);
    connect(_leitor, &QSocketNotifier::activated, this, [this] { _ler(); });
    return true;
  }

  void escrever(const QByteArray &bytes) override {
    if (_fd < 0) return;
    // New bytes go behind those still waiting, so input keeps its order.
    _pendente += bytes;
    _escreverPendente();
  }

  void redimensionar(int colunas, int linhas) override {
    if (_fd < 0) return;
    winsize ws{};
    ws.ws_col = ushort(colunas);
    ws.ws_row = ushort(linhas);
    ::ioctl(_fd, TIOCSWINSZ, &ws);
  }

  void matar() override {
    if (_pid <= 0) return;
    ::kill(_pid, SIGHUP);
    ::kill(_pid, SIGKILL);
    // Waits for the killed child, so terminou is emitted before matar returns.
    _fim(true);
  }

  bool rodando() const override { return _pid > 0; }

private:
  void _escreverPendente() {
    while (!_pendente.isEmpty() && _fd >= 0) {
      const ssize_t n = ::write(_fd, _pendente.constData(), size_t(_pendente.size()));
      if (n > 0) {
        _pendente.remove(0, qsizetype(n));
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && errno == EAGAIN) {
        // The shell is not reading: try again from the event loop.
        if (!_escritor) {
          _escritor = new QSocketNotifier(_fd, QSocketNotifier::Write, this);
          connect(_escritor, &QSocketNotifier::activated, this, [this] {
            // A write notifier keeps firing while the terminal accepts data, so it stays off until
            // a write meets EAGAIN again.
            _escritor->setEnabled(false);
            _escreverPendente();
          });
        }
        _escritor->setEnabled(true);
      }
      return;
    }
  }

  void _ler() {
    // Read what is there, in pieces that keep the event loop turning.
    char buf[65536];
    // At most 16 reads of 64 KiB, 1 MiB in all, per activation; the notifier fires again for what
    // is left.
    for (int volta = 0; volta < 16; ++volta) {
      const ssize_t n = ::read(_fd, buf, sizeof buf);
      if (n > 0) {
        Q_EMIT saida(QByteArray(buf, qsizetype(n)));
        // A slot connected to saida may have called matar, which closes the descriptor.
        if (_fd < 0) return;
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && errno == EAGAIN) return;
      // EIO: the last holder of the terminal's slave side is gone.
      _fim();
      return;
    }
  }

  // May run several times for one program: the descriptor is closed on the first pass, and later
  // passes only try to reap the child.
  void _fim(bool forcar = false) {
    if (_leitor) _leitor->setEnabled(false);
    if (_escritor) _escritor->setEnabled(false);
    if (_fd >= 0) {
      ::close(_fd);
      _fd = -1;
    }
    if (_pid <= 0) return;
    int st = 0;
    if (forcar) {
      ::waitpid(_pid, &st, 0);
    } else if (::waitpid(_pid, &st, WNOHANG) == 0) {
      // The terminal closes a moment before the program is reaped: look
      // again shortly, and end a program that keeps running without it.
      if (++_esperas > 200) {
        ::kill(_pid, SIGKILL);
        ::waitpid(_pid, &st, 0);
      } else {
        QTimer::singleShot(10, this, [this] { _fim(); });
        return;
      }
    }
    // An exit with 3 gives 3; a death by SIGKILL, signal 9, gives 128 + 9 = 137, as shells report
    // it.
    const int codigo = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + (WIFSIGNALED(st) ? WTERMSIG(st) : 0);
    // Cleared before the signal, so slots see rodando() as false and a retry still on its timer
    // returns without a second terminou.
    _pid = -1;
    Q_EMIT terminou(codigo);
  }

  pid_t _pid = -1;
  int _fd = -1;
  QByteArray _pendente;
  QSocketNotifier *_leitor = nullptr;
  QSocketNotifier *_escritor = nullptr;
  int _esperas = 0;
};

} // namespace

std::unique_ptr<PseudoTerminal> PseudoTerminal::criar(QObject *parent) { return std::make_unique<PtyUnix>(parent); }

QString shellLocal() {
  const QString s = qEnvironmentVariable("SHELL");
  if (!s.isEmpty() && QFileInfo(s).isExecutable()) return s;
  return QStringLiteral("/bin/bash");
}
