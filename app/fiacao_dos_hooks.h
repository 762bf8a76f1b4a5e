#pragma once

#include "core/conversa/vizinhos.h"

// The plugin catalogue, the event bus and the person's hooks behind the
// application state's extension hooks: the plugins' load, the executors, the
// hook catalogue's load and the turn's events.
void ligarHooks(Vizinhos::Extensoes &x);
