#pragma once

#include <QCoroTask>
#include <functional>

class Aplicativo;
class AppState;
class ControleDaTela;
struct Vizinhos;
struct GanchosDoTrilho;

// The account on this device: the application state's own account side
// behind its hooks, the tray's usage line, the welcome screen's guest start
// and sign-in screen, and the unread count and usage of the rail, the
// header, the notices and the settings hub.
void ligarContaNoAparelho(Aplicativo &a, std::function<AppState &()> estado, std::function<ControleDaTela &()> tela);
void ligarContaNoTrilho(GanchosDoTrilho &g, std::function<AppState &()> estado);
// The sign-in screen as the page "conta-criar" or "conta-entrar": true once
// the person signed in from it, false when it closed otherwise.
QCoro::Task<bool> abrirTelaDaConta(std::function<ControleDaTela &()> tela, bool criando);
