/*
 * Writes a secret's text to an owner-only file and reads it back, passing the bytes through the
 * platform's _proteger and _desproteger on the way.
 */
#include "mensagens/segredo_em_arquivo.h"

#include "data/arquivos/arquivo_atomico.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace segredo_em_arquivo {

namespace {
constexpr qint64 kTeto = 4096;  // a secret's text is some 43 characters
const QFileDevice::Permissions kDono = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
} // namespace

void gravar(const QString &caminho, const QString &texto) {
  const QString pasta = QFileInfo(caminho).absolutePath();
  if (!QDir().mkpath(pasta)) throw ErroDeArquivo(QStringLiteral("pasta das mensagens não criada"), pasta);
  // The execute bit lets the owner enter the folder.
  QFile::setPermissions(pasta, kDono | QFileDevice::ExeOwner);
  QSaveFile f(caminho);
  // The temporary file is owner-only before a byte of the secret is in it.
  if (!f.open(QIODevice::WriteOnly) || !f.setPermissions(kDono))
    throw ErroDeArquivo(QStringLiteral("arquivo do segredo não gravado"), caminho);
  const std::optional<QByteArray> bytes = _proteger(texto.toUtf8());
  // The target is replaced only by commit(), so a failure in sealing or writing leaves an earlier
  // secret in place.
  if (!bytes || f.write(*bytes) != bytes->size() || !f.commit())
    throw ErroDeArquivo(QStringLiteral("arquivo do segredo não gravado"), caminho);
}

std::optional<QString> ler(const QString &caminho) {
  const QFileInfo info(caminho);
  if (!info.isFile()) return std::nullopt;
  QFile f(caminho);
  if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
  // Reads at most kTeto bytes, however large the file is.
  const QByteArray bytes = f.read(kTeto);
  const std::optional<QByteArray> claro = _desproteger(bytes);
  if (!claro) return std::nullopt;
  // Trimming means white space around a secret does not survive the round trip.
  return QString::fromUtf8(*claro).trimmed();
}

} // namespace segredo_em_arquivo
