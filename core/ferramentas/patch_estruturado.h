#pragma once

#include "data/base/json.h"
#include "llm/imagens.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

// One planned file: its text before and after the batch (none: absent).
struct ArquivoDoPatch {
  QString caminho;
  std::optional<QString> antes;
  std::optional<QString> depois;
  bool operator==(const ArquivoDoPatch &) const = default;
};

// The planning step of a structured patch: every change checked and every
// final text computed before anything is written, so that one bad change
// anywhere stops the whole batch. A list that breaks the format fails with
// `ErroDeFormato` naming the first bad change.
class PatchEstruturado {
public:
  using Estado = QMap<QString, std::optional<QString>>;

  static QStringList caminhos(const Json &alteracoes);
  static QList<ArquivoDoPatch> planejar(const Json &alteracoes, const Estado &atual);
};
