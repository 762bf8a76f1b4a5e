#include "app/pedido_de_encerramento.h"

// On Windows the session's end and log-off come as window messages
// (WM_QUERYENDSESSION, WM_ENDSESSION), not signals; the window host does not
// pass them on yet.
void ouvirPedidosDeEncerramento(std::function<void()>) {}
