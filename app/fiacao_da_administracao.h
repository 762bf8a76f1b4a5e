#pragma once

#include <functional>

class AppState;
class ControleDaTela;
struct GanchosDoTrilho;
struct GanchosDosAjustes;

// The administration: its screens' application state and clock, the rail's
// "Administração" entries (each a page of the layout keyed "admin-" and the
// untranslated title) and the settings hub's administration block.
void ligarAdministracao(std::function<AppState &()> estado);
void ligarAdministracaoNoTrilho(GanchosDoTrilho &g, std::function<AppState &()> estado,
                                std::function<ControleDaTela &()> tela);
void ligarAdministracaoNosAjustes(GanchosDosAjustes &g, std::function<AppState &()> estado);
// The service panel's file picker (an agent's picture).
void ligarPainelDeServico(std::function<ControleDaTela &()> tela);
