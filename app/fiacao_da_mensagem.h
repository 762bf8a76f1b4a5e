#pragma once

#include <functional>

class AppState;
struct GanchosDaMensagem;

// The message views' hooks over the conversation engine. `estado` is asked
// at each call, so the hooks may be assigned before the state exists.
void ligarMensagens(GanchosDaMensagem &g, std::function<AppState &()> estado);
