#pragma once

#include <QString>

class AppState;
class Ferramentas;
struct ServicosDoTerminal;
struct VizinhosDoTurno;

// The Git tools, the command snapshots and the isolated work areas: their
// branches join the dispatcher and their hooks are assigned.
void ligarGit(AppState &estado, VizinhosDoTurno &turno, Ferramentas &ferramentas, ServicosDoTerminal &terminal);

// Queues one live inspection of the area the answer's turn works in (after
// the session's pending work); nothing without a held area.
void agendarInspecaoDaArea(AppState &estado, const QString &conversaId, const QString &mensagemId);
