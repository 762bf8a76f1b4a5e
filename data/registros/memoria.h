#pragma once

#include "data/banco/linha.h"

#include <QString>
#include <optional>

// A remembered fact about the person, as one row of the "memories" table.
struct Memoria {
  QString id{};
  QString texto{};
  // Owner account; empty while it has none.
  QString conta{};
  std::optional<QString> remoteId{};
  QString origem{};
  bool ativa = true;
  bool automatica = true;
  qint64 remoteRevision = 0;
  // "local", "synced", "dirty" among others.
  QString syncState = QStringLiteral("local");
  qint64 createdAt = 0;
  qint64 updatedAt = 0;

  // A value of the wrong kind throws ErroDeTipo; absent columns take their
  // defaults.
  static Memoria fromRow(const Linha &linha);
  Linha toRow() const;

  // Two memories with the same key are the same fact.
  static QString chave(const QString &texto);

  bool operator==(const Memoria &) const = default;
};
