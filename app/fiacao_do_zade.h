#pragma once

#include <functional>

class AppState;
struct GanchosDoZade;
struct GanchosDaConta;
class ControleDaTela;

// The chat page's hooks from the application state and the root view's
// hosted pages; the application state's notifications rebuild every page.
void ligarZade(GanchosDoZade &g, std::function<AppState &()> estado, std::function<ControleDaTela &()> tela);
// The welcome screen's and the provider screens' state.
void ligarConta(GanchosDaConta &g, std::function<AppState &()> estado);
