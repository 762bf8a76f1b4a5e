#pragma once

#include <functional>

class AppState;
struct GanchosDaMensagem;
class VisualizadoresDeArquivo;
class PreviasDeLink;

// The message views' hooks over the conversation engine. `estado` is asked
// at each call, so the hooks may be assigned before the state exists.
void ligarMensagens(GanchosDaMensagem &g, std::function<AppState &()> estado);
// The file viewer's tabs act on the open conversation when none is named.
void ligarVisualizadores(VisualizadoresDeArquivo &v, std::function<AppState &()> estado);
// Link previews through the account's service.
void ligarPrevias(PreviasDeLink &p, std::function<AppState &()> estado);
