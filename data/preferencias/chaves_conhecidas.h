#pragma once

#include <QCoroTask>
#include <QMap>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

enum class Reconhecimento { novo, conhecido, trocado };

// The application's own known-hosts list: server address → key type →
// fingerprint, persisted as one JSON preference through `aoGravar`.
class ChavesConhecidas {
public:
  ChavesConhecidas() = default;
  static ChavesConhecidas &instance();

  void carregar(const std::optional<QString> &texto);
  Reconhecimento conferir(const QString &host, int porta, const QString &tipo,
                          const QString &impressao) const;
  std::optional<QString> guardada(const QString &host, int porta, const QString &tipo) const;
  QCoro::Task<void> confiar(QString host, int porta, QString tipo, QString impressao);
  QString paraJson() const;

  // The host is trimmed and lower-cased: host names are case-insensitive, and
  // a changed key must not pass as new under another spelling.
  static QString chaveDe(const QString &host, int porta);

  std::function<QCoro::Task<void>(QString)> aoGravar;

private:
  QCoro::Task<void> _gravar();
  QMap<QString, QMap<QString, QString>> _chaves;
};
