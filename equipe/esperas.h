#pragma once

#include "core/conversa/temporizador.h"
#include "data/base/json.h"

#include <QCoroTask>
#include <chrono>

// The waits of the team space's loops, on a timer a test can fire itself.
namespace equipe {

// Resumes after `intervalo` on a timer of `temporizacao`.
QCoro::Task<void> esperar(Temporizacao temporizacao, std::chrono::milliseconds intervalo);

// The request's answer, or a failure without status (the service's "took too
// long" sentence) once `prazo` passes on a timer of `temporizacao`. The
// request left behind runs on, and its answer is dropped.
QCoro::Task<Json> comPrazo(QCoro::Task<Json> pedido, Temporizacao temporizacao, std::chrono::milliseconds prazo);

} // namespace equipe
