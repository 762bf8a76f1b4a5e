/*
 * Builds the two sets a plugin manifest is checked against: the id of each known capability, and
 * the component identifiers present here, grouped by type.
 */
#include "core/extensoes/acoes_de_plugins.h"

#include "core/extensoes/catalogo_hooks_vexora.h"
#include "core/extensoes/mcp.h"
#include "core/ferramentas/permissoes.h"

QSet<QString> AcoesDePlugins::permissoes() {
  QSet<QString> r;
  for (Capacidade c : CapacidadeInfo::todas()) r.insert(CapacidadeInfo::id(c));
  return r;
}

ComponentesDisponiveis AcoesDePlugins::componentes(const Mcp &mcp, const CatalogoHooksVexora &hooks,
                                                   const QSet<QString> &agentes) {
  // Servers are named by slug, and two with the same slug become one entry.
  QSet<QString> slugs;
  for (const ServidorMcp &s : mcp.servidores) slugs.insert(s.slug());
  return {{TipoComponentePlugin::habilidade, {}},
          {TipoComponentePlugin::mcp, slugs},
          {TipoComponentePlugin::agente, agentes},
          {TipoComponentePlugin::hook, hooks.idsDisponiveis()}};
}
