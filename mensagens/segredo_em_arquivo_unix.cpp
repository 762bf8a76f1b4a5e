#include "mensagens/segredo_em_arquivo.h"

// Here the file's owner-only mode is the protection.
std::optional<QByteArray> segredo_em_arquivo::_proteger(const QByteArray &claro) { return claro; }
std::optional<QByteArray> segredo_em_arquivo::_desproteger(const QByteArray &selado) { return selado; }
