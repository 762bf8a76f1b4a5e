#pragma once

#include <QString>

// Rules of the main window's layout as pure functions.
namespace layout {

// Whether the docked conversation list stays beside the screen hosted in the
// layout (`nome` empty when none is): it is left out beside the settings
// screens ("ajustes", "ajustes-uso", ...) and the team space.
bool listaAoLadoDaTela(const QString &nome);

} // namespace layout
