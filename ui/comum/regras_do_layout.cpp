/*
 * Decides by name alone: a prefix for settings, an exact match for the team.
 */
#include "ui/comum/regras_do_layout.h"

namespace layout {

bool listaAoLadoDaTela(const QString &nome) {
  return !nome.startsWith(QLatin1String("ajustes")) && nome != QLatin1String("equipe");
}

} // namespace layout
