#pragma once

#include <functional>

class AppState;
struct GanchosDaMensagem;

// The code review of an answer's turn: the message views' "Revisar" opens
// the review dialog over the state's review operations.
void ligarRevisoes(GanchosDaMensagem &mensagens, std::function<AppState &()> estado);
