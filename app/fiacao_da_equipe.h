#pragma once

class Aplicativo;
struct GanchosDoTrilho;
struct GanchosDoDestinoDoAviso;
class TrilhoDoApp;
struct GanchosDaLista;
struct GanchosDoMenuDaConversa;
class ListaDeConversas;

// The team space: its access state started with the main window, the rail's
// team destination and mark, and a notice's team screen.
void ligarEquipe(Aplicativo &a);
// The conversation list's shared rooms, their marks and opening them.
void ligarEquipeNaLista(GanchosDaLista &g, ListaDeConversas *lista);
// The conversation menu's sharing with people and with a team.
void ligarEquipeNoCabecalho(GanchosDoMenuDaConversa &g);
void ligarEquipeNoTrilho(GanchosDoTrilho &g, TrilhoDoApp *trilho);
void ligarEquipeNoDestinoDoAviso(GanchosDoDestinoDoAviso &g);
