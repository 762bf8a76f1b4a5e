#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QHash>
#include <optional>

// A card inviting the person to continue some work in a new chat.
struct SugestaoDeZade {
  QString id; // "sug-" + microseconds since the epoch
  QString conversaId;
  QString titulo;
  QString prompt;
  QString motivo;
  QString pasta; // project folder, empty when none
};

class SugestoesDeZade : public QObject {
  Q_OBJECT
public:
  SugestoesDeZade() = default;
  static SugestoesDeZade &instance();

  SugestaoDeZade registrar(const SugestaoDeZade &s);
  QList<SugestaoDeZade> de(const std::optional<QString> &conversaId) const;
  void dispensar(const QString &id);

Q_SIGNALS:
  void mudou();

private:
  QStringList _ordem; // conversation ids in insertion order
  QHash<QString, QList<SugestaoDeZade>> _porConversa;
};
