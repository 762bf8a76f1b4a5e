#pragma once

// Whether a turn must act on the project, and the execution record it
// starts with. Nothing here asks a model: fixed patterns on the request
// decide.

#include "data/registros/execucao_da_tarefa.h"

#include <QString>
#include <optional>

class ConclusaoDeterministica {
public:
  // The record of a person's request in code mode (outside QB mode) that
  // asks for an action; none for a question, an analysis or chat.
  static std::optional<ExecucaoDaTarefa> iniciar(qint64 agora, bool modoQb, bool modoCodigo, const QString &pedido);
  // A turn that began changing files, or a long mission's material action,
  // without a record.
  static ExecucaoDaTarefa iniciarPorAlteracao(qint64 agora, const QString &pedido);
  static ExecucaoDaTarefa iniciarPorAcaoDaMissao(qint64 agora, const QString &pedido);

  // Whitespace runs collapsed, trimmed.
  static QString normalizar(const QString &pedido);
  // The stored form: at most 220 characters, else 217 and "…".
  static QString pedidoGuardado(const QString &normalizado);
  static bool pedeAcao(const QString &normalizado);
  static bool exigeAlteracaoNoPedido(const QString &normalizado);
};
