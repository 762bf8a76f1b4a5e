#include "ui/area/previa_na_tela.h"

// The web view comes with the program's own libraries here: nothing to
// install.
QCoro::Task<bool> WebViewRuntime::instalarSeDisponivel() { co_return false; }
