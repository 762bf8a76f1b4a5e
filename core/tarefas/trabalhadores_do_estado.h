#pragma once

#include "core/conversa/vizinhos.h"

class AppState;
class CoordenadorEquipes;
class Permissoes;
class Tarefas;

// The two sides of delegated workers meet here: the application state's
// six callbacks go onto the store, and the store's worker operations become
// the state's task hooks (the child conversations' tool checks, events and
// tokens, and the follower's binding and end).
void ligarTrabalhadores(Tarefas &tarefas, AppState &estado);
void ligarVizinhosDosTrabalhadores(Vizinhos::Tarefas &v, Tarefas &tarefas);

// The team coordinator's hooks: its front starter (a worker of the plan's
// conversation, its ownership as the scope), its load, a task's end moving
// its front on, and its pending starts and writes at shut-down.
void ligarEquipesAoEstado(Vizinhos::Equipe &v, CoordenadorEquipes &equipes, Tarefas &tarefas, Permissoes &permissoes);
