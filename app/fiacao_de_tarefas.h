#pragma once

class AppState;
class Ferramentas;
class Tarefas;

// The background tasks: the store joins start-up and shut-down, a task's
// end reaches the application state, the state and the store join for
// delegated workers, the team coordinator for agent teams, and the task,
// worker and team tools join the dispatcher.
void ligarTarefas(AppState &estado, Ferramentas &ferramentas, Tarefas &tarefas);

class Aplicativo;

// The tasks panel: its services, the work area's "Tarefas" side panel and
// its unseen-failure badge, the work cards' button and a notice's "Tarefas"
// destination.
void ligarPainelDeTarefas(Aplicativo &a);
