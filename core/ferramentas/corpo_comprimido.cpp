/*
 * Decodes a gzip or deflate body piece by piece with one zlib stream kept between calls; without
 * an encoding there is no stream and pieces pass through.
 */
#include "core/ferramentas/corpo_comprimido.h"

#include <stdexcept>
#include <zlib.h>

struct CorpoComprimido::Z {
  z_stream s{};
  bool fim = false;
  ~Z() { inflateEnd(&s); }
};

CorpoComprimido::CorpoComprimido(const QByteArray &contentEncoding) {
  const QByteArray e = contentEncoding.trimmed().toLower();
  if (e.isEmpty() || e == "identity") return;
  if (e != "gzip" && e != "x-gzip" && e != "deflate") {
    _conhecido = false;
    return;
  }
  _z = std::make_unique<Z>();
  // 15 + 32: zlib or gzip headers, told apart by the stream itself.
  if (inflateInit2(&_z->s, 15 + 32) != Z_OK) throw std::runtime_error("inflateInit2");
}

// Defined here because unique_ptr needs the complete Z to delete it.
CorpoComprimido::~CorpoComprimido() = default;

QByteArray CorpoComprimido::alimentar(const QByteArray &pedaco, qint64 maximo) {
  if (!_z) return pedaco;
  QByteArray saida;
  if (_z->fim || pedaco.isEmpty()) return saida;
  _z->s.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(pedaco.constData()));
  _z->s.avail_in = uInt(pedaco.size());
  char buffer[64 * 1024];
  // The size is checked between rounds of at most 64 KiB, so a tiny piece that expands hugely
  // stops soon after the cap; the final truncate trims the excess of that last round.
  while (_z->s.avail_in > 0 && saida.size() <= maximo) {
    _z->s.next_out = reinterpret_cast<Bytef *>(buffer);
    _z->s.avail_out = sizeof buffer;
    const int r = inflate(&_z->s, Z_NO_FLUSH);
    if (r != Z_OK && r != Z_STREAM_END && r != Z_BUF_ERROR) throw std::runtime_error("o corpo comprimido está corrompido");
    saida.append(buffer, qsizetype(sizeof buffer - _z->s.avail_out));
    if (r == Z_STREAM_END) {
      _z->fim = true;
      break;
    }
    if (r == Z_BUF_ERROR && _z->s.avail_out != 0) break;
  }
  if (saida.size() > maximo + 1) saida.truncate(maximo + 1);
  return saida;
}
