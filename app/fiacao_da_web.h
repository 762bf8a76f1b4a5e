#pragma once

#include "core/conversa/vizinhos.h"

class Ferramentas;

// The person's web search servers behind the application state's search
// hooks (loaded at boot, watched, asked whether one is active), and the
// system's default applications behind the tool that opens a link or file.
void ligarFerramentasDaWeb(Vizinhos::Ferramentas &v, Ferramentas &ferramentas);

class Aplicativo;

// The agent's question to the person over the chat page's question dialog,
// in every process (answered at once without the root view).
void ligarPerguntas(Aplicativo &a);
