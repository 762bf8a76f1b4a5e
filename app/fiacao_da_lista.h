#pragma once

#include <functional>

class Aplicativo;
class AppState;
struct GanchosDaLista;
struct GanchosDoTrilho;
class ControleDaTela;

// The conversation list's hooks over the application state. `estado` is
// asked at each call, so the hooks may be assigned before the state exists.
void ligarGanchosDaLista(GanchosDaLista &g, std::function<AppState &()> estado);

// The rail's and the account menus' hooks over the application state and
// the root view's pages. Destinations whose screens are not built keep their
// defaults, which tell the person so.
void ligarGanchosDoTrilho(GanchosDoTrilho &g, std::function<AppState &()> estado,
                          std::function<ControleDaTela &()> tela);

// The process-wide list over the program's database and preferences, its
// hooks and the state's notifications; the rail's view model with its hooks
// and bars.
void ligarLista(Aplicativo &a);
