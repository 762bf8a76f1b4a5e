#pragma once

#include "data/base/falha_lida.h"

#include <QStringList>
#include <exception>
#include <optional>

class Aplicativo;

// Wires the process-wide services into the hooks of start-up, of the window
// and of the services below them, one neighbour at a time. Runs before the
// program's own configuration, which may replace any of them.
void ligarServicos(Aplicativo &aplicativo);

// The neighbours whose service is not built yet: their hook groups keep their
// defaults, and nothing here assigns them. An entry names a group
// ("estado.terminais") or a single hook ("transportes.gemini"); the wiring
// test holds every other hook to being assigned.
const QStringList &vizinhosPorConstruir();

// What the lower layers read of a failed model call (its status and kind).
std::optional<FalhaLida> lerFalhaDeModelo(const std::exception_ptr &erro);
