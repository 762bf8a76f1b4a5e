#pragma once

// Process-wide settings of the memory allocator, made before the first
// thread starts.
void ajustarMemoriaDoProcesso();


// Hands the allocator's free pages back to the system: once a large answer
// was read and dropped, what it took stays resident otherwise (the
// thresholds above keep up to 4 MB free per arena). Walks every arena: call
// it off the window's thread.
void devolverMemoriaLivre();
