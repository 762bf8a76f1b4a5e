#pragma once

#include <QByteArray>
#include <memory>

// A body sent with "Content-Encoding: gzip" (or "deflate"), decoded as it
// arrives, so every cap counts the bytes it expands to, never the bytes on
// the wire. Other bodies pass as they are.
class CorpoComprimido {
public:
  explicit CorpoComprimido(const QByteArray &contentEncoding);
  ~CorpoComprimido();

  // Whether the encoding is one this reader knows (none, identity, gzip,
  // deflate).
  bool conhecido() const { return _conhecido; }
  // The decoded bytes of one piece, at most `maximo` + 1 of them (one more
  // than the cap tells the caller the cap was passed). Throws
  // std::runtime_error on a broken stream.
  QByteArray alimentar(const QByteArray &pedaco, qint64 maximo);

private:
  struct Z;
  std::unique_ptr<Z> _z;
  bool _conhecido = true;
};
