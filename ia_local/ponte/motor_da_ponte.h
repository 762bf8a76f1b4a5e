#pragma once

// What the bridge asks of the local engine on behalf of a phone or a team,
// and the wait for a channel's first line.

#include "data/base/json.h"
#include "ia_local/ponte/ponte_do_pc.h"
#include "llm/http.h"

#include <QPointer>
#include <QCoroTask>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class Cancelamento;

namespace ponte {

// The channel's first line, or none when it closes or the time runs out.
QCoro::Task<std::optional<QString>> primeiraLinha(QPointer<CanalDaPonte> canal, std::chrono::milliseconds prazo);

// POST of `corpo` to the engine's chat endpoint with its key; the head within
// `cabeca`.
QCoro::Task<std::unique_ptr<RespostaHttp>> pedirAoMotor(MotorParaPonte motor, Json corpo,
                                                         std::shared_ptr<Cancelamento> cancelamento,
                                                         std::chrono::milliseconds cabeca);

// A team's request streamed from the engine: "parcial" with the whole text at
// most every 400 ms, then "fim" with the text and the piece count, or "erro"
// "motor" with a status other than 200. Other failures throw.
QCoro::Task<void> responderDaEquipe(MotorParaPonte motor, Json corpo, TemposDaPonte tempos,
                                    std::function<void(const Json &)> responder);

} // namespace ponte
