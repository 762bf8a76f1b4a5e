#pragma once

class Aplicativo;
class Ferramentas;
class MensagensEstado;
class TrilhoDoApp;
struct GanchosDoTrilho;
struct GanchosDoDestinoDoAviso;
struct GanchosDasExtensoes;
struct VizinhosDoTurno;

// The messenger: its state over the signed-in account of the application
// state, started with the main window; the rail's presence, the
// connections page's reload, a notice's accounts; and the assistant's
// inbox tools in the turn and the dispatcher.
MensagensEstado &estadoDasMensagens();
void ligarMensageiro(Aplicativo &a, GanchosDoDestinoDoAviso &aviso, GanchosDasExtensoes &extensoes);
void ligarMensageiroNoTrilho(GanchosDoTrilho &g, TrilhoDoApp *trilho);
// The conversation view's file picker and recorder, the list's messenger
// section (its preference and the page it opens); part of ligarMensageiro.
void ligarCompositorESecaoDasMensagens();
void ligarFerramentasDasMensagens(VizinhosDoTurno &turno, Ferramentas &ferramentas);
