#pragma once

// Time to a screen's first frame, shared by the benchmarks that set a page
// of ours beside bare Qt Quick.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <cstdio>
#include <functional>
#include <memory>

namespace bancada {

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
