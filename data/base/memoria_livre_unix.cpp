#include "data/base/memoria_livre.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

void devolverMemoriaLivre() {
#if defined(__GLIBC__)
  // glibc keeps freed heap (of every thread's arena) mapped; other C
  // libraries here already return large blocks.
  malloc_trim(0);
#endif
}
