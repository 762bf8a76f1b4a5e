#pragma once

#include "core/conversa/vizinhos.h"

class Ferramentas;

// The person's web search servers behind the application state's search
// hooks (loaded at boot, watched, asked whether one is active), and the
// system's default applications behind the tool that opens a link or file.
void ligarFerramentasDaWeb(Vizinhos::Ferramentas &v, Ferramentas &ferramentas);

class Aplicativo;
struct PerguntaParaPessoa;

// The question hook of every process over a question dialog: refused at
// once without the root view, else the person is told they are needed and
// the dialog answers. The chat page's dialog is handed in once it exists;
// until then the hook stays unset and the question tool is not offered.
using DialogoDePergunta = std::function<QCoro::Task<std::optional<QString>>(PerguntaParaPessoa)>;
void ligarPerguntas(Aplicativo &a, DialogoDePergunta dialogo);
