#pragma once

#include "core/conversa/vizinhos.h"

// The person's web search servers behind the application state's search
// hooks: loaded at boot, watched, and asked whether one is active.
void ligarPesquisaWeb(Vizinhos::Ferramentas &v);
