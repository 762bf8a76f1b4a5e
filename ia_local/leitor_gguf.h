#pragma once

// The key-value header of a GGUF model file (llama.cpp's format,
// little-endian): the layer count and the KV-cache bytes per token of
// context, which the fit verdict needs. Tensor data is never read.

#include <QCoroTask>
#include <QFile>
#include <QHash>
#include <QList>
#include <QString>
#include <optional>
#include <variant>

struct CabecalhoGguf {
  std::optional<int> camadas;
  std::optional<qint64> kvBytesPorToken;
  bool operator==(const CabecalhoGguf &) const = default;
};

// One element of a kept array: arrays of integers and booleans are the only
// ones kept.
using EscalarGguf = std::variant<qint64, double, bool, QString>;
// A metadata value; std::monostate for an array that was skipped.
using ValorGguf = std::variant<std::monostate, qint64, double, bool, QString, QList<EscalarGguf>>;
using MetadadosGguf = QHash<QString, ValorGguf>;

// The KV-cache bytes per token, from the architecture's keys; nothing when
// the metadata is missing or odd.
std::optional<qint64> calcularKvPorToken(const QString &arquitetura, const MetadadosGguf &metadados);

// The reader of one open file, forward only.
class LeitorGguf {
public:
  // Nothing when the file is not GGUF, is of version 1, ends early, is
  // damaged or unreadable; the file is closed in every case. Runs off the
  // calling thread.
  static QCoro::Task<std::optional<CabecalhoGguf>> ler(QString caminho);
  // The same, on the calling thread.
  static std::optional<CabecalhoGguf> lerAgora(const QString &caminho);
  // The metadata as read, for the header's own tests.
  static std::optional<MetadadosGguf> lerMetadados(const QString &caminho);

  // Bounds on what a header may make the reader do.
  static constexpr qint64 blocoDeLeitura = 1048576;
  static constexpr qint64 paresNoMaximo = 4096;
  static constexpr qint64 elementosGuardados = 4096;
  static constexpr qint64 textoNoMaximo = 16777216;
  // Real headers, tokenizer arrays included, are a few MB.
  static constexpr qint64 cabecalhoNoMaximo = 256 * 1048576LL;
  static constexpr int aninhamentoNoMaximo = 8;

private:
  explicit LeitorGguf(QFile *arquivo);
  std::optional<MetadadosGguf> _lerCabecalho();
  void _garantir(qint64 n);
  QByteArray _bytes(qint64 n);
  void _pular(qint64 n);
  quint32 _u32();
  qint64 _u64();
  qint64 _comprimentoDoTexto();
  QString _texto();
  ValorGguf _valor(quint32 tipo, int nivel);

  QFile *_arquivo;
  QByteArray _buffer;
  qint64 _posicao = 0;
  // Bytes of the file consumed before `_buffer`.
  qint64 _lidos = 0;
  qint64 _tamanhoDoArquivo = 0;
};
