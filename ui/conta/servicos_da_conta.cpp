/*
 * Gives C++ and QML the same ServicosDaConta, built on first use, whose estado hook starts out
 * pointing at the application's single state.
 */
#include "ui/conta/servicos_da_conta.h"

#include "core/conversa/app_state.h"

GanchosDaConta::GanchosDaConta() : estado([]() -> AppState & { return AppState::instance(); }) {}

ServicosDaConta &ServicosDaConta::instance() {
  static ServicosDaConta *s = new ServicosDaConta;  // lives as long as the process
  return *s;
}

ServicosDaConta *ServicosDaConta::create(QQmlEngine *, QJSEngine *) {
  QJSEngine::setObjectOwnership(&instance(), QJSEngine::CppOwnership);
  return &instance();
}
