#pragma once

// The plugins installed on this device: one catalogue file, the plugin's own
// MCP servers handed to the MCP service as it installs, and its switch.

#include "core/extensoes/manifesto_plugin_vexora.h"

#include <QCoroTask>
#include <QObject>

class Mcp;
class ServidorMcp;

class CatalogoPluginsVexora : public QObject {
  Q_OBJECT
public:
  // `arquivo` empty: "plugins/catalogo.json" in the support folder; `mcp`
  // null: the process's.
  explicit CatalogoPluginsVexora(QString arquivo = {}, Mcp *mcp = nullptr, QObject *parent = nullptr);
  static CatalogoPluginsVexora &instance();

  QCoro::Task<void> carregar();
  // Throw ErroDeManifesto (format) or ErroDeEstado (state) with the
  // sentence, or the file system's error; memory changes only once the
  // file is written.
  QCoro::Task<ManifestoPluginVexora> instalar(ManifestoPluginVexora m, ComponentesDisponiveis disponiveis,
                                              QSet<QString> permissoes);
  QCoro::Task<void> definirHabilitado(QString id, bool ligado, ComponentesDisponiveis disponiveis,
                                      QSet<QString> permissoes);
  QCoro::Task<void> remover(QString id);
  QList<ManifestoPluginVexora> itens() const { return _plugins; }
  QString _arquivo() const { return _caminho; }

  static ServidorMcp _servidorDe(const DefinicaoServidorMcp &d);

Q_SIGNALS:
  void mudou();

private:
  QCoro::Task<void> _persistir(QList<ManifestoPluginVexora> plugins);
  Mcp &_mcp() const;

  QString _caminho;
  Mcp *_mcpInjetado;
  QList<ManifestoPluginVexora> _plugins;
};
