#include "core/shell/memoria_do_processo.h"

// The Windows heap needs no setting here, and it releases free room on
// its own.
void ajustarMemoriaDoProcesso() {}


void devolverMemoriaLivre() {}
