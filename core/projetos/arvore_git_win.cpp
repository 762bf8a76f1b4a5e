#include "core/projetos/processo_git.h"

#include <QProcess>

namespace arvore_git {

void preparar(QProcess &) {}

// Git for Windows' helpers end with their parent's console.
void encerrar(QProcess &p) { p.kill(); }

} // namespace arvore_git
