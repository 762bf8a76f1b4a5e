#pragma once

#include "core/ferramentas/despachante.h"

struct VizinhosDoTurno;

// The language servers behind the dispatcher's hooks, and the turn's choice
// to offer the language tools.
void ligarCodigo(Ferramentas::Ganchos::Linguagem &g, VizinhosDoTurno &turno);
