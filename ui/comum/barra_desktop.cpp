/*
 * Keeps two process-wide objects that C++ and QML share, both announcing changes through their own
 * `mudou`. One holds a single page with its toggle action, where the latest registration wins; the
 * other holds a depth counter. Registering must come before toggling, because a toggle without a
 * live page and action does nothing.
 */
#include "ui/comum/barra_desktop.h"

#include <QJSEngine>

ComandosDaBarraDesktop &ComandosDaBarraDesktop::instance() {
  static auto *c = new ComandosDaBarraDesktop;
  return *c;
}

ComandosDaBarraDesktop *ComandosDaBarraDesktop::create(QQmlEngine *, QJSEngine *) {
  // The engine would otherwise own what create() returns and delete this static object on
  // shutdown.
  QJSEngine::setObjectOwnership(&instance(), QJSEngine::CppOwnership);
  return &instance();
}

void ComandosDaBarraDesktop::registrarLateral(QObject *pagina, std::function<void()> acao) {
  // Without this, the old page's destruction would clear the new page's action.
  if (_pagina) disconnect(_pagina, nullptr, this, nullptr);
  _pagina = pagina;
  _acao = std::move(acao);
  // A page that goes away without withdrawing leaves no dangling toggle.
  if (pagina) connect(pagina, &QObject::destroyed, this, [this] { _acao = nullptr; Q_EMIT mudou(); });
  Q_EMIT mudou();
}

void ComandosDaBarraDesktop::registrarLateral(QObject *pagina, QJSValue acao) {
  if (!acao.isCallable()) return registrarLateral(pagina, std::function<void()>());
  registrarLateral(pagina, std::function<void()>([acao]() mutable { acao.call(); }));
}

void ComandosDaBarraDesktop::retirarLateral(QObject *pagina) {
  // A replaced page withdrawing late is ignored.
  if (!pagina || pagina != _pagina) return;
  disconnect(_pagina, nullptr, this, nullptr);
  _pagina = nullptr;
  _acao = nullptr;
  Q_EMIT mudou();
}

void ComandosDaBarraDesktop::alternarLateral() {
  if (temLateral()) _acao();
}

NavegacaoDaBarraDesktop &NavegacaoDaBarraDesktop::instance() {
  static auto *n = new NavegacaoDaBarraDesktop;
  return *n;
}

NavegacaoDaBarraDesktop *NavegacaoDaBarraDesktop::create(QQmlEngine *, QJSEngine *) {
  QJSEngine::setObjectOwnership(&instance(), QJSEngine::CppOwnership);
  return &instance();
}

void NavegacaoDaBarraDesktop::empurrou() {
  ++_profundidade;
  Q_EMIT mudou();
}

void NavegacaoDaBarraDesktop::saiu() {
  // An extra exit at depth 0 stays at 0.
  if (_profundidade > 0) --_profundidade;
  Q_EMIT mudou();
}
