#pragma once

// Frames, the UI thread's busy share and resident memory of a window while
// something is fed to it on a 20 ms clock, measured in a process of its own
// per phase, shared by the benchmarks of the chat page while it streams.
#include "bench/status_do_processo.h"
#include "data/registros/message.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QQuickWindow>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <optional>
#include <vector>

namespace fluxo {

// One message of the conversation the page shows: the i-th, a second apart.
inline Message mensagem(int i, const QString &papel, const QString &texto, const QString &status = QStringLiteral("completed")) {
  Message m;
  m.id = QStringLiteral("m%1").arg(i);
  m.conversationId = QStringLiteral("c1");
  m.role = papel;
  m.status = status;
  m.createdAt = 1'760'000'000'000 + i * 1000;
  m.updatedAt = m.createdAt;
  ContentPart p;
  p.texto = texto;
  m.parts = {p};
  return m;
}

struct Medida {
  // `anonimaMb`: the resident set without the pages of mapped files (the
  // code the phase ran for the first time is among those).
  double mediana = 0, p95 = 0, ocupado = 0, rssMb = 0, anonimaMb = 0;
  int quadros = 0;
};

// Milliseconds of processor time the calling (UI) thread has used.
inline double cpuDaThread() {
#if defined(Q_OS_UNIX)
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
#else
  return 0;
#endif
}

// The start of a frame: the update request the render loop answers by
// polishing, synchronising and drawing.
class InicioDoQuadro : public QObject {
public:
  InicioDoQuadro(QElapsedTimer &relogio) : _relogio(relogio) {}
  qint64 inicio = -1;

protected:
  bool eventFilter(QObject *o, QEvent *e) override {
    if (e->type() == QEvent::UpdateRequest && inicio < 0) inicio = _relogio.nsecsElapsed();
    return QObject::eventFilter(o, e);
  }

private:
  QElapsedTimer &_relogio;
};

// Runs `passo` on a 20 ms clock until `vezes` steps are due, and measures
// the frames and the processor time of the UI thread over the wall time.
inline Medida medir(QQuickWindow *janela, int vezes, const std::function<void(int)> &passo) {
  std::vector<double> quadros;
  QElapsedTimer relogio;
  relogio.start();
  InicioDoQuadro inicio(relogio);
  janela->installEventFilter(&inicio);
  auto c1 = QObject::connect(janela, &QQuickWindow::beforeFrameBegin, janela, [&] {
    if (inicio.inicio < 0) inicio.inicio = relogio.nsecsElapsed();
  }, Qt::DirectConnection);
  auto c2 = QObject::connect(janela, &QQuickWindow::afterFrameEnd, janela, [&] {
    if (inicio.inicio >= 0) quadros.push_back((relogio.nsecsElapsed() - inicio.inicio) / 1e6);
    inicio.inicio = -1;
  }, Qt::DirectConnection);
  const double cpuNoComeco = cpuDaThread();
  const qint64 comeco = relogio.nsecsElapsed();
  QEventLoop laco;
  int n = 0;
  QTimer t;
  t.setTimerType(Qt::PreciseTimer);
  t.setInterval(20);
  // The pieces arrive on the clock, 50 a second, whether the window keeps
  // up or not: a late tick applies every piece due by then.
  QObject::connect(&t, &QTimer::timeout, [&] {
    const int devido = int((relogio.nsecsElapsed() - comeco) / 20'000'000) + 1;
    if (n >= vezes) {
      t.stop();
      QTimer::singleShot(200, &laco, &QEventLoop::quit);
      return;
    }
    n = std::min(vezes, devido);
    passo(n - 1);
  });
  t.start();
  laco.exec();
  const double total = (relogio.nsecsElapsed() - comeco) / 1e6;
  janela->removeEventFilter(&inicio);
  QObject::disconnect(c1);
  QObject::disconnect(c2);
  Medida m;
  m.quadros = int(quadros.size());
  if (!quadros.empty()) {
    std::sort(quadros.begin(), quadros.end());
    m.mediana = quadros[quadros.size() / 2];
    m.p95 = quadros[std::min(quadros.size() - 1, size_t(quadros.size() * 0.95))];
  }
  m.ocupado = (cpuDaThread() - cpuNoComeco) / total;
  m.rssMb = rssMb();
  m.anonimaMb = anonimaMb();
  return m;
}

inline void imprimir(const char *nome, const Medida &m) {
  std::printf("%-28s quadros %5d  mediana %7.2f ms  p95 %7.2f ms  UI ocupada %5.1f%%  RSS %7.1f MB (anônima %.1f)\n",
              nome, m.quadros, m.mediana, m.p95, m.ocupado * 100, m.rssMb, m.anonimaMb);
}

inline void razoes(const char *nome, const Medida &a, const Medida &b) {
  std::printf("razões %-20s mediana %.2f  p95 %.2f  UI ocupada %.2f  RSS %.2f\n", nome,
              a.mediana / std::max(0.01, b.mediana), a.p95 / std::max(0.01, b.p95), a.ocupado / std::max(0.001, b.ocupado),
              a.rssMb / std::max(0.1, b.rssMb));
}

// One run as its own process: the line it prints, read back, with the
// phase's own figures after the common ones.
inline std::optional<Medida> rodarFase(const char *fase, std::vector<double> *extras = nullptr) {
  QProcess p;
  p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--fase"), QString::fromLatin1(fase)});
  if (!p.waitForFinished(300000) || p.exitCode() != 0) return std::nullopt;
  for (const QByteArray &l : p.readAllStandardOutput().split('\n')) {
    const QList<QByteArray> c = l.trimmed().split(' ');
    if (c.size() >= 7 && c[0] == "medida") {
      Medida m;
      m.quadros = c[1].toInt();
      m.mediana = c[2].toDouble();
      m.p95 = c[3].toDouble();
      m.ocupado = c[4].toDouble();
      m.rssMb = c[5].toDouble();
      m.anonimaMb = c[6].toDouble();
      if (extras) {
        extras->clear();
        for (qsizetype i = 7; i < c.size(); ++i) extras->push_back(c[i].toDouble());
      }
      return m;
    }
  }
  return std::nullopt;
}

inline double mediana(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// Each figure's median over the runs.
inline Medida medianaDe(const std::vector<Medida> &v) {
  auto de = [&](double Medida::*campo) {
    std::vector<double> x;
    for (const Medida &m : v) x.push_back(m.*campo);
    return mediana(x);
  };
  Medida m;
  m.mediana = de(&Medida::mediana);
  m.p95 = de(&Medida::p95);
  m.ocupado = de(&Medida::ocupado);
  m.rssMb = de(&Medida::rssMb);
  m.anonimaMb = de(&Medida::anonimaMb);
  std::vector<double> q;
  for (const Medida &x : v) q.push_back(x.quadros);
  m.quadros = int(mediana(q));
  return m;
}

// The line a phase prints for `rodarFase`, with figures of its own.
inline void relatar(const Medida &m, const std::vector<double> &extras = {}) {
  std::printf("medida %d %.3f %.3f %.4f %.1f %.1f", m.quadros, m.mediana, m.p95, m.ocupado, m.rssMb, m.anonimaMb);
  for (const double x : extras) std::printf(" %.4f", x);
  std::printf("\n");
  std::fflush(stdout);
}

} // namespace fluxo
