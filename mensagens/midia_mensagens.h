#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// The device copy of one account's media: "midia" under the messenger's
// folder, named by the first 32 hex digits of SHA-256("<account>|<media>"),
// no extension. The folder is made on every call.
QString arquivoDaMidia(const QString &pastaMensagens, const QString &contaId, const QString &midiaId);
// Writes and flushes the copy; an empty media id or any failure is ignored.
void guardarMidiaNoAparelho(const QString &pastaMensagens, const QString &contaId, const QString &midiaId,
                            const QByteArray &bytes);

// The extension the system opens a media type with ("bin" when unknown);
// parameters after ";" are ignored.
QString extensaoDoMime(const QString &mime);

// The name a contact's file takes on this computer: the last segment of
// `nome` without control characters, separators, ":" or a reserved device
// name, its extension from the type when the type is known; else
// "mensagem-<id>.<ext>".
QString nomeSeguroDaMidia(const QString &nome, const QString &midiaId, const QString &mime);
// An extension the system would run rather than open (a program, a script,
// a shortcut, an installer).
bool extensaoExecuta(const QString &nomeDoArquivo);

// A folder of this run only, readable by its owner alone, removed at exit;
// none when it cannot be made.
std::optional<QString> pastaPrivadaDaMidia();
