/*
 * Turns SIGTERM and SIGINT into one call on the event loop. The signal handler writes a byte to a
 * socket pair, and a notifier on the other end reads it and runs the callback outside signal
 * context.
 */
#include "app/pedido_de_encerramento.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int g_canal[2] = {-1, -1};
volatile std::sig_atomic_t g_pedidos = 0;

// Only async-signal-safe calls: the byte wakes the event loop.
void aoReceberSinal(int sinal) {
  g_pedidos = g_pedidos + 1;
  // The signal is blocked while its own handler runs, so the raised one takes its default action
  // when the handler returns.
  if (g_pedidos > 1) {
    std::signal(sinal, SIG_DFL);
    std::raise(sinal);
    return;
  }
  const char b = char(sinal);
  [[maybe_unused]] const auto n = ::write(g_canal[1], &b, 1);
}

} // namespace

void ouvirPedidosDeEncerramento(std::function<void()> encerrar) {
  if (g_canal[0] >= 0) return;
  if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_canal) != 0) return;
  for (int fd : g_canal) ::fcntl(fd, F_SETFD, FD_CLOEXEC);
  auto *aviso = new QSocketNotifier(g_canal[0], QSocketNotifier::Read, QCoreApplication::instance());
  QObject::connect(aviso, &QSocketNotifier::activated, aviso, [aviso, encerrar = std::move(encerrar)] {
    char b = 0;
    [[maybe_unused]] const auto n = ::read(g_canal[0], &b, 1);
    // Disabled before the callback, which may run a nested event loop that would otherwise
    // activate it again.
    aviso->setEnabled(false);
    encerrar();
  });
  struct sigaction acao {};
  acao.sa_handler = aoReceberSinal;
  sigemptyset(&acao.sa_mask);
  acao.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &acao, nullptr);
  sigaction(SIGINT, &acao, nullptr);
}
