#pragma once

// A local server runs as a process tree of its own (data/base/
// arvore_de_processos.h), so that closing the channel ends every process it
// started, not only the shell.

#include "data/base/arvore_de_processos.h"

#include <QProcess>
#include <QString>

namespace arvore_mcp {
// The shell with the stored command unchanged ("/bin/sh" "-c" here, "cmd"
// "/c" with native arguments on Windows), prepared as a tree.
void preparar(QProcess &p, const QString &comando);
} // namespace arvore_mcp
