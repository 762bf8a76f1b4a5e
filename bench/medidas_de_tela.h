#pragma once

// Time to a screen's first frame and the median of a few rounds, shared by
// the benchmarks that set a page of ours beside bare Qt Quick.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace bancada {

inline double mediana(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// The median of `n` rounds of `f`, each returning its milliseconds.
inline double vezes(int n, const std::function<double()> &f) {
  std::vector<double> v;
  for (int i = 0; i < n; ++i) v.push_back(f());
  return mediana(v);
}

inline void razao(const char *rotulo, double projeto, double limite) {
  std::printf("[bench] %s: projeto %.3f ms, limite %.3f ms, razão %.2fx\n", rotulo, projeto, limite,
              limite > 0 ? projeto / limite : 0.0);
}

// The visible item named `nome` under `i`, searched depth first.
inline QQuickItem *achar(QQuickItem *i, const QString &nome) {
  if (!i) return nullptr;
  if (i->objectName() == nome && i->isVisible()) return i;
  for (QQuickItem *c : i->childItems())
    if (QQuickItem *a = achar(c, nome)) return a;
  return nullptr;
}

// Milliseconds from creating the window of `qml` to the first frame in which
// the item named `nome` is shown; 0 when it never is (then `semItem`, if
// given, sees the window to say why).
inline double primeiroQuadro(QQmlEngine &motor, const QByteArray &qml, const QString &nome,
                             const std::function<void(QQuickWindow &)> &semItem = {}) {
  QElapsedTimer relogio;
  relogio.start();
  QQmlComponent c(&motor);
  c.setData(qml, QUrl(QStringLiteral("qrc:/bancada/Janela.qml")));
  std::unique_ptr<QQuickWindow> janela(qobject_cast<QQuickWindow *>(c.create()));
  if (!janela) {
    std::fprintf(stderr, "%s\n", qPrintable(c.errorString()));
    return 0;
  }
  double ms = 0;
  QObject::connect(janela.get(), &QQuickWindow::frameSwapped, janela.get(), [&] {
    if (ms == 0 && achar(janela->contentItem(), nome)) ms = relogio.nsecsElapsed() / 1e6;
  });
  janela->show();
  while (ms == 0 && relogio.elapsed() < 60'000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  if (ms == 0) {
    std::fprintf(stderr, "sem %s em %lld ms\n", qPrintable(nome), relogio.elapsed());
    if (semItem) semItem(*janela);
  }
  return ms;
}

}  // namespace bancada
