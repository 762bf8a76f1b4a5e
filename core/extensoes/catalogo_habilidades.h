#pragma once

// The account's skills catalogue as the service sends it, made ready for the
// screens: the account's own entry left out, the maker's tool services moved
// under MCP with their server's name, and the external database filed under
// connections.

#include "data/base/json.h"

#include <QList>
#include <QString>
#include <optional>

// A new list; the entries given are never changed. Entries are read by
// their "id" as text.
QList<Json> normalizarCatalogoHabilidades(const QList<Json> &entradas);

// The MCP server name of one of the maker's tool services, by skill id;
// none for any other id. Deployment data of the service.
std::optional<QString> servidorNativoDaHabilidade(const QString &id);
