/*
 * Answers false for both instruction sets without asking the system anything.
 */
#include "ia_local/instrucoes_do_processador.h"

std::pair<bool, bool> instrucoesDoProcessador() { return {false, false}; }
