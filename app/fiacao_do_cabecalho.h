#pragma once

#include <functional>

class Aplicativo;
class AppState;
struct GanchosDoMenuDaConversa;
struct GanchosDoDestinoDoAviso;

// The conversation header's menu over the program's database, the state,
// the conversation list's stored changes and the floating windows.
void ligarCabecalho(GanchosDoMenuDaConversa &g, std::function<AppState &()> estado);

// Opening a notice's destination in the main window: conversations through
// the account when it is there, else from this computer's database.
void ligarDestinoDoAviso(GanchosDoDestinoDoAviso &g, Aplicativo &a, std::function<AppState &()> estado);
