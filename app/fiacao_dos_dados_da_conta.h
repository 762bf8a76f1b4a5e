#pragma once

#include <functional>

class Aplicativo;
class AppState;
class SincroniaDaConta;
class CofreSshDaConta;

// The account's other data on this device: the memory merge, the MCP
// definitions, the automations, the house tool server and cloud machine,
// the SSH key vault and conversations opened from links.
void ligarDadosDaConta(Aplicativo &a, std::function<AppState &()> estado);

SincroniaDaConta &sincroniaDaConta();
CofreSshDaConta &cofreSshDaConta();
