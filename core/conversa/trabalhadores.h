#pragma once

// What the application state and the task store share of a delegated
// worker: the task as the state reads it, the parent's photograph taken at
// delegation, and the isolation texts the state writes on the task.

#include "core/config/perfis_agente.h"

#include <QString>
#include <QStringList>
#include <optional>

// A worker's task, as the application state needs it.
struct Trabalhador {
  QString id;
  QString titulo;
  QString comando;  // the instruction
  QString conversaId;  // the parent
  QString conversaFilhaId;
  QString escopo;
  qint64 orcamentoTokens = 0;
  std::optional<PerfilAgenteSnapshot> perfil;
};

// The parent as the worker inherits it.
struct FotografiaDelegacao {
  QString conta;
  QString projeto;
  QStringList ferramentas;
};

// Where a worker works and what keeps it apart, as shown on its task.
struct IsolamentoDoTrabalhador {
  QString pasta;
  QString alvo;
  QString nivel;
  QString mecanismo;
};

// The sentence of a parent conversation that is gone.
QString paiSumiu();
