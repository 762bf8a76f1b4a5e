#pragma once

// A child and everything it starts, ended as one: here the child leads a
// process group of its own, on Windows it sits in a job object. Programs
// that relaunch themselves or run a native binary below a launcher would
// otherwise go on after their parent was killed.

#include <QProcess>

namespace arvore_de_processos {
// Before the start (replaces any child modifier of the process).
void preparar(QProcess &p);
// After the start: the handle that owns the tree (the job object; none here).
void *adotar(QProcess &p);
// Ends every process of the tree still running. Call it while the leader is
// not yet reaped (its QProcess not finished), so its id cannot be another's.
void encerrar(qint64 pid, void *arvore);
// Frees the handle once the tree is gone.
void soltar(void *arvore);
} // namespace arvore_de_processos
