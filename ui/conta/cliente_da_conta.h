#pragma once

#include "core/conversa/app_state.h"
#include "sync/qb_sync.h"
#include "ui/conta/servicos_da_conta.h"

#include <QCoroTask>
#include <memory>

// A fresh client of the account service for one load: the sync provider's
// address and key, 20 s. None when nobody is signed in (or no state is
// wired).
inline QCoro::Task<std::unique_ptr<QbSync>> clienteDaConta() {
  GanchosDaConta &g = ServicosDaConta::instance().ganchos;
  if (!g.estado) co_return std::unique_ptr<QbSync>();
  AppState &s = g.estado();
  const std::optional<ProviderProfile> p = s.syncProvider();
  if (!p) co_return std::unique_ptr<QbSync>();
  const QString base = p->baseUrl;
  auto leitura = s.keyOf(p->id);
  const QString chave = co_await leitura;
  co_return std::make_unique<QbSync>(base, chave, std::chrono::seconds(20));
}

// The application state the account screens read; null when unwired.
inline AppState *estadoDaConta() {
  GanchosDaConta &g = ServicosDaConta::instance().ganchos;
  return g.estado ? &g.estado() : nullptr;
}

// The failure's own sentence: an account failure's human message, any
// other failure's text, without a leading "Exception: ".
QString textoDaFalhaDaConta(const std::exception_ptr &falha);
