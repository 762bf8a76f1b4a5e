/*
 * Sets the process to hand sh the whole command as one argument.
 */
#include "core/extensoes/arvore_mcp.h"

namespace arvore_mcp {

void preparar(QProcess &p, const QString &comando) {
  p.setProgram(QStringLiteral("/bin/sh"));
  p.setArguments({QStringLiteral("-c"), comando});
  arvore_de_processos::preparar(p);
}

} // namespace arvore_mcp
