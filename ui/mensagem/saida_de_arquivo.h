#pragma once

#include <QCoroTask>
#include <QString>
#include <optional>
#include <stdexcept>

// Turning a file source (a local path, a "file://" URI, a "data:" URI or a
// web address) into a local file, and the extension its copies get.
namespace saida {

// A failure with the sentence the log and the caller's bar read.
struct FalhaDaFonte : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// What one remote or data source may bring, and how long a download may go
// without a byte.
constexpr qint64 tetoDaFonte = qint64(512) << 20;
constexpr int silencioMaximoMs = 60'000;

bool fonteRemota(const QString &fonte);
// An extension with its dot, never empty.
QString extensao(const QString &fonte, const QString &mime, const std::optional<QString> &nome = std::nullopt);
// The local file behind the source: a local file itself, else a new
// temporary copy "vexora-arquivo-<µs><ext>". Throws FalhaDaFonte.
QCoro::Task<QString> arquivoDaFonte(QString fonte, QString mime, std::optional<QString> nome);
// The bytes of a "data:" URI, or none when it is not one or is malformed.
std::optional<QByteArray> bytesDeDataUri(const QString &uri);
// The name a save dialog suggests.
QString nomeSugerido(const QString &fonte, const QString &mime, const std::optional<QString> &nome, qint64 agoraMs);

} // namespace saida
