#pragma once

// The terminal panel's reading of recent output: the problems a compiler or
// linter printed and the counts of a test run, with the readers of the
// project's developer tools (core/codigo).

#include "core/codigo/servicos_desenvolvimento.h"

#include <QList>
#include <QString>
#include <optional>

QString semSequenciasAnsi(const QString &texto);

// The problems, and the tests when a count is at least 1.
struct LeituraDaSaida {
  QList<ProblemaCodigo> problemas;
  std::optional<ResumoTestes> testes;
};
LeituraDaSaida lerSaidaDoTerminal(const QString &texto);
