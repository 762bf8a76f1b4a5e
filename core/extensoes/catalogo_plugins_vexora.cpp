/*
 * Holds the installed plugins in a list mirrored by one JSON file. carregar reads it on a worker
 * thread; instalar, definirHabilitado and remover each build the next list, write it through
 * _persistir and only then assign _plugins and emit mudou, so a failed write leaves memory as it
 * was. Only instalar calls the MCP service: it adds the plugin's servers before the catalogue is
 * written and takes them back if a later step fails.
 */
#include "core/extensoes/catalogo_plugins_vexora.h"

#include "core/extensoes/mcp.h"
#include "data/arquivos/arquivo_atomico.h"
#include "data/base/console.h"
#include "data/base/erros.h"
#include "data/base/guarda.h"
#include "data/base/pastas.h"

#include <QCoroFuture>
#include <QDir>
#include <QFile>
#include <QtConcurrent>

namespace {

const char kSchema[] = "vexora.plugin-catalog.v1";

struct Leitura {
  QList<ManifestoPluginVexora> plugins;
  bool existe = false;
  QString falha;
};

// Works on the path alone, since it runs on a pool thread. A missing file leaves existe false and
// is no failure; an entry that fromJson refuses, or a repeated id, empties the whole list and
// fills falha.
Leitura lerCatalogo(const QString &caminho) {
  Leitura l;
  QFile f(caminho);
  if (!f.exists()) return l;
  l.existe = true;
  if (!f.open(QIODevice::ReadOnly)) {
    l.falha = QStringLiteral("Não consegui ler o catálogo de plugins.");
    return l;
  }
  const std::optional<Json> doc = json::ler(f.readAll().toStdString());
  try {
    if (!doc || !doc->is_object() || !doc->contains("schema") || (*doc)["schema"] != kSchema)
      throw ErroDeManifesto(QStringLiteral("Catálogo de plugins incompatível."));
    const auto lista = doc->find("plugins");
    if (lista != doc->end() && !lista->is_array())
      throw ErroDeManifesto(QStringLiteral("Catálogo de plugins incompatível."));
    QSet<QString> vistos;
    if (lista != doc->end())
      for (const Json &e : *lista) {
        if (!e.is_object()) continue;
        ManifestoPluginVexora m = ManifestoPluginVexora::fromJson(e, false);
        if (vistos.contains(m.id)) throw ErroDeManifesto(QStringLiteral("Plugin duplicado: %1.").arg(m.id));
        vistos.insert(m.id);
        l.plugins << std::move(m);
      }
  } catch (const std::exception &x) {
    l.plugins.clear();
    l.falha = QString::fromUtf8(x.what());
  }
  return l;
}

} // namespace

CatalogoPluginsVexora::CatalogoPluginsVexora(QString arquivo, Mcp *mcp, QObject *parent)
    : QObject(parent),
      _caminho(arquivo.isEmpty() ? QDir(Pastas::atuais().suporte).filePath(QStringLiteral("plugins/catalogo.json"))
                                 : arquivo),
      _mcpInjetado(mcp) {}

CatalogoPluginsVexora &CatalogoPluginsVexora::instance() {
  static auto *c = new CatalogoPluginsVexora;
  return *c;
}

Mcp &CatalogoPluginsVexora::_mcp() const { return _mcpInjetado ? *_mcpInjetado : Mcp::instance(); }

// The plugin's server starts switched off and with both project permissions off; its tools get 300
// seconds, five minutes.
ServidorMcp CatalogoPluginsVexora::_servidorDe(const DefinicaoServidorMcp &d) {
  ServidorMcp s;
  s.nome = d.nome;
  s.slugGuardado = d.slug;
  s.url = d.url;
  s.ligado = false;
  s.exclusivo = false;
  s.permiteProjetoLocal = false;
  s.permiteProjetoRemoto = false;
  s.timeoutFerramentaSegundos = 300;
  return s;
}

QCoro::Task<void> CatalogoPluginsVexora::carregar() {
  QPointer<CatalogoPluginsVexora> eu(this);
  _plugins.clear();
  const QString caminho = _caminho;
  QFuture<Leitura> f = QtConcurrent::run(lerCatalogo, caminho);
  const Leitura l = co_await f;
  if (!eu) co_return;
  // Put aside first, because _persistir writes to this same path and the list is empty after a
  // failure.
  if (!l.falha.isEmpty()) {
    const QString copia = ArquivoAtomico::preservarInvalido(caminho);
    console::escrever(QStringLiteral("plugins"), QStringLiteral("catálogo posto de lado (%1): %2").arg(l.falha, copia));
  }
  _plugins = l.plugins;
  // With no file nothing is announced; a catalogue that was put aside still is, with an empty
  // list.
  if (l.existe) Q_EMIT mudou();
}

QCoro::Task<ManifestoPluginVexora> CatalogoPluginsVexora::instalar(ManifestoPluginVexora manifesto,
                                                                   ComponentesDisponiveis disponiveis,
                                                                   QSet<QString> permissoes) {
  Guarda eu(this, ManifestoPluginVexora());
  // Installed switched off; definirHabilitado turns the plugin on later, after validating it
  // again.
  const ManifestoPluginVexora m = manifesto.copiarCom(false);
  const ResultadoValidacaoPlugin r = ValidadorPluginVexora::validar(m, disponiveis, permissoes);
  if (!r.valido()) throw ErroDeManifesto(r.texto());
  for (const ManifestoPluginVexora &p : _plugins)
    if (p.id == m.id) throw ErroDeEstado(QStringLiteral("Plugin já instalado: %1.").arg(m.id));
  // A server of the person's own under the same slug is never replaced by
  // the plugin's: the same address is kept as it is, another one refuses
  // the plugin before anything is added.
  QList<DefinicaoServidorMcp> novos;
  for (const DefinicaoServidorMcp &d : m.mcpServidores) {
    const std::optional<ServidorMcp> existente = _mcp().porSlug(d.slug);
    // Only servers not yet present go into novos; one that was already there is not added, so the
    // undo below does not remove it.
    if (!existente) {
      novos << d;
      continue;
    }
    if (existente->url.trimmed() != d.url.trimmed())
      throw ErroDeEstado(QStringLiteral("Não instalei %1: o servidor %2 já existe neste aparelho.").arg(m.nome, d.slug));
  }
  // One step: a refusal or a catalogue that cannot be written takes back
  // the servers this installation added.
  QList<ServidorMcp> adicionados;
  // The failure is kept and handled further down because C++ does not allow co_await inside a
  // catch block, and taking servers back needs one.
  std::exception_ptr falha;
  try {
    for (const DefinicaoServidorMcp &d : novos) {
      const ServidorMcp s = _servidorDe(d);
      // A returned text is the reason for a refusal; none means the server was added and must be
      // remembered for the undo.
      GUARDADO(eu, const std::optional<QString> recusa = co_await _mcp().adicionar(s, false));
      if (recusa)
        throw ErroDeEstado(
            QStringLiteral("Não instalei %1: o servidor %2 foi recusado (%3).").arg(m.nome, d.slug, *recusa));
      adicionados << s;
    }
  } catch (...) {
    falha = std::current_exception();
  }
  QList<ManifestoPluginVexora> depois = _plugins;
  depois << m;
  if (!falha) {
    try {
      GUARDADO(eu, co_await _persistir(depois));
    } catch (...) {
      falha = std::current_exception();
    }
  }
  if (falha) {
    // A server that cannot be removed is logged and the next one is still tried. With three new
    // servers and the third refused, the first two are removed here.
    for (const ServidorMcp &s : adicionados) {
      try {
        GUARDADO(eu, co_await _mcp().remover(s));
      } catch (const std::exception &e) {
        console::escrever(QStringLiteral("plugins"), QStringLiteral("servidor %1 não foi desfeito: %2")
                                                         .arg(s.slug(), QString::fromUtf8(e.what())));
      }
    }
    // The caller gets the failure that stopped the installation, not one logged during the undo.
    std::rethrow_exception(falha);
  }
  _plugins = depois;
  Q_EMIT mudou();
  co_return m;
}

QCoro::Task<void> CatalogoPluginsVexora::definirHabilitado(QString id, bool ligado, ComponentesDisponiveis disponiveis,
                                                           QSet<QString> permissoes) {
  Guarda eu(this);
  qsizetype i = -1;
  for (qsizetype k = 0; k < _plugins.size(); ++k)
    if (_plugins[k].id == id) i = k;
  if (i < 0) throw ErroDeEstado(QStringLiteral("Plugin não encontrado: %1.").arg(id));
  // Validated only when switching on, so a plugin whose components are no longer available can
  // still be switched off.
  if (ligado) {
    const ResultadoValidacaoPlugin r = ValidadorPluginVexora::validar(_plugins[i], disponiveis, permissoes);
    if (!r.valido()) throw ErroDeEstado(r.texto());
  }
  QList<ManifestoPluginVexora> depois = _plugins;
  depois[i] = depois[i].copiarCom(ligado);
  GUARDADO(eu, co_await _persistir(depois));
  _plugins = depois;
  Q_EMIT mudou();
}

QCoro::Task<void> CatalogoPluginsVexora::remover(QString id) {
  Guarda eu(this);
  QList<ManifestoPluginVexora> depois = _plugins;
  // removeIf returns how many entries went; zero means an unknown id, and nothing is written or
  // announced.
  if (!depois.removeIf([&](const ManifestoPluginVexora &p) { return p.id == id; })) co_return;
  GUARDADO(eu, co_await _persistir(depois));
  _plugins = depois;
  Q_EMIT mudou();
}

// Writes the complete list it is given and leaves _plugins alone; assigning it is the caller's
// step once the write has succeeded.
QCoro::Task<void> CatalogoPluginsVexora::_persistir(QList<ManifestoPluginVexora> plugins) {
  Json doc = Json::object();
  doc["schema"] = kSchema;
  Json lista = Json::array();
  for (const ManifestoPluginVexora &p : plugins) lista.push_back(p.toJson());
  doc["plugins"] = lista;
  co_await ArquivoAtomico::gravarTexto(_caminho, json::qtexto(doc));
}
