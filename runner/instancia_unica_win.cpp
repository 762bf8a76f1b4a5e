#include "runner/instancia_unica.h"

// Windows keeps one instance with its session's mutex and window (runner/
// windows); a named pipe of this guard is the user's by its access option.
QString InstanciaUnica::pastaDoSocket(const QString &) { return {}; }

bool InstanciaUnica::mesmoUsuario(qintptr) { return true; }
