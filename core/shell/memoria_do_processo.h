#pragma once

// Process-wide settings of the memory allocator, made before the first
// thread starts.
void ajustarMemoriaDoProcesso();

// Hands the free room of the allocator's arenas back to the system. After
// work that built and dropped big transient lists, that room stays resident
// otherwise: glibc only returns the top of an arena, and a later small block
// there keeps the rest.
void devolverMemoriaLivre();
