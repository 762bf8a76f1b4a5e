#pragma once

// The three actions a hook can save: a desktop notice, a command started as
// a background task, and the event posted to an HTTPS address.

#include "core/extensoes/eventos_vexora.h"

#include <QSslCertificate>

struct ServicosDosHooks {
  // A desktop notice under the default id.
  std::function<QCoro::Task<void>(QString texto, QString titulo)> avisar;
  // Starts the command as the agent's background task of the conversation;
  // throws the gate's or the task service's sentence.
  std::function<QCoro::Task<void>(QString comando, QString conversaId, QString titulo)> iniciarComando;
  // The external-network gate; throws when refused.
  std::function<QCoro::Task<void>(QString pedido)> exigirRede;
  // Authorities trusted besides the system's (tests only).
  QList<QSslCertificate> autoridadesExtras;
  Temporizacao temporizacao = temporizacaoDoQt();
};

EventosVexora::Executor executorDeAviso(ServicosDosHooks s);
EventosVexora::Executor executorDeComando(ServicosDosHooks s);
EventosVexora::Executor executorHttp(ServicosDosHooks s);

// Registers the three, in the order the bus expects.
void registrarExecutoresDeHook(EventosVexora &barramento, const ServicosDosHooks &s);
