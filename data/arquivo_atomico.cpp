/*
 * Writes whole files through QSaveFile, so a write that fails leaves the target's previous content
 * in place. The coroutine writers do all their work inside gravarBytesAgora before they finish;
 * nothing here suspends, and failures surface as ErroDeArquivo.
 */
#include "data/arquivo_atomico.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

std::function<void(const QString &, const Json &)> ArquivoAtomico::relator;

// Interim implementation: QSaveFile writes beside the target and renames.
void ArquivoAtomico::gravarBytesAgora(const QString &caminho, const QByteArray &bytes) {
  QDir().mkpath(QFileInfo(caminho).absolutePath());
  QSaveFile f(caminho);
  // The order matters: commit runs only after the full byte count was accepted. On an earlier
  // failure the QSaveFile is destroyed uncommitted, which drops its temporary file.
  if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
    throw ErroDeArquivo(QStringLiteral("não consegui gravar ") + caminho, caminho);
}

QCoro::Task<void> ArquivoAtomico::gravarBytes(QString caminho, QByteArray bytes) {
  gravarBytesAgora(caminho, bytes);
  co_return;
}

QCoro::Task<void> ArquivoAtomico::gravarTexto(QString caminho, QString texto) {
  gravarBytesAgora(caminho, texto.toUtf8());
  co_return;
}

QCoro::Task<void> ArquivoAtomico::substituir(QString temporario, QString destino) {
  if (std::rename(QFile::encodeName(temporario).constData(),
                  QFile::encodeName(destino).constData()) != 0)
    throw ErroDeArquivo(QStringLiteral("não consegui substituir ") + destino, destino, errno);
  co_return;
}

QString ArquivoAtomico::preservarInvalido(const QString &caminho) {
  // Milliseconds scaled to microseconds, so 1700000000123 gives the suffix 1700000000123000.
  const QString copia = caminho + QStringLiteral(".corrupt-") +
                        QString::number(QDateTime::currentMSecsSinceEpoch() * 1000);
  QFile::copy(caminho, copia);
  return copia;
}
