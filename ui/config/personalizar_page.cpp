/*
 * Drives the customisation hub: the section on show, its search text, the joint list of what is
 * installed, and the cards of the plugin section. Notices from the plugins, the MCP servers and
 * the last catalogue lead to _recontar, which rebuilds the installed list through the event loop.
 * The plugin section keeps its own search and turns the data of AcoesDePluginsNaTela into card
 * maps on each read.
 */
#include "ui/config/personalizar_page.h"

#include "core/extensoes/catalogo_plugins_vexora.h"
#include "core/extensoes/mcp.h"
#include "core/shell/idioma.h"
#include "ui/extensoes/habilidades_page.h"
#include "ui/extensoes/regras_das_habilidades.h"
#include "ui/extensoes/servicos_das_extensoes.h"

namespace personalizar {

namespace {
// PersonalizarPageState::secoes writes the same symbols out again; change both places to keep the
// installed items and their sections alike.
const QString kPeca = QStringLiteral("\U0001F9E9");
const QString kBrilho = QStringLiteral("\u2728");
const QString kElo = QStringLiteral("\U0001F517");
const QString kHub = QStringLiteral("\u2B21");
} // namespace

// The names navigation accepts. The table in PersonalizarPageState::secoes has to use the same
// ones, or atual returns an empty map for that section.
const QStringList &secoes() {
  static const QStringList s = {QStringLiteral("plugins"), QStringLiteral("habilidades"), QStringLiteral("conexoes"),
                                QStringLiteral("mcp")};
  return s;
}

QList<QVariantMap> instalados(const CatalogoPluginsVexora &plugins, const QList<Json> &ultimoCatalogo, const Mcp &mcp) {
  QList<QVariantMap> r;
  // Callers put the kind in front of the id, so a skill and a connection that both have the id "x"
  // stay apart as "habilidade-x" and "conexao-x". abrirInstalado looks for this full form.
  auto incluir = [&r](QString identificador, QString nome, const QString &icone, const QString &secao) {
    r << QVariantMap{{QStringLiteral("identificador"), identificador},
                     {QStringLiteral("nome"), nome},
                     {QStringLiteral("icone"), icone},
                     {QStringLiteral("secao"), secao}};
  };
  // Plugins go in whether enabled or not; skills, connections and servers below only when they are
  // on or connected.
  for (const ManifestoPluginVexora &m : plugins.itens())
    incluir(QStringLiteral("plugin-") + m.id, m.nome, kPeca, QStringLiteral("plugins"));
  for (const Json &e : ultimoCatalogo) {
    const QString categoria = habilidades::categoriaDe(e);
    const QString id = habilidades::idDe(e);
    if (categoria == u"habilidade" && habilidades::verdade(e, "ligada"))
      incluir(QStringLiteral("habilidade-") + id, habilidades::textoDe(e, "nome"), kBrilho, QStringLiteral("habilidades"));
    else if (categoria == u"conexao" && habilidades::verdade(e, "conectado"))
      incluir(QStringLiteral("conexao-") + id, habilidades::textoDe(e, "nome"), kElo, QStringLiteral("conexoes"));
  }
  for (const ServidorMcp &s : mcp.externos())
    if (s.ligado) incluir(QStringLiteral("mcp-") + s.slug(), s.nome, kHub, QStringLiteral("mcp"));
  return r;
}

bool cabecalhoLargo(bool layoutLargo, double largura, double escalaDoTexto) {
  // The width needed grows with the text scale: 660 at scale 1, 730 at scale 1.5. A narrow layout
  // doesn't get the wide header at any width.
  return layoutLargo && largura >= 520 + 140 * escalaDoTexto;
}

bool layoutLargo(double largura) { return largura >= 760; }

bool corresponde(const QString &busca, const QString &nome, const QString &descricao, const QString &autor) {
  // Joined with spaces, so the end of one field doesn't run into the start of the next and form a
  // false match.
  return habilidades::corresponde(busca, nome + u' ' + descricao + u' ' + autor);
}

} // namespace personalizar

// ------------------------------------------------------------------ hub

PersonalizarPageState::PersonalizarPageState(QObject *parent) : QObject(parent) {
  ServicosDasExtensoes &s = ServicosDasExtensoes::instance();
  connect(&s.plugins(), &CatalogoPluginsVexora::mudou, this, &PersonalizarPageState::_recontar);
  connect(&s.mcp(), &Mcp::mudou, this, &PersonalizarPageState::_recontar);
  connect(&HabilidadesPageState::ultimoCatalogo(), &UltimoCatalogo::mudou, this, &PersonalizarPageState::_recontar);
  // The notices report only later changes, so the first list has to be asked for here.
  _recontar();
}

// Keeps the search text, unlike irPara, and an unknown name leaves the section as it was.
void PersonalizarPageState::definirSecaoInicial(const QString &s) {
  if (!personalizar::secoes().contains(s) || s == _secao) return;
  _secao = s;
  Q_EMIT mudou();
}

void PersonalizarPageState::definirBusca(const QString &b) {
  if (b == _busca) return;
  _busca = b;
  Q_EMIT mudou();
}

void PersonalizarPageState::definirMeusPlugins(bool m) {
  if (m == _meusPlugins) return;
  _meusPlugins = m;
  Q_EMIT mudou();
}

QVariantList PersonalizarPageState::secoes() const {
  struct Secao {
    const char *nome;
    QString icone, rotulo, dica, subtitulo;
  };
  // nome stays untranslated because atual compares it with _secao; the other texts are translated
  // on each call.
  const Secao tabela[] = {
      {"plugins", QStringLiteral("\U0001F9E9"), t(QStringLiteral("Plugins")), t(QStringLiteral("Procurar plugins")),
       t(QStringLiteral("Instale plugins para o Vexora trabalhar com as suas ferramentas."))},
      {"habilidades", QStringLiteral("\u2728"), t(QStringLiteral("Habilidades")), t(QStringLiteral("Buscar habilidades")),
       t(QStringLiteral("Amplie o Vexora com habilidades para tarefas específicas."))},
      {"conexoes", QStringLiteral("\U0001F517"), t(QStringLiteral("Conexões")), t(QStringLiteral("Buscar conexão ou conta")),
       t(QStringLiteral("Contas de outros serviços que a IA usa com a sua autorização."))},
      {"mcp", QStringLiteral("\u2B21"), t(QStringLiteral("Servidores MCP")),
       t(QStringLiteral("Buscar servidor ou ferramenta MCP")),
       t(QStringLiteral("Ferramentas externas plugadas por servidores MCP."))},
  };
  QVariantList r;
  for (const Secao &s : tabela)
    r << QVariantMap{{QStringLiteral("nome"), QString::fromLatin1(s.nome)},
                     {QStringLiteral("icone"), s.icone},
                     {QStringLiteral("rotulo"), s.rotulo},
                     {QStringLiteral("dica"), s.dica},
                     {QStringLiteral("subtitulo"), s.subtitulo}};
  return r;
}

QVariantMap PersonalizarPageState::atual() const {
  for (const QVariant &v : secoes())
    if (v.toMap().value(QStringLiteral("nome")).toString() == _secao) return v.toMap();
  return {};
}

void PersonalizarPageState::irPara(const QString &secao) {
  if (!personalizar::secoes().contains(secao)) return;
  // The search belongs to the section being left; asking for the section already on show keeps it.
  if (secao != _secao) {
    _busca.clear();
    _secao = secao;
  }
  // Emitted even when the section stays the same, because irParaOsPlugins may have changed
  // _meusPlugins just before.
  Q_EMIT mudou();
}

void PersonalizarPageState::irParaOsPlugins(bool meusPlugins) {
  _meusPlugins = meusPlugins;
  irPara(QStringLiteral("plugins"));
}

// An identifier that is no longer in the list does nothing. A plugin opens with _meusPlugins
// switched on; the other kinds only change the section.
void PersonalizarPageState::abrirInstalado(const QString &identificador) {
  for (const QVariant &v : _instalados) {
    const QVariantMap m = v.toMap();
    if (m.value(QStringLiteral("identificador")).toString() != identificador) continue;
    const QString secao = m.value(QStringLiteral("secao")).toString();
    if (secao == u"plugins") irParaOsPlugins(true);
    else irPara(secao);
    return;
  }
}

void PersonalizarPageState::atualizar() {
  HabilidadesPageState::ultimoCatalogo().esvaziar();
  // Takes a new value on each call, so two refreshes in a row can be told apart.
  ++_recarga;
  Q_EMIT mudou();
}

void PersonalizarPageState::_recontar() {
  // A burst of notices (the catalogue stored, its servers reconnected)
  // makes one new list.
  if (_recontando) return;
  _recontando = true;
  // Queued, so the list is built after the current notices have been handled. With this as the
  // context object, the call is dropped if the page is destroyed first.
  QMetaObject::invokeMethod(this, [this] {
    // Lowered before the data is read, so a notice arriving from here on queues another pass
    // instead of being lost.
    _recontando = false;
    ServicosDasExtensoes &s = ServicosDasExtensoes::instance();
    QVariantList r;
    for (const QVariantMap &m : personalizar::instalados(s.plugins(), HabilidadesPageState::ultimoCatalogo().lista(), s.mcp()))
      r << m;
    // A notice that leaves the list as it was emits nothing, so the page doesn't rebuild its
    // items.
    if (r == _instalados) return;
    _instalados = r;
    Q_EMIT instaladosMudaram();
  }, Qt::QueuedConnection);
}

// --------------------------------------------------------------- plugins

SecaoPluginsState::SecaoPluginsState(QObject *parent) : QObject(parent) {
  connect(&_acoes, &AcoesDePluginsNaTela::mudou, this, &SecaoPluginsState::mudou);
  connect(&_acoes, &AcoesDePluginsNaTela::lojaMudou, this, &SecaoPluginsState::mudou);
  // Comes after the connections, so a notice sent during the load already reaches this object.
  _acoes.carregarLoja();
}

void SecaoPluginsState::definirBusca(const QString &b) {
  if (b == _busca) return;
  _busca = b;
  Q_EMIT mudou();
}

namespace {

// A missing field gives an empty string, which the fallbacks for the description below count on.
QString texto(const QVariantMap &m, const char *campo) { return m.value(QString::fromLatin1(campo)).toString(); }

bool combina(const QString &busca, const QVariantMap &m) {
  return personalizar::corresponde(busca, texto(m, "nome"), texto(m, "descricao"), texto(m, "autor"));
}

} // namespace

QVariantList SecaoPluginsState::meus() const {
  QVariantList r;
  for (const QVariant &v : _acoes.instalados()) {
    const QVariantMap m = v.toMap();
    if (!combina(_busca, m)) continue;
    const bool ligado = m.value(QStringLiteral("habilitado")).toBool();
    const QString descricao = texto(m, "descricao");
    // Without a description the card shows the plugin's components. apagado is the opposite of
    // habilitado here, while store cards keep it false.
    r << QVariantMap{{QStringLiteral("id"), texto(m, "id")},
                     {QStringLiteral("titulo"), texto(m, "nome")},
                     {QStringLiteral("descricao"), descricao.isEmpty() ? texto(m, "componentes") : descricao},
                     {QStringLiteral("estado"), t(ligado ? QStringLiteral("Ligado") : QStringLiteral("Desligado"))},
                     {QStringLiteral("instalado"), true},
                     {QStringLiteral("habilitado"), ligado},
                     {QStringLiteral("apagado"), !ligado}};
  }
  return r;
}

QVariantList SecaoPluginsState::_daLoja(bool instalados) const {
  QVariantList r;
  for (const QVariant &v : _acoes.loja()) {
    const QVariantMap m = v.toMap();
    const bool instalado = m.value(QStringLiteral("instalado")).toBool();
    // Each store entry falls in just one of the two lists, depending on its instalado flag, and
    // then has to match the search as well.
    if (instalado != instalados || !combina(_busca, m)) continue;
    const QString id = texto(m, "id");
    const QString descricao = texto(m, "descricao");
    // Without a description the card names the author. The enabled state is looked up among the
    // installed plugins, and only for an entry the store marks as installed.
    r << QVariantMap{{QStringLiteral("id"), id},
                     {QStringLiteral("titulo"), texto(m, "nome")},
                     {QStringLiteral("descricao"),
                      descricao.isEmpty() ? QString(t(QStringLiteral("de")) + u' ' + texto(m, "autor")) : descricao},
                     {QStringLiteral("estado"), instalado ? t(QStringLiteral("instalado")) : QString()},
                     {QStringLiteral("instalado"), instalado},
                     {QStringLiteral("habilitado"), instalado && habilitado(id)},
                     {QStringLiteral("apagado"), false}};
  }
  return r;
}

// Counted before the search is applied, so it can be more than meus returns.
int SecaoPluginsState::totalInstalados() const { return int(_acoes.instalados().size()); }

// An id that isn't installed comes back unchanged, so the caller still has a text to show.
QString SecaoPluginsState::nomeDe(const QString &id) const {
  for (const QVariant &v : _acoes.instalados())
    if (texto(v.toMap(), "id") == id) return texto(v.toMap(), "nome");
  return id;
}

// False for a disabled plugin and for one that isn't installed; the result doesn't tell them
// apart.
bool SecaoPluginsState::habilitado(const QString &id) const {
  for (const QVariant &v : _acoes.instalados())
    if (texto(v.toMap(), "id") == id) return v.toMap().value(QStringLiteral("habilitado")).toBool();
  return false;
}
