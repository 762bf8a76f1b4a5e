#pragma once

// Process-wide settings of the memory allocator, made before the first
// thread starts.
void ajustarMemoriaDoProcesso();

