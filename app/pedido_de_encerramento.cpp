#include "app/pedido_de_encerramento.h"

#include <QEventLoop>
#include <QTimer>

bool encerrarAntesDeResponder(const std::function<void()> &encerrar, std::chrono::milliseconds prazo) {
  QEventLoop laco;
  // The application's quit ends every running loop, this one included.
  QTimer::singleShot(prazo, &laco, [&laco] { laco.exit(1); });
  encerrar();
  return laco.exec() != 1;
}
