#pragma once

// Hands the allocator's freed pages back to the system, so that a burst of
// large temporary buffers does not stay in the resident set afterwards.
// Costs a pass over the free lists: call it after such a burst, not often.
void devolverMemoriaLivre();
