/*
 * Hands C++ and QML one process-wide object, whose state hook looks up AppState only when called.
 */
#include "ui/provedores/servicos_dos_provedores.h"

#include "core/conversa/app_state.h"

GanchosDosProvedores::GanchosDosProvedores() : estado([]() -> AppState & { return AppState::instance(); }) {}

ServicosDosProvedores &ServicosDosProvedores::instance() {
  static ServicosDosProvedores *s = new ServicosDosProvedores;  // lives as long as the process
  return *s;
}

ServicosDosProvedores *ServicosDosProvedores::create(QQmlEngine *, QJSEngine *) {
  // Keeps the QML engine from deleting the object C++ still uses.
  QJSEngine::setObjectOwnership(&instance(), QJSEngine::CppOwnership);
  return &instance();
}
