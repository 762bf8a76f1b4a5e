#pragma once

#include "core/projetos/ganchos_de_permissoes.h"

// Every gate answers "permitir" and every place is inside the fence, so a
// branch's own behaviour is what the test sees.
inline void abrirPermissoes(GanchosDePermissoes &g) {
  g.exigir = [](QString, QString) -> QCoro::Task<void> { co_return; };
  g.autorizar = [](QString, QString) -> QCoro::Task<bool> { co_return true; };
  g.de = [](QString) { return QStringLiteral("permitir"); };
  g.dentroDaCerca = [](QString) { return true; };
}
