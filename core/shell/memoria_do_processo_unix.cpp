#include "core/shell/memoria_do_processo.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

void ajustarMemoriaDoProcesso() {
#if defined(__GLIBC__)
  // glibc gives each thread that allocates its own arena, up to eight per
  // core, and an arena keeps what it once held. The UI thread, the render
  // thread and the database worker do nearly all the allocating; two arenas
  // serve them without contention and leave a few megabytes less resident.
  mallopt(M_ARENA_MAX, 2);
#endif
}

