/*
 * Rewrites catalogue entries by their id: ids in a fixed table become native MCP skills carrying
 * their server's name, one database id becomes a connection, and one id is dropped.
 * normalizarCatalogoHabilidades asks servidorNativoDaHabilidade first, so the database case is
 * tried only for ids outside the table. Entries matching none of these pass through as they came,
 * in the same order.
 */
#include "core/extensoes/catalogo_habilidades.h"

#include <QHash>

namespace {

// The service's own tool servers: the skill id and the server it runs on.
const QHash<QString, QString> &nativos() {
  static const QHash<QString, QString> t = {
      {QStringLiteral("mcp_imagens"), QStringLiteral("imagens")},
      {QStringLiteral("mcp_documentos"), QStringLiteral("documentos")},
      {QStringLiteral("mcp_planilhas"), QStringLiteral("planilhas")},
      {QStringLiteral("mcp_apresentacoes"), QStringLiteral("apresentacoes")},
      {QStringLiteral("mcp_pdf"), QStringLiteral("pdf")},
      {QStringLiteral("mcp_navegador"), QStringLiteral("navegador")},
      {QStringLiteral("mcp_mapas"), QStringLiteral("mapas")},
      {QStringLiteral("mcp_clima"), QStringLiteral("clima")},
      {QStringLiteral("mcp_codigo"), QStringLiteral("execucao_de_codigo")},
  };
  return t;
}

} // namespace

std::optional<QString> servidorNativoDaHabilidade(const QString &id) {
  const auto it = nativos().constFind(id);
  if (it == nativos().cend()) return std::nullopt;
  return *it;
}

QList<Json> normalizarCatalogoHabilidades(const QList<Json> &entradas) {
  QList<Json> r;
  r.reserve(entradas.size());
  for (const Json &e : entradas) {
    const QString id = json::comoTexto(e, "id", QString());
    if (id == u"qb") continue;
    // The copy keeps the entry's other fields and only those set below are overwritten: id
    // "mcp_codigo" ends with mcp_servidor "execucao_de_codigo".
    Json c = e;
    if (const auto servidor = servidorNativoDaHabilidade(id)) {
      c["tipo"] = "nativa";
      c["categoria"] = "mcp";
      c["mcp_servidor"] = json::u8(*servidor);
    } else if (id == u"database_read") {
      c["tipo"] = "conectar";
      c["provedor"] = "database";
      c["categoria"] = "conexao";
      c["grupo"] = "Bancos de dados";
    }
    r << std::move(c);
  }
  return r;
}
