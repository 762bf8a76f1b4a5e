#pragma once

class AppState;
class Ferramentas;
class Tarefas;

// The background command tasks: their store joins start-up and shut-down,
// a task's end reaches the application state, and the task tools join the
// dispatcher.
void ligarTarefas(AppState &estado, Ferramentas &ferramentas, Tarefas &tarefas);
