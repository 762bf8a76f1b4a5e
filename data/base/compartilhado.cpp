#include "data/base/compartilhado.h"

#include <utility>

Compartilhado &Compartilhado::instance() {
  static Compartilhado c;
  return c;
}

void Compartilhado::aoChegar(Receptor receptor) {
  _receptor = std::move(receptor);
  if (partesPendentes.isEmpty() || !_receptor) return;
  // Cleared before the hand-over so a receiver that re-enters sees nothing
  // pending.
  const QList<ContentPart> partes = std::exchange(partesPendentes, {});
  textoPendente.clear();
  _receptor(QString(), partes);
}
