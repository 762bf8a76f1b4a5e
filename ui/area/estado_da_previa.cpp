/*
 * Keeps the embedded preview's loaded or failed state; the first failure tries to install the web
 * view runtime and, if that works, raises `_geracao`, while a later one is stored as the error.
 */
#include "ui/area/estado_da_previa.h"

#include "data/base/espera.h"
#include "ui/area/previa_na_tela.h"

#include <QPointer>

void EstadoDaPrevia::carregou() {
  if (_pronto || !_erro.isEmpty()) return;
  _pronto = true;
  Q_EMIT mudou();
}

void EstadoDaPrevia::falhou(const QString &motivo) {
  if (_pronto || !_erro.isEmpty()) return;
  if (_instalacaoTentada) {
    _erro = motivo.isEmpty() ? QStringLiteral("a prévia embutida não iniciou") : motivo;
    Q_EMIT mudou();
    return;
  }
  _instalacaoTentada = true;
  // Passed as parameters, not captures: the coroutine frame keeps them after the closure is gone.
  // `eu` is checked after each wait.
  [](QPointer<EstadoDaPrevia> eu, QString motivo) -> QCoro::Task<void> {
    const bool instalou = co_await WebViewRuntime::instalarSeDisponivel();
    if (!eu) co_return;
    if (!instalou) {
      eu->_instalacaoTentada = true;
      eu->_erro = motivo.isEmpty() ? QStringLiteral("a prévia embutida não iniciou") : motivo;
      Q_EMIT eu->mudou();
      co_return;
    }
    const std::function<void(QObject *, Espera::Chegou)> nada = [](QObject *, Espera::Chegou) {};
    Espera pausa(eu.data(), 700, nada);
    co_await pausa;
    if (!eu) co_return;
    ++eu->_geracao;
    Q_EMIT eu->mudou();
  }(this, motivo);
}
