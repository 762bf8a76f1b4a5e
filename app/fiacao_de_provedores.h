#pragma once

#include "core/shell/arranque.h"

#include "llm/fornecedores/runtime_oficial_transport.h"

#include <functional>

struct Vizinhos;
struct GanchosDosProvedores;
class AppState;
class Terminal;

// The vendor coding tools as providers: the one official transport with its
// way to the conversation's SSH terminal, and the application state's
// provider hooks (model lists, readable names, the model that ran).
void ligarProvedores(Vizinhos &vizinhos);

// The official transport's way to a conversation's terminal, given how to
// find the connected SSH terminal of a conversation (none otherwise).
RuntimeOficialTransport::TerminalDaConversa terminalDaConversa(std::function<Terminal *(QString conversaId)> terminalSsh);

// The provider screens: the application state and the system's URL opener.
void ligarTelasDosProvedores(GanchosDosProvedores &g, std::function<AppState &()> estado);

// The provider updater of the main window: the process's, its notices in a
// passing toast of 6 s; npm's own registry setting, when the environment
// gives one, is where it asks for the newest versions.
void ligarAtualizadorDeProvedores(GanchosDoArranque::Provedores &g);
