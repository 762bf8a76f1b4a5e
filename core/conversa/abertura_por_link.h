#pragma once

// Opening a conversation a link names: here by its local or remote id, or
// fetched from the account first.

#include "sync/qb_sync.h"

#include <QCoroTask>
#include <QString>
#include <functional>

class AppState;

struct VizinhosDoLink {
  // Writes a conversation read from the account into the database (the
  // conversation sync's own applier). Unset: nothing is fetched.
  std::function<QCoro::Task<void>(QbConversation)> aplicar;
  std::function<QCoro::Task<void>()> recarregarLista = []() -> QCoro::Task<void> { co_return; };
  std::chrono::milliseconds prazo = std::chrono::seconds(20);
};

// Whether that conversation is now the open one. Never fails: an account
// failure is one log entry "deep_link_conversa_falhou".
QCoro::Task<bool> abrirConversaPorLink(AppState &estado, QString id, VizinhosDoLink vizinhos);
