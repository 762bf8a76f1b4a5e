#pragma once

#include <QStringList>

class Aplicativo;

// Wires the process-wide services into the hooks of start-up, of the window
// and of the services below them, one neighbour at a time. Runs before the
// program's own configuration, which may replace any of them.
void ligarServicos(Aplicativo &aplicativo);

// The neighbours whose service is not built yet: their hook groups keep their
// defaults, and nothing here assigns them. An entry names a group
// ("estado.terminais") or a single hook ("transportes.runtimeOficial"); the wiring
// test holds every other hook to being assigned.
const QStringList &vizinhosPorConstruir();

// The model transports' hooks (part of `ligarServicos`): the failure reader,
// the engine fallback's neighbours, the house service's device id.
void ligarTransportes();
