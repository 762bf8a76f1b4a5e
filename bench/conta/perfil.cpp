// The profile's sync watch against the profile closed: over a database of
// 5,000 conversations and 200,000 messages, 2,000 changes of the
// application state while a synchronisation runs (one every 2 ms, as a
// running synchronisation makes them), with the profile's state listening
// and without it. Prints the statistics reads (and per second) and the UI
// thread's time per notification in both cases, and their ratio.
#include "core/conversa/app_state.h"
#include "data/preferencias/cofre_seguro.h"
#include "ui/conta/profile_page.h"
#include "ui/conta/servicos_da_conta.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <ctime>

namespace {

template <typename T> T esperar(QCoro::Task<T> t) { return QCoro::waitFor(std::move(t)); }
void esperar(QCoro::Task<void> t) { QCoro::waitFor(std::move(t)); }

// The UI thread's own processor time: sleeping between changes does not count.
double cpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

struct Resultado {
  double cpuPorNotificacao = 0;
  double segundos = 0;
  int leituras = 0;
};

Resultado rodar(AppState &s, ProfilePageState *perfil) {
  const int antes = perfil ? perfil->leiturasDeEstatisticas() : 0;
  s.sincronizando = true;
  QElapsedTimer relogio;
  relogio.start();
  double cpu = 0;
  int feitas = 0;
  QEventLoop laco;
  QTimer passo;
  passo.setInterval(2);
  QObject::connect(&passo, &QTimer::timeout, [&] {
    const double c0 = cpuMs();
    s.notifyListeners();
    cpu += cpuMs() - c0;
    if (++feitas == 2000) {
      passo.stop();
      laco.quit();
    }
  });
  passo.start();
  laco.exec();
  s.sincronizando = false;
  // The last change's read lands.
  QElapsedTimer fim;
  fim.start();
  while (fim.elapsed() < 400) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  Resultado r;
  r.cpuPorNotificacao = cpu / feitas;
  r.segundos = double(relogio.elapsed()) / 1000.0;
  r.leituras = perfil ? perfil->leiturasDeEstatisticas() - antes : 0;
  return r;
}

} // namespace

int main(int argc, char **argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  QTemporaryDir pasta;
  auto cofre = std::make_shared<CofreEmMemoria>();
  Store store(pasta.path(), cofre);
  esperar(store.init());
  Db db(pasta.path());
  AppState estado(store, db);
  ServicosDaConta::instance().ganchos.estado = [&estado]() -> AppState & { return estado; };
  const QString conta = estado.contaDasConversas();
  const qint64 agora = QDateTime::currentMSecsSinceEpoch();
  for (int c = 0; c < 5000; ++c) {
    Conversation conv;
    conv.id = QStringLiteral("c%1").arg(c);
    conv.title = conv.id;
    conv.conta = conta;
    conv.createdAt = conv.updatedAt = agora - c;
    esperar(db.upsertConversation(conv));
    QList<Message> ms;
    for (int m = 0; m < 40; ++m) {
      Message msg;
      msg.id = conv.id + QStringLiteral("-m%1").arg(m);
      msg.conversationId = conv.id;
      msg.role = m % 2 ? QStringLiteral("assistant") : QStringLiteral("user");
      msg.createdAt = msg.updatedAt = agora - c * 100 + m;
      ms << msg;
    }
    esperar(db.replaceMessages(conv.id, ms));
  }

  const Resultado fechado = rodar(estado, nullptr);
  auto perfil = std::make_unique<ProfilePageState>();
  perfil->iniciar();
  QElapsedTimer pronto;
  pronto.start();
  while (pronto.elapsed() < 500) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  const Resultado aberto = rodar(estado, perfil.get());

  std::printf("[bench] perfil aberto: %d leituras de estatísticas em %.2f s (%.1f por segundo), %.4f ms de UI por mudança\n",
              aberto.leituras, aberto.segundos, aberto.leituras / aberto.segundos, aberto.cpuPorNotificacao);
  std::printf("[bench] perfil fechado: %.4f ms de UI por mudança\n", fechado.cpuPorNotificacao);
  std::printf("[bench] razão do tempo de UI (aberto/fechado): %.2fx (limite 2x); leituras por segundo %.1f (limite 4)\n",
              aberto.cpuPorNotificacao / std::max(fechado.cpuPorNotificacao, 1e-6), aberto.leituras / aberto.segundos);
  std::fflush(stdout);
  perfil.reset();
  esperar(estado.encerrar());
  return 0;
}
