#pragma once

class Aplicativo;
struct GanchosDoTrilho;
struct GanchosDoDestinoDoAviso;
class TrilhoDoApp;

// The team space: its access state started with the main window, the rail's
// team destination and mark, and a notice's team screen.
void ligarEquipe(Aplicativo &a);
void ligarEquipeNoTrilho(GanchosDoTrilho &g, TrilhoDoApp *trilho);
void ligarEquipeNoDestinoDoAviso(GanchosDoDestinoDoAviso &g);
