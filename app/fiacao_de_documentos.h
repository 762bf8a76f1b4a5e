#pragma once

class Ferramentas;
struct VizinhosDoTurno;

// The document readers behind the turn's attachments and the agent's file
// tools.
void ligarDocumentos(VizinhosDoTurno &turno, Ferramentas &ferramentas);
