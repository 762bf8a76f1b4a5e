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
  // It also raises its thresholds as large blocks come and go (up to 32 MB
  // mapped apart, 64 MB of free space kept at an arena's top), and a trim
  // never hands back the top of a worker's arena: a large answer decoded on
  // a worker stayed resident once freed (30 MB over 100,000 accounts online).
  // Fixed thresholds keep that to a few megabytes.
  mallopt(M_MMAP_THRESHOLD, 4 << 20);
  mallopt(M_TRIM_THRESHOLD, 4 << 20);
#endif
}


void devolverMemoriaLivre() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}
