#pragma once

// A local server runs as a process tree of its own, so that closing the
// channel ends every process it started, not only the shell.

#include <QProcess>
#include <QString>

namespace arvore_mcp {
// The shell with the stored command unchanged ("/bin/sh" "-c" here, "cmd"
// "/c" with native arguments on Windows), in a group of its own.
void preparar(QProcess &p, const QString &comando);
// After the start: the handle that owns the tree (a job object on Windows).
void *adotar(QProcess &p);
// Ends the whole tree.
void encerrar(qint64 pid, void *arvore);
// Frees the handle once the tree is gone.
void soltar(void *arvore);
} // namespace arvore_mcp
