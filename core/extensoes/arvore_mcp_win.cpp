#include "core/extensoes/arvore_mcp.h"

namespace arvore_mcp {

void preparar(QProcess &p, const QString &comando) {
  // cmd reads its own command line: the stored text goes after "/c" as is.
  p.setProgram(QStringLiteral("cmd"));
  p.setNativeArguments(QStringLiteral("/c ") + comando);
  arvore_de_processos::preparar(p);
}

} // namespace arvore_mcp
