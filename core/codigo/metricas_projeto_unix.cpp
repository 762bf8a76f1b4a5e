/*
 * Asks Qt about the volume holding the path; an unready volume or negative count gives none.
 */
#include "core/codigo/metricas_projeto.h"

#include <QStorageInfo>

std::optional<qint64> _espacoLivre(const QString &caminho) {
  const QStorageInfo s(caminho);
  if (!s.isValid() || !s.isReady()) return std::nullopt;
  const qint64 livres = s.bytesAvailable();
  if (livres < 0) return std::nullopt;
  return livres;
}
