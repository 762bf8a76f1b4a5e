#include "data/preferencias/cofre_seguro.h"

// The Windows credential vault is always there; its own error text says why.
QString cofreSemServico() { return {}; }
