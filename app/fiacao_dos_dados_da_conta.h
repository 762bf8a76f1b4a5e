#pragma once

#include <QString>
#include <functional>
#include <optional>

class Aplicativo;
class AppState;
class SincroniaDaConta;
class CofreSshDaConta;
struct Projeto;
struct Servidor;

// The account's other data on this device: the memory merge, the MCP
// definitions, the automations, the house tool server and cloud machine,
// the SSH key vault and conversations opened from links.
void ligarDadosDaConta(Aplicativo &a, std::function<AppState &()> estado);

SincroniaDaConta &sincroniaDaConta();
CofreSshDaConta &cofreSshDaConta();
// An adopted SSH connection's key to the account's vault, not waited for.
void guardarChaveNaContaSemEsperar(Projeto p, Servidor s, std::optional<QString> senha);
