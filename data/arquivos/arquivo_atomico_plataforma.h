#pragma once

// The platform's half of ArquivoAtomico: one replacement attempt, the write
// of the temporary file and its flush. Everything else (retries, reports,
// error texts, trails) is shared in arquivo_atomico.cpp.

#include <QByteArray>
#include <QString>
#include <optional>

class QFile;

namespace arquivo_atomico {

// One failed attempt: the step that failed, its Windows error code and the
// trail of the steps that failed before it in the same attempt.
struct FalhaTroca {
  QString fase;
  int codigo = 0;
  QString trilha;

  FalhaTroca(QString f, int c, QString t = {})
      : fase(std::move(f)), codigo(c),
        trilha(t.isEmpty() ? fase + QLatin1Char('=') + QString::number(codigo) : std::move(t)) {}

  FalhaTroca depoisDe(const FalhaTroca &anterior) const {
    return FalhaTroca(fase, codigo,
                      anterior.trilha + QStringLiteral(" -> ") + fase + QLatin1Char('=') +
                          QString::number(codigo));
  }
};

// Puts the temporary file in the target's place; nullopt when it worked.
std::optional<FalhaTroca> tentarTrocar(const QString &temporario, const QString &destino);

// Creates or truncates the file, writes every byte and flushes it to the
// disk; when `destino` is an existing file, the temporary one takes its mode
// and, where the system lets us, its owner. Throws ErroDeArquivo.
void gravarTemporario(const QString &caminho, const QByteArray &bytes, const QString &destino);

// Deletes a file: 0, or the Windows error code of the refusal.
int apagar(const QString &caminho);

// Pushes what was written through an open QFile to the disk.
bool descarregarNoDisco(QFile &arquivo);

} // namespace arquivo_atomico
