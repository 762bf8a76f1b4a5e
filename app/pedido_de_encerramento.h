#pragma once

#include <chrono>
#include <functional>

// Termination requests from the operating system (SIGTERM and SIGINT here;
// the session's end and log-off on Windows) reach `encerrar` on the event
// loop, once: the program then shuts down in its own order. A second signal
// while that runs ends the process at once.
void ouvirPedidosDeEncerramento(std::function<void()> encerrar);

// For a request the system considers answered when the call returns (it may
// end the process right after): starts `encerrar` and keeps the event loop
// turning until the program quits, at most `prazo`. True when it quit in time.
bool encerrarAntesDeResponder(const std::function<void()> &encerrar, std::chrono::milliseconds prazo);
