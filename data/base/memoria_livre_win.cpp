#include "data/base/memoria_livre.h"

// The Windows heap decommits large freed blocks by itself.
void devolverMemoriaLivre() {}
