#pragma once

#include <QString>
#include <optional>

// Shows a folder in the system's file manager; the failure's text when it
// cannot.
std::optional<QString> abrirPastaNoSistema(const QString &pasta);
