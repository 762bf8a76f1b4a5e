#pragma once

// What a conditional write to the account learns from the service: the
// remote conversations it answered 404 for (asked no more for 30 days), and
// the revision a 409 names.

#include "data/base/json.h"

#include <QMap>
#include <QString>
#include <optional>

class LlmException;

class AusentesNoServidor {
public:
  using Mapa = QMap<QString, qint64>;
  static constexpr qint64 kValidade = 2592000;
  static constexpr int kMaximo = 2000;

  // The entries still valid at `agora`, with `id` set to `agora`; the
  // newest 2000 kept.
  static Mapa marcar(const Mapa &mapa, const QString &id, qint64 agora);
  static bool contem(const Mapa &mapa, const QString &id, qint64 agora);
};

// The revision a 409 of the service names in its message ("revisão atual
// (12)"); none for any other failure or when the text names none.
std::optional<qint64> revisaoDoConflito(const LlmException &erro);
