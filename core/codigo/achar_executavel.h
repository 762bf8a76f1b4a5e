#pragma once

#include <QString>
#include <optional>

// The full path of an executable found on the search path, or nothing:
// here PATH split at ":" and the bare name with its execute bit; on Windows
// PATH split at ";" and the name with each PATHEXT extension.
std::optional<QString> _acharNoPath(const QString &nome);
