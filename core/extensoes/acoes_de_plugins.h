#pragma once

// What plugins are checked against: the components on this device and the
// permission names a plugin may declare.

#include "core/extensoes/manifesto_plugin_vexora.h"

class Mcp;
class CatalogoHooksVexora;

struct AcoesDePlugins {
  // The twelve gates' names, in their order.
  static QSet<QString> permissoes();
  // Configured MCP servers (on or off), the agent profiles given, every hook;
  // no skills, so a plugin that names one is refused.
  static ComponentesDisponiveis componentes(const Mcp &mcp, const CatalogoHooksVexora &hooks,
                                            const QSet<QString> &agentes);
};
