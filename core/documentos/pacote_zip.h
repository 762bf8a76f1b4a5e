#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// A ZIP archive held in memory, read entry by entry. Every inflated entry
// is held to `tetoDaParte` and all of them together to `tetoDoPacote`;
// past either, and on a broken archive, it throws.
class PacoteZip {
public:
  PacoteZip(const QByteArray &bytes, qint64 tetoDaParte, qint64 tetoDoPacote);
  ~PacoteZip();
  PacoteZip(const PacoteZip &) = delete;
  PacoteZip &operator=(const PacoteZip &) = delete;

  // Entry names in stored order, directories (ending in "/") included.
  const QStringList &nomes() const { return _nomes; }
  // The first file entry of that exact name, bytes as stored once inflated.
  std::optional<QByteArray> bytesDe(const QString &nome) const;
  // The same, decoded as UTF-8 with malformed sequences replaced.
  std::optional<QString> parte(const QString &nome) const;

private:
  QByteArray _bytes;
  struct zip *_zip = nullptr;
  QStringList _nomes;
  qint64 _tetoDaParte, _tetoDoPacote;
  mutable qint64 _lido = 0;
};
