#pragma once

#include "core/conversa/vizinhos.h"

// The plugin catalogue, the event bus and the person's hooks behind the
// application state's extension hooks: the plugins' load, the executors, the
// hook catalogue's load and the turn's events.
void ligarHooks(Vizinhos::Extensoes &x);

// The automations behind the state's hooks: their executor (an agent
// worker of the task store), this device's id and the account exchange
// assigned at start, the document loaded, each worker's end recorded, and
// the pending writes awaited at shut-down.
void ligarAutomacoes(Vizinhos::Extensoes &x);
