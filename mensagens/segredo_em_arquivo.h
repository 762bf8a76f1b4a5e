#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// The fallback of a secret the vault refused: a file only its owner reads
// (0600 in a 0700 folder; on Windows also sealed with DPAPI for the
// current user).
namespace segredo_em_arquivo {

// ErroDeArquivo when it cannot be written.
void gravar(const QString &caminho, const QString &texto);
// None when the file is absent, unreadable, a folder, or does not unseal.
std::optional<QString> ler(const QString &caminho);

// The platform's sealing for the current user: identity here, DPAPI on Windows.
std::optional<QByteArray> _proteger(const QByteArray &claro);
std::optional<QByteArray> _desproteger(const QByteArray &selado);

} // namespace segredo_em_arquivo
