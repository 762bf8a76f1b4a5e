#pragma once

#include "app/aplicativo.h"

class AppState;

// The external executors (their catalogue, the client over HTTPS, the
// executions' history and its reconciliation) and the paired executor
// channel, behind the application state's hooks and the pairing link.
void ligarExecutores(AppState &estado, Aplicativo::Executores &executores);
