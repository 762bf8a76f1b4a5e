#pragma once

#include <functional>

// Termination requests from the operating system (SIGTERM and SIGINT here)
// reach `encerrar` on the event loop, once: the program then shuts down in
// its own order. A second request while that runs ends the process at once.
void ouvirPedidosDeEncerramento(std::function<void()> encerrar);
