#pragma once

struct GanchosDosAjustes;
struct GanchosDasExtensoes;
class AppState;

// The settings hub over the process's state, store and window; the openers
// of the pages that are built. The others keep their defaults: the hub
// shows their titles over the sentence that they are not in this version.
void ligarGanchosDosAjustes(GanchosDosAjustes &g);
// The skills page over the process's state and MCP service; the account's
// hooks wait for the account service.
void ligarGanchosDasExtensoes(GanchosDasExtensoes &g);
void ligarAjustes();
