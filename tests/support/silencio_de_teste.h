#pragma once

#include <QRegularExpression>
#include <QString>
#include <chrono>

// How long a test's terminal command may stay silent before the terminal
// reads it as waiting for an answer. A command that asks (`read`) gets a
// short wait, so the question is seen quickly; any other ends by its own
// marker, so a long wait costs nothing and a busy machine's pause (a silent
// compile, a slow start) is not taken for a hang.
inline std::chrono::milliseconds silencioDeTeste(const QString &comando) {
  static const QRegularExpression pergunta(QStringLiteral("\\bread\\s"));
  return comando.contains(pergunta) ? std::chrono::milliseconds(3000) : std::chrono::milliseconds(120000);
}
