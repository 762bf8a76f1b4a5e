#pragma once

#include "core/conversa/vizinhos.h"

class AppState;
class Tarefas;

// The two sides of delegated workers meet here: the application state's
// six callbacks go onto the store, and the store's worker operations become
// the state's task hooks (the child conversations' tool checks, events and
// tokens, and the follower's binding and end).
void ligarTrabalhadores(Tarefas &tarefas, AppState &estado);
void ligarVizinhosDosTrabalhadores(Vizinhos::Tarefas &v, Tarefas &tarefas);

