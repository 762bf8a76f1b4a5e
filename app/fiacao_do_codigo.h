#pragma once

#include "core/ferramentas/despachante.h"

struct VizinhosDoTurno;

// The language servers behind the dispatcher's hooks, and the turn's choice
// to offer the language tools.
void ligarCodigo(Ferramentas::Ganchos::Linguagem &g, VizinhosDoTurno &turno);

// The project index behind the turn's map and the tools' change reports.
void ligarMapa(Ferramentas::Ganchos &ferramentas, VizinhosDoTurno &turno);

// The test summaries of the validation tool, and the coding scoreboard and
// its consented upload at a code task's closing.
void ligarResumosEMetricas(Ferramentas::Ganchos &ferramentas, VizinhosDoTurno &turno);

// The web previews (files, preview server, the preview page and its
// launches) and the diagnostics page, over the window's pickers and bars.
void ligarPreviasEDiagnostico();
