#pragma once

#include "core/conversa/temporizador.h"

#include <QCoroTask>
#include <chrono>

// The waits of the team space's loops, on a timer a test can fire itself.
namespace equipe {

// Resumes after `intervalo` on a timer of `temporizacao`.
QCoro::Task<void> esperar(Temporizacao temporizacao, std::chrono::milliseconds intervalo);

} // namespace equipe
