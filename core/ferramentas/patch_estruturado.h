#pragma once

#include "data/base/json.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>
#include <stdexcept>

// A change list that breaks the patch format; the message names the first
// bad change.
class ErroDeFormato : public std::runtime_error {
public:
  explicit ErroDeFormato(const QString &mensagem) : std::runtime_error(mensagem.toStdString()) {}
  QString texto() const { return QString::fromUtf8(what()); }
};

// One planned file: its text before and after the batch (none: absent).
struct ArquivoDoPatch {
  QString caminho;
  std::optional<QString> antes;
  std::optional<QString> depois;
  bool operator==(const ArquivoDoPatch &) const = default;
};

// The planning step of a structured patch: every change checked and every
// final text computed before anything is written, so that one bad change
// anywhere stops the whole batch.
class PatchEstruturado {
public:
  using Estado = QMap<QString, std::optional<QString>>;

  static QStringList caminhos(const Json &alteracoes);
  static QList<ArquivoDoPatch> planejar(const Json &alteracoes, const Estado &atual);
};
