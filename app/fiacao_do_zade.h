#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class AppState;
struct GanchosDoZade;
struct GanchosDaConta;
class ControleDaTela;
class Arranque;

// The chat page's hooks from the application state and the root view's
// hosted pages; the application state's notifications rebuild every page.
void ligarZade(GanchosDoZade &g, std::function<AppState &()> estado, std::function<ControleDaTela &()> tela);
// The welcome screen's and the provider screens' state.
void ligarConta(GanchosDaConta &g, std::function<AppState &()> estado);

// The agent's question to the person ("perguntar_a_pessoa"): nothing at once
// without a root view to show it in; otherwise the person is told when the
// window is in the background, and the dialog answers with the option, the
// typed text, or nothing.
QCoro::Task<std::optional<QString>> perguntarAPessoa(Arranque &arranque, QString pergunta, QStringList opcoes,
                                                     bool outra);
