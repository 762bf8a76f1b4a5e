#include "ui/extensoes/automacoes_vexora_page.h"

#include "core/conversa/app_state.h"
#include "core/extensoes/acoes_de_plugins.h"
#include "data/registros/presets.h"
#include "core/extensoes/catalogo_hooks_vexora.h"
#include "core/extensoes/catalogo_plugins_vexora.h"
#include "core/extensoes/mcp.h"
#include "core/shell/idioma.h"
#include "data/base/guarda.h"
#include "ui/extensoes/servicos_das_extensoes.h"

#include <QCoroFuture>
#include <QFile>
#include <QUrl>
#include <QtConcurrent>

namespace {

CatalogoHooksVexora &catalogo() { return ServicosDasExtensoes::instance().hooks(); }
CatalogoPluginsVexora &pluginsInstalados() { return ServicosDasExtensoes::instance().plugins(); }

ComponentesDisponiveis componentes() {
  QSet<QString> agentes;
  for (const auto &[id, nome] : ServicosDasExtensoes::instance().perfis()) agentes.insert(id);
  return AcoesDePlugins::componentes(ServicosDasExtensoes::instance().mcp(), catalogo(), agentes);
}

// The service the store belongs to: the linked account's, else the house
// provider's, else its preset's.
QString enderecoDoServico() {
  AppState &a = ServicosDasExtensoes::instance().estado();
  if (const auto s = a.syncProvider(); s && !s->baseUrl.trimmed().isEmpty()) return s->baseUrl;
  if (const auto c = a.provedorDaCasa(); c && !c->baseUrl.trimmed().isEmpty()) return c->baseUrl;
  const Preset *p = presetById(QStringLiteral("vexora"));
  return p ? p->baseUrl : QString();
}

struct ArquivoLido {
  QByteArray bytes;
  QString erro;
};

ArquivoLido lerManifesto(const QString &caminho) {
  QFile f(caminho);
  if (!f.open(QIODevice::ReadOnly)) return {{}, QStringLiteral("Não consegui ler o arquivo escolhido.")};
  const QByteArray b = f.read(LojaPlugins::kMaximo + 1);
  if (b.size() > LojaPlugins::kMaximo) return {{}, QStringLiteral("O arquivo passou do tamanho aceito.")};
  return {b, {}};
}

QString rotuloDaAcao(TipoAcaoHookVexora a) {
  switch (a) {
  case TipoAcaoHookVexora::notificacao: return t(QStringLiteral("Aviso"));
  case TipoAcaoHookVexora::shell: return t(QStringLiteral("Comando"));
  case TipoAcaoHookVexora::http: return QStringLiteral("HTTP");
  case TipoAcaoHookVexora::mcp: return QStringLiteral("MCP");
  case TipoAcaoHookVexora::agente: return t(QStringLiteral("Agente"));
  }
  return {};
}

QString semPrefixo(QString texto) {
  for (const QString &p : {QStringLiteral("FormatException: "), QStringLiteral("Bad state: ")})
    if (const qsizetype i = texto.indexOf(p); i >= 0) texto.remove(i, p.size());
  return texto;
}

} // namespace

AutomacoesVexoraState::AutomacoesVexoraState(QObject *parent) : QObject(parent) {
  // Changes made elsewhere (a plugin, another window) show here at once.
  connect(&catalogo(), &CatalogoHooksVexora::mudou, this, &AutomacoesVexoraState::mudou);
  connect(&pluginsInstalados(), &CatalogoPluginsVexora::mudou, this, &AutomacoesVexoraState::mudou);
  connect(&pluginsInstalados(), &CatalogoPluginsVexora::mudou, this, &AutomacoesVexoraState::lojaMudou);
}

QVariantList AutomacoesVexoraState::hooks() const {
  QVariantList r;
  for (const HookVexora &h : catalogo().itens()) {
    QStringList ev;
    for (TipoEventoVexora e : h.eventos) ev << eventos::nome(e);
    r << QVariantMap{{QStringLiteral("id"), h.id},
                     {QStringLiteral("acao"), rotuloDaAcao(h.acao)},
                     {QStringLiteral("eventos"), ev.join(QStringLiteral(", "))},
                     {QStringLiteral("habilitado"), h.habilitado}};
  }
  return r;
}

QStringList AutomacoesVexoraState::eventos() const {
  QStringList r;
  for (TipoEventoVexora e : eventos::todos()) r << eventos::nome(e);
  return r;
}

QString AutomacoesVexoraState::rotuloDoCampo(int acao) {
  if (acao == 1) return t(QStringLiteral("Comando a executar"));
  if (acao == 2) return t(QStringLiteral("URL https de destino"));
  return t(QStringLiteral("Texto do aviso"));
}

bool AutomacoesVexoraState::podeCriar(const QString &id, const QStringList &eventos) {
  return !eventos.isEmpty() && !id.trimmed().isEmpty();
}

void AutomacoesVexoraState::criar(const QString &id, int acao, const QString &campo, const QStringList &eventos) {
  _tarefas.iniciar(_criar(id, acao, campo, eventos));
}

QCoro::Task<void> AutomacoesVexoraState::_criar(QString id, int acao, QString campo, QStringList nomes) {
  Guarda eu(this);
  HookVexora h;
  h.id = id.trimmed();
  for (const QString &n : nomes) {
    const std::optional<TipoEventoVexora> e = eventos::deNome(n);
    if (e && !h.eventos.contains(*e)) h.eventos << *e;
  }
  h.acao = acao == 1 ? TipoAcaoHookVexora::shell : acao == 2 ? TipoAcaoHookVexora::http : TipoAcaoHookVexora::notificacao;
  const char *chave = acao == 1 ? "comando" : acao == 2 ? "url" : "texto";
  h.configuracao[chave] = json::u8(campo.trimmed());
  h.habilitado = false;
  QString erro;
  try {
    GUARDADO(eu, co_await catalogo().salvar(h));
  } catch (const std::exception &e) {
    erro = semPrefixo(QString::fromUtf8(e.what()));
  }
  if (erro.isEmpty()) Q_EMIT aviso(t(QStringLiteral("Hook criado (desligado)")) + QStringLiteral(": ") + h.id);
  else Q_EMIT aviso(t(erro));
}

void AutomacoesVexoraState::alternar(const QString &id, bool ligado) { _tarefas.iniciar(_alternar(id, ligado)); }

QCoro::Task<void> AutomacoesVexoraState::_alternar(QString id, bool ligado) {
  Guarda eu(this);
  QString erro;
  try {
    GUARDADO(eu, co_await catalogo().definirHabilitado(id, ligado));
  } catch (const std::exception &e) {
    erro = semPrefixo(QString::fromUtf8(e.what()));
  }
  // The switch shows the catalogue again, whichever way it went.
  Q_EMIT mudou();
  if (!erro.isEmpty()) Q_EMIT aviso(erro);
}

void AutomacoesVexoraState::remover(const QString &id) { _tarefas.iniciar(_remover(id)); }

QCoro::Task<void> AutomacoesVexoraState::_remover(QString id) {
  Guarda eu(this);
  try {
    GUARDADO(eu, co_await catalogo().remover(id));
  } catch (const std::exception &) {
    // The page shows nothing for a failed removal; the row stays.
  }
}

// ------------------------------------------------------------------ plugins

void AutomacoesVexoraState::_avisar(const QString &texto) { Q_EMIT aviso(t(semPrefixo(texto))); }

QVariantList AutomacoesVexoraState::plugins() const {
  QVariantList r;
  for (const ManifestoPluginVexora &m : pluginsInstalados().itens()) {
    QStringList chaves;
    for (const ReferenciaComponentePlugin &c : m.componentes) chaves << c.chave();
    r << QVariantMap{{QStringLiteral("id"), m.id},
                     {QStringLiteral("titulo"), QString(m.nome + QLatin1Char(' ') + m.versao)},
                     {QStringLiteral("componentes"), chaves.join(QStringLiteral(", "))},
                     {QStringLiteral("habilitado"), m.habilitado}};
  }
  return r;
}

void AutomacoesVexoraState::alternarPlugin(const QString &id, bool ligado) {
  _tarefas.iniciar(_alternarPlugin(id, ligado));
}

QCoro::Task<void> AutomacoesVexoraState::_alternarPlugin(QString id, bool ligado) {
  Guarda eu(this);
  QString erro;
  try {
    const ComponentesDisponiveis c = componentes();
    const QSet<QString> p = AcoesDePlugins::permissoes();
    GUARDADO(eu, co_await pluginsInstalados().definirHabilitado(id, ligado, c, p));
  } catch (const std::exception &e) {
    erro = QString::fromUtf8(e.what());
  }
  Q_EMIT mudou();
  if (!erro.isEmpty()) _avisar(erro);
}

void AutomacoesVexoraState::removerPlugin(const QString &id) { _tarefas.iniciar(_removerPlugin(id)); }

QCoro::Task<void> AutomacoesVexoraState::_removerPlugin(QString id) {
  Guarda eu(this);
  try {
    GUARDADO(eu, co_await pluginsInstalados().remover(id));
  } catch (const std::exception &) {
    // Nothing is shown for a failed removal; the row stays.
  }
}

bool AutomacoesVexoraState::podeEscolherArquivo() const {
  return static_cast<bool>(ServicosDasExtensoes::instance().ganchos.escolherArquivos);
}

void AutomacoesVexoraState::instalarDeArquivo() { _tarefas.iniciar(_instalarDeArquivo()); }

QCoro::Task<void> AutomacoesVexoraState::_instalarDeArquivo() {
  Guarda eu(this);
  const auto &escolher = ServicosDasExtensoes::instance().ganchos.escolherArquivos;
  if (!escolher) co_return;
  const QString titulo = t(QStringLiteral("Instalar de um arquivo"));
  GUARDADO(eu, const QStringList escolhidos = co_await escolher(titulo));
  if (escolhidos.isEmpty()) co_return;
  const QString caminho = escolhidos.first();
  QFuture<ArquivoLido> leitura = QtConcurrent::run(lerManifesto, caminho);
  GUARDADO(eu, const ArquivoLido lido = co_await leitura);
  QString erro = lido.erro;
  if (erro.isEmpty()) {
    try {
      const std::optional<Json> j = json::ler(lido.bytes.toStdString());
      if (!j) throw ErroDeManifesto(QStringLiteral("O manifesto não é um JSON válido."));
      if (!j->is_object()) throw ErroDeManifesto(QStringLiteral("O manifesto precisa ser um objeto JSON."));
      const ManifestoPluginVexora m = ManifestoPluginVexora::fromJson(*j);
      const ComponentesDisponiveis c = componentes();
      const QSet<QString> p = AcoesDePlugins::permissoes();
      GUARDADO(eu, const ManifestoPluginVexora feito = co_await pluginsInstalados().instalar(m, c, p));
      Q_EMIT aviso(t(QStringLiteral("Plugin instalado (desligado)")) + QStringLiteral(": ") + feito.nome);
    } catch (const std::exception &e) {
      erro = QString::fromUtf8(e.what());
    }
  }
  if (!erro.isEmpty()) _avisar(erro);
}

void AutomacoesVexoraState::instalarPorLink(const QString &endereco) {
  _tarefas.iniciar(_instalarPorLink(endereco.trimmed()));
}

QCoro::Task<void> AutomacoesVexoraState::_instalarPorLink(QString endereco) {
  Guarda eu(this);
  if (endereco.isEmpty()) co_return;
  QString erro;
  try {
    GUARDADO(eu, const ManifestoPluginVexora m = co_await LojaPlugins::instance().manifestoDeUrl(endereco));
    _pedirRevisao(m);
  } catch (const std::exception &e) {
    erro = QString::fromUtf8(e.what());
  }
  if (!erro.isEmpty()) _avisar(erro);
}

void AutomacoesVexoraState::_pedirRevisao(const ManifestoPluginVexora &m) {
  _emRevisao = m;
  QStringList servidores;
  for (const DefinicaoServidorMcp &d : m.mcpServidores) {
    const QUrl u(d.url);
    servidores << QString(QStringLiteral("• ") + d.nome + QStringLiteral(" — ") + (u.host().isEmpty() ? d.url : u.host()));
  }
  Q_EMIT revisar(QVariantMap{{QStringLiteral("nome"), m.nome},
                             {QStringLiteral("de"), QString(t(QStringLiteral("De")) + QStringLiteral(": ") + m.autor +
                                                                QStringLiteral(" · ") + m.versao)},
                             {QStringLiteral("descricao"), m.descricao},
                             {QStringLiteral("servidores"), servidores},
                             {QStringLiteral("permissoes"), m.permissoes.join(QStringLiteral(", "))}});
}

void AutomacoesVexoraState::confirmarInstalacao(bool instalar) {
  std::optional<ManifestoPluginVexora> m = std::move(_emRevisao);
  _emRevisao.reset();
  if (instalar && m) _tarefas.iniciar(_instalarRevisado(*m));
}

QCoro::Task<void> AutomacoesVexoraState::_instalarRevisado(ManifestoPluginVexora m) {
  Guarda eu(this);
  QString erro;
  try {
    const ComponentesDisponiveis c = componentes();
    const QSet<QString> p = AcoesDePlugins::permissoes();
    GUARDADO(eu, const ManifestoPluginVexora feito = co_await pluginsInstalados().instalar(m, c, p));
    Q_EMIT aviso(t(QStringLiteral("Instalado (desligado)")) + QStringLiteral(": ") + feito.nome);
  } catch (const std::exception &e) {
    erro = QString::fromUtf8(e.what());
  }
  if (!erro.isEmpty()) _avisar(erro);
}

QVariantList AutomacoesVexoraState::loja() const {
  QSet<QString> instalados;
  for (const ManifestoPluginVexora &m : pluginsInstalados().itens()) instalados.insert(m.id);
  QVariantList r;
  for (const ItemDaLojaDePlugins &i : _itensDaLoja) {
    const ManifestoPluginVexora &m = i.manifesto;
    QString sub = t(QStringLiteral("de")) + QLatin1Char(' ') + m.autor;
    if (!m.descricao.isEmpty()) sub += QStringLiteral(" · ") + m.descricao;
    r << QVariantMap{{QStringLiteral("id"), m.id},
                     {QStringLiteral("titulo"), QString(m.nome + QLatin1Char(' ') + m.versao)},
                     {QStringLiteral("subtitulo"), sub},
                     {QStringLiteral("instalado"), instalados.contains(m.id)}};
  }
  return r;
}

void AutomacoesVexoraState::carregarLoja() { _tarefas.iniciar(_carregarLoja()); }

QCoro::Task<void> AutomacoesVexoraState::_carregarLoja() {
  Guarda eu(this);
  _carregandoLoja = true;
  _erroDaLoja.clear();
  Q_EMIT lojaMudou();
  QString erro;
  try {
    const QString fonte = fonteDaLoja.isEmpty() ? LojaPlugins::fontePadrao(enderecoDoServico()) : fonteDaLoja;
    GUARDADO(eu, const QList<ItemDaLojaDePlugins> itens = co_await LojaPlugins::instance().catalogo(fonte));
    _itensDaLoja = itens;
  } catch (const std::exception &e) {
    erro = semPrefixo(QString::fromUtf8(e.what()));
  }
  _erroDaLoja = erro;
  _carregandoLoja = false;
  Q_EMIT lojaMudou();
}

void AutomacoesVexoraState::revisarDaLoja(const QString &id) {
  for (const ItemDaLojaDePlugins &i : _itensDaLoja)
    if (i.manifesto.id == id) _pedirRevisao(i.manifesto);
}
