#pragma once

#include "data/base/json.h"

#include <QString>
#include <optional>

// A tool action shown inside an answer.
struct AcaoDaIa {
  QString ferramenta{};
  QString rotulo{};
  QString detalhe{};
  bool ok = true;
  QString diferenca{};
  QString diff{};
  QString saida{};
  // Length of the answer text when the action happened, to place its card;
  // none places it at the end.
  std::optional<qint64> aposTexto{};

  static AcaoDaIa fromJson(const Json &j);
  Json toJson() const;

  // Tool output fit to be recorded: without terminal control sequences and
  // at most 2,000 characters plus "\n[...]".
  static QString cortar(const QString &texto);

  bool operator==(const AcaoDaIa &) const = default;
};
