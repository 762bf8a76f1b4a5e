/*
 * Drives the plugin screens: it lists installed plugins and the shop's, and switches, removes and
 * installs them. The catalogue of installed plugins is shared, and its change signal refreshes
 * both lists. A public call starts a coroutine through `_tarefas`, which reports by signals. A
 * chosen file is installed directly, while a link or a shop item first goes through
 * `_pedirRevisao` and waits in `_emRevisao` until `confirmarInstalacao`. `terminou` closes an
 * installation, whether it worked, failed or was cancelled.
 */
#include "ui/extensoes/acoes_de_plugins_na_tela.h"

#include "core/conversa/app_state.h"
#include "core/extensoes/acoes_de_plugins.h"
#include "core/extensoes/catalogo_plugins_vexora.h"
#include "core/ferramentas/permissoes.h"
#include "core/shell/idioma.h"
#include "data/base/guarda.h"
#include "data/registros/presets.h"
#include "ui/extensoes/servicos_das_extensoes.h"

#include <QCoroFuture>
#include <QFile>
#include <QUrl>
#include <QtConcurrent>

namespace {

CatalogoPluginsVexora &pluginsInstalados() { return ServicosDasExtensoes::instance().plugins(); }

// Gathers what the app has at this moment: agent profiles, MCP servers and hooks. The callers
// build it anew for each operation, because any of these may have changed since the last.
ComponentesDisponiveis componentes() {
  QSet<QString> agentes;
  for (const auto &[id, nome] : ServicosDasExtensoes::instance().perfis()) agentes.insert(id);
  return AcoesDePlugins::componentes(ServicosDasExtensoes::instance().mcp(), ServicosDasExtensoes::instance().hooks(),
                                     agentes);
}

// The service the store belongs to: the linked account's, else the house
// provider's, else its preset's.
QString enderecoDoServico() {
  AppState &a = ServicosDasExtensoes::instance().estado();
  if (const auto s = a.syncProvider(); s && !s->baseUrl.trimmed().isEmpty()) return s->baseUrl;
  // An address made of blanks counts as missing, so the search goes on to the next source. With no
  // preset either, the result is an empty string.
  if (const auto c = a.provedorDaCasa(); c && !c->baseUrl.trimmed().isEmpty()) return c->baseUrl;
  const Preset *p = presetById(QStringLiteral("vexora"));
  return p ? p->baseUrl : QString();
}

// The result of the read on the worker thread. An empty `erro` means that `bytes` holds the whole
// file.
struct ArquivoLido {
  QByteArray bytes;
  QString erro;
};

// Runs on a worker thread, so it touches nothing but its own file and returns its error as plain
// text; `_avisar` translates it later on the object's side.
ArquivoLido lerManifesto(const QString &caminho) {
  QFile f(caminho);
  if (!f.open(QIODevice::ReadOnly)) return {{}, QStringLiteral("Não consegui ler o arquivo escolhido.")};
  // One byte more than allowed is requested. Getting it proves the file is too big without loading
  // the rest, while a file of exactly `kMaximo` bytes passes.
  const QByteArray b = f.read(LojaPlugins::kMaximo + 1);
  if (b.size() > LojaPlugins::kMaximo) return {{}, QStringLiteral("O arquivo passou do tamanho aceito.")};
  return {b, {}};
}

// Takes the technical prefix out of an exception's text: "Bad state: X" becomes "X". It has to run
// before the translation, which looks up the bare sentence.
QString semPrefixo(QString texto) {
  for (const QString &p : {QStringLiteral("FormatException: "), QStringLiteral("Bad state: ")})
    if (const qsizetype i = texto.indexOf(p); i >= 0) texto.remove(i, p.size());
  return texto;
}

// What a plugin brings, as a person reads it: "MCP: busca-kit", never the
// manifest's "mcp:busca-kit".
QString chavesDe(const ManifestoPluginVexora &m) {
  QStringList chaves;
  for (const ReferenciaComponentePlugin &c : m.componentes) {
    QString tipo;
    switch (c.tipo) {
    case TipoComponentePlugin::habilidade: tipo = t(QStringLiteral("Habilidade")); break;
    case TipoComponentePlugin::mcp: tipo = QStringLiteral("MCP"); break;
    case TipoComponentePlugin::agente: tipo = t(QStringLiteral("Agente")); break;
    case TipoComponentePlugin::hook: tipo = QStringLiteral("Hook"); break;
    }
    chaves << tipo + QStringLiteral(": ") + c.id;
  }
  return chaves.join(QStringLiteral(", "));
}

// A plugin's permissions by the gates' names ("Rede externa em tarefas").
QString permissoesDe(const ManifestoPluginVexora &m) {
  QStringList r;
  for (const QString &p : m.permissoes) {
    const std::optional<Capacidade> c = CapacidadeInfo::deId(p);
    // A permission id unknown to this build is shown as written, so the list does not hide it.
    r << (c ? t(CapacidadeInfo::nome(*c)) : p);
  }
  return r.join(QStringLiteral(", "));
}

QVariantMap fichaDe(const ManifestoPluginVexora &m) {
  QStringList servidores;
  for (const DefinicaoServidorMcp &d : m.mcpServidores) {
    // The host alone is easier to recognise than a full address. When the text yields no host, the
    // whole text is shown.
    const QUrl u(d.url);
    servidores << QString(QStringLiteral("• ") + d.nome + QStringLiteral(" — ") + (u.host().isEmpty() ? d.url : u.host()));
  }
  return {{QStringLiteral("nome"), m.nome},
          {QStringLiteral("de"), QString(t(QStringLiteral("De")) + QStringLiteral(": ") + m.autor + QStringLiteral(" · ") +
                                         m.versao)},
          {QStringLiteral("descricao"), m.descricao},
          {QStringLiteral("servidores"), servidores},
          {QStringLiteral("permissoes"), permissoesDe(m)}};
}

// The common base of both lists; `loja` adds its own two keys on top of this map.
QVariantMap linhaDe(const ManifestoPluginVexora &m) {
  return {{QStringLiteral("id"), m.id},
          {QStringLiteral("nome"), m.nome},
          {QStringLiteral("versao"), m.versao},
          {QStringLiteral("titulo"), QString(m.nome + QLatin1Char(' ') + m.versao)},
          {QStringLiteral("descricao"), m.descricao},
          {QStringLiteral("autor"), m.autor},
          {QStringLiteral("componentes"), chavesDe(m)},
          {QStringLiteral("habilitado"), m.habilitado}};
}

} // namespace

AcoesDePluginsNaTela::AcoesDePluginsNaTela(QObject *parent) : QObject(parent) {
  // Changes made elsewhere (another screen, another window) show here at once.
  connect(&pluginsInstalados(), &CatalogoPluginsVexora::mudou, this, &AcoesDePluginsNaTela::mudou);
  // The shop's rows carry an `instalado` flag computed from the same catalogue, so they go stale
  // with it too.
  connect(&pluginsInstalados(), &CatalogoPluginsVexora::mudou, this, &AcoesDePluginsNaTela::lojaMudou);
}

void AcoesDePluginsNaTela::_avisar(const QString &texto) { Q_EMIT aviso(t(semPrefixo(texto))); }

QVariantList AcoesDePluginsNaTela::instalados() const {
  QVariantList r;
  for (const ManifestoPluginVexora &m : pluginsInstalados().itens()) r << linhaDe(m);
  return r;
}

QVariantList AcoesDePluginsNaTela::loja() const {
  // The installed ids are collected once into a set, so the loop below does not search the
  // catalogue for each shop item.
  QSet<QString> instalados;
  for (const ManifestoPluginVexora &m : pluginsInstalados().itens()) instalados.insert(m.id);
  QVariantList r;
  for (const ItemDaLojaDePlugins &i : _itensDaLoja) {
    const ManifestoPluginVexora &m = i.manifesto;
    QString sub = t(QStringLiteral("de")) + QLatin1Char(' ') + m.autor;
    if (!m.descricao.isEmpty()) sub += QStringLiteral(" · ") + m.descricao;
    QVariantMap l = linhaDe(m);
    l[QStringLiteral("subtitulo")] = sub;
    // The comparison is by id alone, so another version of an installed plugin also shows as
    // installed.
    l[QStringLiteral("instalado")] = instalados.contains(m.id);
    r << l;
  }
  return r;
}

// An empty map means that the id is not installed, for instance because it was removed in another
// window.
QVariantMap AcoesDePluginsNaTela::fichaDoInstalado(const QString &id) const {
  for (const ManifestoPluginVexora &m : pluginsInstalados().itens())
    if (m.id == id) return fichaDe(m);
  return {};
}

void AcoesDePluginsNaTela::alternar(const QString &id, bool ligado) { _tarefas.iniciar(_alternar(id, ligado)); }

// The id is taken by value: the coroutine may outlive the caller's string, and a reference would
// dangle after the first suspension.
QCoro::Task<void> AcoesDePluginsNaTela::_alternar(QString id, bool ligado) {
  Guarda eu(this);
  // The message is carried out of the try block so that success and failure share the same ending
  // below.
  QString erro;
  try {
    const ComponentesDisponiveis c = componentes();
    const QSet<QString> p = AcoesDePlugins::permissoes();
    GUARDADO(eu, co_await pluginsInstalados().definirHabilitado(id, ligado, c, p));
  } catch (const std::exception &e) {
    erro = QString::fromUtf8(e.what());
  }
  // Tested after the wait and before any signal, because the screen may have been closed in the
  // meantime.
  if (!eu) co_return;
  // The switch shows the catalogue again, whichever way it went.
  Q_EMIT mudou();
  if (!erro.isEmpty()) _avisar(erro);
}

void AcoesDePluginsNaTela::remover(const QString &id) { _tarefas.iniciar(_remover(id)); }

QCoro::Task<void> AcoesDePluginsNaTela::_remover(QString id) {
  Guarda eu(this);
  try {
    // No signal is raised here on success; the catalogue's own `mudou`, connected in the
    // constructor, updates the lists.
    GUARDADO(eu, co_await pluginsInstalados().remover(id));
  } catch (const std::exception &) {
    // Nothing is shown for a failed removal; the card stays.
  }
}

bool AcoesDePluginsNaTela::podeEscolherArquivo() const {
  // The hook is a plain function object that may be unset, and the screen can use this to decide
  // whether to offer the file option.
  return static_cast<bool>(ServicosDasExtensoes::instance().ganchos.escolherArquivos);
}

void AcoesDePluginsNaTela::instalarDeArquivo() { _tarefas.iniciar(_instalarDeArquivo()); }

QCoro::Task<void> AcoesDePluginsNaTela::_instalarDeArquivo() {
  Guarda eu(this);
  const auto &escolher = ServicosDasExtensoes::instance().ganchos.escolherArquivos;
  if (!escolher) {
    // Even with nothing to do `terminou` is raised, so a screen waiting for the end is not left
    // waiting.
    Q_EMIT terminou();
    co_return;
  }
  const QString titulo = t(QStringLiteral("Instalar de um arquivo"));
  GUARDADO(eu, const QStringList escolhidos = co_await escolher(titulo));
  // An empty list means the person cancelled, which ends the operation without a notice.
  if (escolhidos.isEmpty()) {
    Q_EMIT terminou();
    co_return;
  }
  const QString caminho = escolhidos.first();
  // Reading on a worker thread keeps the interface responsive on a slow disk. The path is passed
  // by value, so the worker shares nothing with this object.
  QFuture<ArquivoLido> leitura = QtConcurrent::run(lerManifesto, caminho);
  GUARDADO(eu, const ArquivoLido lido = co_await leitura);
  QString erro = lido.erro;
  if (erro.isEmpty()) {
    try {
      // Two checks give two messages: text that does not parse at all, and valid JSON of the wrong
      // shape. A file holding "[1]" parses but fails the second.
      const std::optional<Json> j = json::ler(lido.bytes.toStdString());
      if (!j) throw ErroDeManifesto(QStringLiteral("O manifesto não é um JSON válido."));
      if (!j->is_object()) throw ErroDeManifesto(QStringLiteral("O manifesto precisa ser um objeto JSON."));
      const ManifestoPluginVexora m = ManifestoPluginVexora::fromJson(*j);
      // Collected after the picker and the read, which may take long, so the installation is
      // checked against the present state.
      const ComponentesDisponiveis c = componentes();
      const QSet<QString> p = AcoesDePlugins::permissoes();
      GUARDADO(eu, const ManifestoPluginVexora feito = co_await pluginsInstalados().instalar(m, c, p));
      Q_EMIT aviso(t(QStringLiteral("Plugin instalado (desligado)")) + QStringLiteral(": ") + feito.nome);
    } catch (const std::exception &e) {
      erro = QString::fromUtf8(e.what());
    }
  }
  if (!eu) co_return;
  if (!erro.isEmpty()) _avisar(erro);
  Q_EMIT terminou();
}

void AcoesDePluginsNaTela::instalarPorLink(const QString &endereco) {
  // Trimmed here, so a pasted link with stray spaces works and one made of blanks counts as empty.
  _tarefas.iniciar(_instalarPorLink(endereco.trimmed()));
}

QCoro::Task<void> AcoesDePluginsNaTela::_instalarPorLink(QString endereco) {
  Guarda eu(this);
  if (endereco.isEmpty()) {
    Q_EMIT terminou();
    co_return;
  }
  QString erro;
  try {
    GUARDADO(eu, const ManifestoPluginVexora m = co_await LojaPlugins::instance().manifestoDeUrl(endereco));
    // On success the coroutine ends without `terminou`: the operation is still open and is closed
    // by `confirmarInstalacao`.
    _pedirRevisao(m);
  } catch (const std::exception &e) {
    erro = QString::fromUtf8(e.what());
  }
  if (!eu) co_return;
  if (!erro.isEmpty()) {
    _avisar(erro);
    Q_EMIT terminou();
  }
}

void AcoesDePluginsNaTela::_pedirRevisao(const ManifestoPluginVexora &m) {
  // Keeps a copy, so reloading the shop while the person reads the card does not change what will
  // be installed. A second request replaces the first. It is stored before the signal, in case the
  // answer comes back during the emit.
  _emRevisao = m;
  Q_EMIT revisar(fichaDe(m));
}

void AcoesDePluginsNaTela::confirmarInstalacao(bool instalar) {
  std::optional<ManifestoPluginVexora> m = std::move(_emRevisao);
  // Moving from an optional leaves it engaged, so the reset is what empties it. A second
  // confirmation then finds nothing to install and just ends.
  _emRevisao.reset();
  if (instalar && m) _tarefas.iniciar(_instalarRevisado(*m));
  else Q_EMIT terminou();
}

// The manifest is taken by value, as the caller's copy is gone as soon as `confirmarInstalacao`
// returns.
QCoro::Task<void> AcoesDePluginsNaTela::_instalarRevisado(ManifestoPluginVexora m) {
  Guarda eu(this);
  QString erro;
  try {
    const ComponentesDisponiveis c = componentes();
    const QSet<QString> p = AcoesDePlugins::permissoes();
    GUARDADO(eu, const ManifestoPluginVexora feito = co_await pluginsInstalados().instalar(m, c, p));
    // Counted on its own, unwaited.
    _tarefas.iniciar(ServicosDasExtensoes::instance().ganchos.conta.contar());
    Q_EMIT aviso(t(QStringLiteral("Instalado (desligado)")) + QStringLiteral(": ") + feito.nome);
  } catch (const std::exception &e) {
    erro = QString::fromUtf8(e.what());
  }
  if (!eu) co_return;
  if (!erro.isEmpty()) _avisar(erro);
  Q_EMIT terminou();
}

void AcoesDePluginsNaTela::carregarLoja() { _tarefas.iniciar(_carregarLoja()); }

QCoro::Task<void> AcoesDePluginsNaTela::_carregarLoja() {
  Guarda eu(this);
  _carregandoLoja = true;
  // The old error goes and the loading flag is shown first, so the screen does not display a past
  // failure during a new attempt.
  _erroDaLoja.clear();
  Q_EMIT lojaMudou();
  QString erro;
  try {
    // A source set on the object wins; otherwise it is derived from the address of the service in
    // use.
    const QString fonte = fonteDaLoja.isEmpty() ? LojaPlugins::fontePadrao(enderecoDoServico()) : fonteDaLoja;
    GUARDADO(eu, const QList<ItemDaLojaDePlugins> itens = co_await LojaPlugins::instance().catalogo(fonte));
    // Replaced after a successful answer. If the load fails, the items of the last good load stay
    // on show beside the error.
    _itensDaLoja = itens;
  } catch (const std::exception &e) {
    // Kept as state for the shop page instead of being sent as a passing notice, so it remains
    // visible until the next load.
    erro = semPrefixo(QString::fromUtf8(e.what()));
  }
  if (!eu) co_return;
  _erroDaLoja = erro;
  // Cleared on both paths, or the shop would look as if it were loading for ever after a failure.
  _carregandoLoja = false;
  Q_EMIT lojaMudou();
}

// Works from the manifest already loaded with the shop, so no request is made. An id that is not
// in the loaded list does nothing.
void AcoesDePluginsNaTela::revisarDaLoja(const QString &id) {
  for (const ItemDaLojaDePlugins &i : _itensDaLoja)
    if (i.manifesto.id == id) _pedirRevisao(i.manifesto);
}
