#pragma once

#include "core/conversa/vizinhos.h"

class Ferramentas;
struct VizinhosDoTurno;

// The document readers behind the turn's attachments and the agent's file
// tools.
void ligarDocumentos(VizinhosDoTurno &turno, Ferramentas &ferramentas);
// The readable copy of each conversation in the home folder.
void ligarArquivoLocal(Vizinhos::Documentos &d);
