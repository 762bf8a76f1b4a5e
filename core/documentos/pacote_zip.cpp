/*
 * Opens an in-memory archive through libzip, lists its entry names once, then inflates single
 * entries on request in 64 KiB pieces. Names sit in `_nomes` at their libzip index, so finding a
 * name gives the index to open. The total `_lido` runs on across reads of one object, so reading
 * the same entry twice counts twice.
 */
#include "core/documentos/pacote_zip.h"

#include <zip.h>

#include <stdexcept>

PacoteZip::PacoteZip(const QByteArray &bytes, qint64 tetoDaParte, qint64 tetoDoPacote)
    : _bytes(bytes), _tetoDaParte(tetoDaParte), _tetoDoPacote(tetoDoPacote) {
  zip_error_t erro;
  zip_error_init(&erro);
  // The 0 leaves the buffer owned by `_bytes`, which must stay unchanged while `_zip` is open.
  zip_source_t *fonte = zip_source_buffer_create(_bytes.constData(), zip_uint64_t(_bytes.size()), 0, &erro);
  if (!fonte) {
    zip_error_fini(&erro);
    throw std::runtime_error("zip");
  }
  _zip = zip_open_from_source(fonte, ZIP_RDONLY, &erro);
  zip_error_fini(&erro);
  if (!_zip) {
    // A failed open does not take over the source, so it is released here.
    zip_source_free(fonte);
    throw std::runtime_error("zip");
  }
  const zip_int64_t n = zip_get_num_entries(_zip, 0);
  for (zip_int64_t i = 0; i < n; ++i) {
    const char *nome = zip_get_name(_zip, zip_uint64_t(i), ZIP_FL_ENC_GUESS);
    // A missing name still adds an empty string, keeping list positions equal to entry indexes.
    _nomes << (nome ? QString::fromUtf8(nome) : QString());
  }
}

PacoteZip::~PacoteZip() {
  if (_zip) zip_discard(_zip);
}

std::optional<QByteArray> PacoteZip::bytesDe(const QString &nome) const {
  if (nome.endsWith(u'/')) return std::nullopt;
  const qsizetype i = _nomes.indexOf(nome);
  if (i < 0) return std::nullopt;
  zip_file_t *f = zip_fopen_index(_zip, zip_uint64_t(i), 0);
  if (!f) throw std::runtime_error("zip");
  QByteArray r;
  char pedaco[65536];
  while (true) {
    const zip_int64_t n = zip_fread(f, pedaco, sizeof pedaco);
    if (n < 0) {
      zip_fclose(f);
      throw std::runtime_error("zip");
    }
    if (n == 0) break;
    _lido += n;
    // Tested before the append, so `r` does not grow past its bound.
    if (r.size() + n > _tetoDaParte || _lido > _tetoDoPacote) {
      zip_fclose(f);
      throw std::runtime_error("zip: grande demais");
    }
    r.append(pedaco, qsizetype(n));
  }
  zip_fclose(f);
  return r;
}

std::optional<QString> PacoteZip::parte(const QString &nome) const {
  const auto b = bytesDe(nome);
  if (!b) return std::nullopt;
  return QString::fromUtf8(*b);
}
