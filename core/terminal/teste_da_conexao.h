#pragma once

#include "core/terminal/terminal.h"

#include <QCoroTask>
#include <QString>
#include <optional>

// Tries the login on the server as connecting would, and lets go: nothing
// when the server accepted it, else the sentence of the failure. A new host
// key accepted here is trusted as when connecting; nothing else is kept
// (no password, key path or connection time).
QCoro::Task<std::optional<QString>> testarConexao(Servidor servidor, std::optional<QString> senha = std::nullopt,
                                                  std::optional<QString> senhaDaChave = std::nullopt,
                                                  ChavesConhecidas *chaves = nullptr);
