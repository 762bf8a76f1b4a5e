#pragma once

class AppState;
struct VizinhosDoTurno;

// The assistant's configuration: the personality instruction of the store,
// the agent profiles (loaded at start-up, read by the turn, over the
// projects service).
void ligarConfiguracao(AppState &estado, VizinhosDoTurno &turno);
