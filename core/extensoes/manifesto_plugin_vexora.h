#pragma once

// A plugin's manifest: a named, versioned bundle that groups what the person
// already has by reference, and the rules it must pass to be installed or
// switched on.

#include "data/base/json.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>
#include <stdexcept>

enum class OrigemPlugin { vexora, conta, local, externo };
enum class TipoComponentePlugin { habilidade, mcp, agente, hook };

namespace plugins {
QString nome(OrigemPlugin o);
QString nome(TipoComponentePlugin t);
std::optional<TipoComponentePlugin> tipoDeNome(const QString &n);
// The running system's name as platforms are written ("linux", "windows").
QString sistemaAtual();
} // namespace plugins

// A manifest that cannot be read; its text is the sentence alone.
class ErroDeManifesto : public std::runtime_error {
public:
  explicit ErroDeManifesto(const QString &m) : std::runtime_error(m.toStdString()) {}
  QString texto() const { return QString::fromStdString(what()); }
};

struct ReferenciaComponentePlugin {
  TipoComponentePlugin tipo = TipoComponentePlugin::habilidade;
  QString id;
  QString chave() const { return plugins::nome(tipo) + QLatin1Char(':') + id; }
  // Throws ErroDeManifesto for an unknown kind or an empty id.
  static ReferenciaComponentePlugin fromJson(const Json &j);
  Json toJson() const;
};

struct DefinicaoServidorMcp {
  QString slug, nome, url, descricao;
  static std::optional<DefinicaoServidorMcp> fromJson(const Json &j);
  Json toJson() const;
};

class ManifestoPluginVexora {
public:
  QString id, nome, versao;
  OrigemPlugin origem = OrigemPlugin::local;
  QList<ReferenciaComponentePlugin> componentes;
  QString descricao, versaoMinimaVexora;
  QStringList plataformas, permissoes;
  QList<DefinicaoServidorMcp> mcpServidores;
  QString autor, site;
  bool habilitado = false;

  // `importado`: read switched off, whatever the object says.
  static ManifestoPluginVexora fromJson(const Json &j, bool importado = true);
  Json toJson() const;
  ManifestoPluginVexora copiarCom(bool ligado) const {
    ManifestoPluginVexora m = *this;
    m.habilitado = ligado;
    return m;
  }
};

using ComponentesDisponiveis = QMap<TipoComponentePlugin, QSet<QString>>;

struct ResultadoValidacaoPlugin {
  QStringList problemas;
  bool valido() const { return problemas.isEmpty(); }
  QString texto() const { return problemas.join(QLatin1Char(' ')); }
};

struct ValidadorPluginVexora {
  static ResultadoValidacaoPlugin validar(const ManifestoPluginVexora &m, const ComponentesDisponiveis &disponiveis,
                                          const QSet<QString> &permissoesConhecidas,
                                          const QString &sistema = plugins::sistemaAtual());
};
