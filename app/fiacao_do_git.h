#pragma once

class AppState;
class Ferramentas;
struct ServicosDoTerminal;
struct VizinhosDoTurno;

// The Git tools, the command snapshots and the isolated work areas: their
// branches join the dispatcher and their hooks are assigned.
void ligarGit(AppState &estado, VizinhosDoTurno &turno, Ferramentas &ferramentas, ServicosDoTerminal &terminal);
