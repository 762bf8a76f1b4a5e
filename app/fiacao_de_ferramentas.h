#pragma once

class AppState;
struct VizinhosDoTurno;

// The projects, the tool runtime and the turn checkpoints behind the
// application state's project and tool hooks, and the turn's tool list.
void ligarProjetosEFerramentas(AppState &estado, VizinhosDoTurno &turno);
