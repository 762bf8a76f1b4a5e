#pragma once

#include "data/banco/linha.h"

#include <QString>
#include <optional>

// One conversation with its per-conversation options, as one row of the
// "conversations" table. Times are epoch milliseconds.
struct Conversation {
  QString id{};
  QString title{};
  QString providerId{};
  QString model{};
  std::optional<QString> remoteId{};
  QString systemPrompt{};
  std::optional<double> temperature{};
  qint64 revision = 0;
  // The flags side by side: the list keeps thousands of these records, and
  // each flag between two texts took a word of its own.
  bool pinned = false;
  bool tituladaPorIa = false;
  bool web = false;
  bool vision = true;
  bool qb = false;
  bool codigo = false;
  bool sincroniza = true;
  bool segundoPlano = false;
  QString syncState = QStringLiteral("local");
  QString thinking = QStringLiteral("auto");
  QString webMode = QStringLiteral("auto");
  // Name of the project the conversation belongs to; empty for none.
  QString projeto{};
  // Owner account; empty while it has none.
  QString conta{};
  QString origem{};
  QString origemRemota{};
  QString conversaPaiId{};
  QString estadoSegundoPlano{};
  qint64 createdAt = 0;
  qint64 updatedAt = 0;

  // Absent and NULL columns take their defaults; a value of the wrong kind
  // (text where a number is expected, a number where text is) throws
  // ErroDeTipo.
  static Conversation fromRow(const Linha &linha);
  Linha toRow() const;

  bool operator==(const Conversation &) const = default;
};
