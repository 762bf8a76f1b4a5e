#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// What came out of a PDF: its text, or why there is none.
struct ResultadoPdf {
  QString texto;
  std::optional<QString> motivo;
  bool ok() const { return !motivo && !texto.trimmed().isEmpty(); }
};

// A tolerant extractor of a PDF's readable text for a language model: it
// scans the raw bytes for objects (never the cross-reference table) and
// reads what the pages show, down the page tree, without laying them out.
// Pure; safe on any thread.
class PdfTexto {
public:
  static ResultadoPdf extrair(const QByteArray &bytes);

  // Bounds of what one file may inflate: a stream past the first is skipped
  // as undecodable, as is every stream once the file's total is spent.
  static constexpr qint64 kTetoDoFluxo = qint64(256) << 20;
  static constexpr qint64 kTetoDoArquivo = qint64(512) << 20;
  // Character codes one document's maps may hold; the rest read as unmapped.
  static constexpr qint64 kTetoDeCodigos = 1000000;
};

// zlib (or raw DEFLATE when `cru`) inflation held to `teto` bytes; none when
// the data do not inflate to their end or would pass the bound.
std::optional<QByteArray> inflar(const QByteArray &dados, bool cru, qint64 teto);
