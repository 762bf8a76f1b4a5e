#pragma once

#include "core/ferramentas/despachante.h"

struct VizinhosDoTurno;

// The language servers behind the dispatcher's hooks, and the turn's choice
// to offer the language tools.
void ligarCodigo(Ferramentas::Ganchos::Linguagem &g, VizinhosDoTurno &turno);

// The project index behind the turn's map and the tools' change reports.
void ligarMapa(Ferramentas::Ganchos &ferramentas, VizinhosDoTurno &turno);
