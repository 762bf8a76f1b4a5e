#pragma once

#include <functional>

class AppState;
struct GanchosDaMensagem;
class VisualizadoresDeArquivo;
class PreviasDeLink;
class ClienteDoVideo;

// The message views' hooks over the conversation engine. `estado` is asked
// at each call, so the hooks may be assigned before the state exists.
void ligarMensagens(GanchosDaMensagem &g, std::function<AppState &()> estado);
// The file viewer's tabs act on the open conversation when none is named.
void ligarVisualizadores(VisualizadoresDeArquivo &v, std::function<AppState &()> estado);
// The generated-video endpoints of the maker-hosted provider, and the
// library folder their files go to.
void ligarVideos(ClienteDoVideo &v, std::function<AppState &()> estado);
// Link previews through the account's service.
void ligarPrevias(PreviasDeLink &p, std::function<AppState &()> estado);
