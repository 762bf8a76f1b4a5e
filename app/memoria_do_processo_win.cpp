#include "app/memoria_do_processo.h"

// The Windows heap needs no setting here.
void ajustarMemoriaDoProcesso() {}
