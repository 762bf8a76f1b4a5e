#pragma once

#include "core/conversa/vizinhos.h"

class AppState;
class Ferramentas;
struct GanchosDosDocumentos;
struct VizinhosDoTurno;

// The document readers behind the turn's attachments and the agent's file
// tools.
void ligarDocumentos(VizinhosDoTurno &turno, Ferramentas &ferramentas);
// The readable copy of each conversation in the home folder.
void ligarArquivoLocal(Vizinhos::Documentos &d);
// The history importers: the import page's services, its place in the
// settings hub and the re-import at start-up.
void ligarImportacoes(AppState &a, GanchosDosDocumentos &g);
// The notes vault: its preference, its gate, its seven tools in the
// dispatcher and among the offered tools.
void ligarCofreObsidian(AppState &a, VizinhosDoTurno &turno, Ferramentas &ferramentas);
