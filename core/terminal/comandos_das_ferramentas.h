#pragma once

#include "core/ferramentas/despachante.h"

class Terminais;

// The command tools' terminal: each conversation's own, from the registry,
// created by its first command.
void ligarComandosAoTerminal(Ferramentas::Ganchos::Comandos &comandos, Terminais &terminais);
