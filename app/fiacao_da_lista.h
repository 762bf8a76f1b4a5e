#pragma once

#include <functional>

class Aplicativo;
class AppState;
struct GanchosDaLista;

// The conversation list's hooks over the application state. `estado` is
// asked at each call, so the hooks may be assigned before the state exists.
void ligarGanchosDaLista(GanchosDaLista &g, std::function<AppState &()> estado);

// The process-wide list over the program's database and preferences, its
// hooks and the state's notifications.
void ligarLista(Aplicativo &a);
