#pragma once

class AppState;
class ConducaoDasMissoes;
class MotorDeTurno;
class Tarefas;

// Long missions and durable resume: the missions' store joins start-up and
// shut-down, the turn engine calls the cycle at a turn's start and end, a
// task's end reaches its mission, the completion audit closes every code
// turn, and the resume and mission checks answer the application state.
void ligarMissoes(AppState &estado, MotorDeTurno &motor, Tarefas &tarefas);

// The process's mission driver, over the state, the missions' store and the
// task store.
ConducaoDasMissoes &conducaoDasMissoes();

// The screens of missions: the goal bar's and the long-task card's actions,
// the work cards' resume and cancel, the tasks panel's long tasks, the
// diagnostics' summary, and the long-tasks page from the rail and the
// settings hub.
void ligarTelasDasMissoes();
