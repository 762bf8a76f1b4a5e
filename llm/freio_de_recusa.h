#pragma once

#include <QDateTime>
#include <QString>
#include <chrono>
#include <optional>
#include <vector>

class LlmException;

// Stops automatic background requests from hammering a service with a key
// it keeps rejecting (401 or 403): the next try waits 10 minutes after the
// first rejection, an hour after the second, and never comes on its own after
// the third, until the key identity changes or a request succeeds.
class FreioDeRecusa {
public:
  std::vector<std::chrono::seconds> esperas{std::chrono::seconds(600), std::chrono::seconds(3600)};

  bool podeTentar(const QString &identidade, const QDateTime &agora);
  void registrar(const QString &identidade, const QDateTime &agora, const LlmException *erro = nullptr);
  std::optional<QDateTime> liberaEm() const;

  const std::optional<QString> &identidade() const { return _identidade; }
  int recusas() const { return _recusas; }

  // The identity of a key as the callers build it: profile id, endpoint,
  // the two account flags and a hash of the key, joined by "|".
  static QString identidadeDe(const QString &perfilId, const QString &baseUrl, bool qbSync, bool guestAccess,
                              const QString &chave);

  void _zerar();

private:
  std::optional<QString> _identidade;
  int _recusas = 0;
  std::optional<QDateTime> _liberaEm;
};
