/*
 * Turns two sources, the account's catalogue of skills and connections and the tool servers held
 * by Mcp, into flat lists of rows that a view can draw, and carries the user's actions back to
 * them. On the page, a load checks and stores the catalogue, and setters change the search, filter
 * or columns; these paths ask for one queued rebuild, which fills the row lists and then emits
 * mudou. The server section follows the same pattern with the shop's items added. The install
 * dialog runs the local installer and reports its progress, result or error. Shared objects are
 * reached through ServicosDasExtensoes, whose hooks may replace the usual instances. Much of the
 * work is coroutines, so code after a wait checks that its object still exists before touching it.
 */
#include "ui/extensoes/habilidades_page.h"

#include "core/conversa/app_state.h"
#include "core/extensoes/automacoes.h"
#include "core/extensoes/catalogo_hooks_vexora.h"
#include "core/extensoes/catalogo_habilidades.h"
#include "core/extensoes/catalogo_plugins_vexora.h"
#include "core/extensoes/mcp.h"
#include "core/projetos/casa_vexora.h"
#include "core/shell/idioma.h"
#include "data/base/console.h"
#include "data/base/guarda.h"
#include "data/base/proximo_sinal.h"
#include "data/base/traducao.h"
#include "data/preferencias/cofre_seguro.h"
#include "data/registros/presets.h"
#include "ui/extensoes/regras_das_habilidades.h"
#include "ui/extensoes/regras_mcp.h"
#include "ui/extensoes/servicos_das_extensoes.h"

#include <QJsonDocument>
#include <QPointer>
#include <algorithm>

namespace {

// These helpers ask the hooks again on each call, so a replacement set in ganchos is seen from the
// next call on. Signals are different: a connection made in a constructor stays with the object
// that was returned at that moment.
AppState &estado() { return ServicosDasExtensoes::instance().estado(); }
Mcp &mcp() { return ServicosDasExtensoes::instance().mcp(); }

// An installation error carries its own text, so it is looked for first; anything else falls back
// to what() passed through semException. The result is not translated here: _iniciar passes it
// through t() before showing it.
QString textoDoErro(const std::exception &e) {
  if (const auto *i = dynamic_cast<const ErroDaInstalacaoMcp *>(&e)) return i->texto();
  return habilidades::semException(QString::fromUtf8(e.what()));
}

// Copies of the registered servers without the house one, in their stored order. The page's three
// server counts are built on this list, so the house server adds nothing to them.
QList<ServidorMcp> externos() {
  QList<ServidorMcp> r;
  for (const ServidorMcp &s : mcp().servidores)
    if (s.slug() != kSlugDaCasa) r << s;
  return r;
}

// A task nobody waits for: its failure goes to the console.
void soltar(QCoro::Task<void> t) {
  [](QCoro::Task<void> t) -> QCoro::Task<void> {
    try {
      co_await std::move(t);
    } catch (const std::exception &e) {
      // The message is cut to 300 characters, so a long server reply cannot flood the console.
      console::escrever(QStringLiteral("mcp"), QString::fromUtf8(e.what()).left(300));
    }
  }(std::move(t));
}

// Both conversions go through JSON text, since the two libraries share no value type. They cost a
// full write and parse per entry, which matters when they are called inside loops.
QVariant paraVariante(const Json &e) { return QJsonDocument::fromJson(QByteArray::fromStdString(json::texto(e))).toVariant(); }

// Text that cannot be parsed gives an empty object, so callers can look up fields without first
// checking for failure.
Json paraJson(const QVariant &v) { return json::ler(QString::fromUtf8(QJsonDocument::fromVariant(v).toJson(QJsonDocument::Compact))).value_or(Json::object()); }

} // namespace

// Created at the first call and deliberately left undeleted, so its hooks stay usable while other
// static objects are being destroyed at exit.
ServicosDasExtensoes &ServicosDasExtensoes::instance() {
  static ServicosDasExtensoes *s = new ServicosDasExtensoes;
  return *s;
}

// In these getters a set hook wins and an empty one falls back to the process-wide instance. The
// hook is called on every access, so whatever it refers to must outlive the returned reference.
AppState &ServicosDasExtensoes::estado() const { return ganchos.estado ? ganchos.estado() : AppState::instance(); }
Mcp &ServicosDasExtensoes::mcp() const { return ganchos.mcp ? ganchos.mcp() : Mcp::instance(); }
CatalogoHooksVexora &ServicosDasExtensoes::hooks() const {
  return ganchos.hooks ? ganchos.hooks() : CatalogoHooksVexora::instance();
}
CatalogoPluginsVexora &ServicosDasExtensoes::plugins() const {
  return ganchos.plugins ? ganchos.plugins() : CatalogoPluginsVexora::instance();
}
Automacoes &ServicosDasExtensoes::automacoes() const {
  return ganchos.automacoes ? ganchos.automacoes() : Automacoes::instance();
}
// Unlike the getters above, there is no instance to fall back on: without a hook the list of
// profiles is empty.
QList<std::pair<QString, QString>> ServicosDasExtensoes::perfis() const {
  return ganchos.perfis ? ganchos.perfis() : QList<std::pair<QString, QString>>();
}

// ------------------------------------------------------------------ rows

// ------------------------------------------------------------------ page

UltimoCatalogo &HabilidadesPageState::ultimoCatalogo() {
  static UltimoCatalogo *u = new UltimoCatalogo;
  return *u;
}

HabilidadesPageState::HabilidadesPageState(QObject *parent) : QObject(parent) {
  _filtros = {{QStringLiteral("habilidade"), QStringLiteral("todos")},
              {QStringLiteral("conexao"), QStringLiteral("todos")},
              {QStringLiteral("mcp"), QStringLiteral("todos")}};
  // The server counts are computed when read, so a change in Mcp needs just the notice and no
  // rebuild of the rows.
  connect(&mcp(), &Mcp::mudou, this, &HabilidadesPageState::mudou);
  // The first load starts once the page (or a test) has set what it gives.
  QMetaObject::invokeMethod(this, &HabilidadesPageState::recarregar, Qt::QueuedConnection);
}

void HabilidadesPageState::definirAbaInicial(int a) { definirAba(abaLimitada(a)); }

// The value is limited before the comparison, so an out-of-range tab that limits to the current
// one emits nothing. The rows do not depend on the tab, hence the bare mudou instead of a rebuild.
void HabilidadesPageState::definirAba(int a) {
  a = abaLimitada(a);
  if (a == _aba) return;
  _aba = a;
  Q_EMIT mudou();
}

// Being empty or not decides the layout: _reconstruirAgora makes simple lines when it is empty,
// and titled sections of cards otherwise.
void HabilidadesPageState::definirCategoriaFixa(const QString &c) {
  if (c == _categoriaFixa) return;
  _categoriaFixa = c;
  _reconstruir();
}

void HabilidadesPageState::definirBusca(const QString &b) {
  if (b == _busca) return;
  _busca = b;
  _reconstruir();
}

// Anything other than 2 becomes 1. The rebuild uses this number as the step of its loop over the
// cards, so a zero stored here would make that loop endless.
void HabilidadesPageState::definirColunas(int c) {
  c = c == 2 ? 2 : 1;
  if (c == _colunas) return;
  _colunas = c;
  _reconstruir();
}

int HabilidadesPageState::ativas() const {
  int n = 0;
  for (const Json &e : _catalogo) n += habilidades::verdade(e, "ligada") ? 1 : 0;
  return n;
}

// Counts providers, not catalogue entries: three connected entries of one provider add 1. Search
// and filter play no part, because _daCategoria takes the whole category.
int HabilidadesPageState::conexoes() const {
  int n = 0;
  for (const conexoes::GrupoDeProvedor &g : conexoes::porProvedor(_daCategoria(QStringLiteral("conexao"))))
    n += g.algumConectado() ? 1 : 0;
  return n;
}

// Figures over the whole catalogue, whatever the search or filter. For connections two units are
// mixed: "conectadas" and "contas" count providers, while "ativasConexao" counts entries. One
// connected provider with three entries, two of them on, gives 1, 1 and 2.
QVariantMap HabilidadesPageState::resumo() const {
  const QList<Json> hs = _daCategoria(QStringLiteral("habilidade"));
  const QList<Json> cs = _daCategoria(QStringLiteral("conexao"));
  int disponiveis = 0, ativasDasHabilidades = 0, ativasDasConexoes = 0;
  for (const Json &e : hs) {
    disponiveis += habilidades::verdade(e, "disponivel") ? 1 : 0;
    ativasDasHabilidades += habilidades::verdade(e, "ligada") ? 1 : 0;
  }
  for (const Json &e : cs) ativasDasConexoes += habilidades::verdade(e, "ligada") ? 1 : 0;
  return {{QStringLiteral("ativas"), ativasDasHabilidades},
          {QStringLiteral("disponiveis"), disponiveis},
          {QStringLiteral("total"), int(hs.size())},
          {QStringLiteral("conectadas"), conexoes()},
          {QStringLiteral("contas"), int(conexoes::porProvedor(cs).size())},
          {QStringLiteral("ativasConexao"), ativasDasConexoes}};
}

int HabilidadesPageState::mcpLigados() const {
  int n = 0;
  for (const ServidorMcp &s : externos()) n += s.ligado ? 1 : 0;
  return n;
}

int HabilidadesPageState::mcpServidores() const { return int(externos().size()); }

int HabilidadesPageState::mcpFerramentas() const {
  int n = 0;
  for (const ServidorMcp &s : externos()) n += int(mcp().ferramentasDe(s).size());
  return n;
}

// Unlike the totals above, this list obeys the current search and the "mcp" filter.
QVariantList HabilidadesPageState::habilidadesMcp() const {
  QVariantList r;
  for (const Json &e : _mostradas(QStringLiteral("mcp"))) r << paraVariante(e);
  return r;
}

QString HabilidadesPageState::conectoresOficiais() const {
  const auto &v = ServicosDasExtensoes::instance().ganchos.vizinhos;
  return v.conectoresOficiais ? v.conectoresOficiais() : QString();
}

QString HabilidadesPageState::filtroDe(const QString &categoria) const {
  return _filtros.value(categoria, QStringLiteral("todos")).toString();
}

void HabilidadesPageState::escolherFiltro(const QString &categoria, const QString &chave) {
  _filtros[categoria] = chave;
  _reconstruir();
}

// The weak pointer is passed as a parameter so that it lives in the coroutine's frame. The
// returned failure can be dropped because _carregar has already put it in _erro for the screen.
void HabilidadesPageState::recarregar() {
  _tarefas.iniciar([](QPointer<HabilidadesPageState> eu) -> QCoro::Task<void> {
    if (!eu) co_return;
    const std::optional<QString> falha = co_await eu->_carregar();
    Q_UNUSED(falha);
  }(this));
}

bool HabilidadesPageState::_temCliente() const { return estado().syncProvider().has_value(); }

// Loads the catalogue and returns the failure text, or nothing on success. The old catalogue stays
// in place during the wait, so the rebuild queued at the start shows the loading state over the
// existing rows. Errors from the sign-in check, the request and the validation in _guardar all end
// in the same catch.
QCoro::Task<std::optional<QString>> HabilidadesPageState::_carregar() {
  Guarda eu(this, std::optional<QString>());
  _carregando = true;
  _erro.clear();
  _reconstruir();
  std::optional<QString> falha;
  try {
    Json resposta;
    if (carregarCatalogo) {
      // A local copy of the function keeps its captured data alive through the wait, even if the
      // member is replaced or the page is destroyed meanwhile. The account hook below is copied
      // for the same reason.
      const std::function<QCoro::Task<Json>()> carregar = carregarCatalogo;
      GUARDADO(eu, resposta = co_await carregar());
    } else {
      if (!_temCliente()) throw std::runtime_error(json::u8(t(QStringLiteral("Entre na sua conta para escolher as habilidades."))));
      const auto chamada = ServicosDasExtensoes::instance().ganchos.conta.habilidades;
      GUARDADO(eu, resposta = co_await chamada());
    }
    _guardar(resposta);
  } catch (const std::exception &e) {
    falha = habilidades::semException(QString::fromUtf8(e.what()));
  }
  // A failed request also arrives here after a wait, when the page may be gone, so this test has
  // to come before the first write to a member.
  if (!eu) co_return std::nullopt;
  if (falha) _erro = *falha;
  _carregando = false;
  _reconstruir();
  co_return falha;
}

// Validates the reply completely before changing anything, so a bad one throws and leaves the
// previous catalogue and rows intact. A missing "data" is accepted and means an empty catalogue:
// {} empties it, while {"data": 5} or {"data": [1]} is refused.
void HabilidadesPageState::_guardar(const Json &resposta) {
  const auto invalida = [] { return std::runtime_error(json::u8(t(QStringLiteral("Resposta inválida do servidor.")))); };
  if (!resposta.is_object()) throw invalida();
  QList<Json> entradas;
  if (resposta.contains("data")) {
    const Json &dados = resposta["data"];
    if (!dados.is_array()) throw invalida();
    entradas.reserve(qsizetype(dados.size()));
    for (const Json &e : dados) {
      if (!e.is_object()) throw invalida();
      entradas << e;
    }
  }
  _catalogo = normalizarCatalogoHabilidades(entradas);
  // The prepared cards must be dropped by hand: _cartaoPronto compares sizes and language, so a
  // new catalogue with as many entries as the old one would otherwise keep showing the old cards.
  _cartoesProntos.clear();
  _linhasProntas.clear();
  _categorias.clear();
  _buscaveis.clear();
  // _categorias and _buscaveis run parallel to _catalogo: index i means the same entry in all
  // three. Code that changes the catalogue must refill both, since the filters read them with
  // at(i).
  for (const Json &e : _catalogo) {
    _categorias << habilidades::categoriaDe(e);
    _buscaveis << habilidades::textoDeBusca(e).toLower();
  }
  // The saved copy holds the normalised entries, not the raw reply. Invalid UTF-8 is replaced
  // during the dump, because the default handler would throw and turn a good load into a failed
  // one. The write is not awaited, and its failure goes to the console alone.
  Json copia = Json::array();
  for (const Json &e : _catalogo) copia.push_back(e);
  soltar(CasaVexora::instance().gravarRetrato(QStringLiteral("habilidades"), QStringLiteral("catalogo.json"),
                                              QString::fromStdString(copia.dump(2, ' ', false, Json::error_handler_t::replace))));
  ultimoCatalogo().definir(_catalogo);
  _reconstruir();
}

// The busy flag is part of the rows, through the label of the connect action, so a change needs a
// rebuild and not just a notice.
void HabilidadesPageState::_definirOcupado(bool o) {
  if (o == _ocupado) return;
  _ocupado = o;
  _reconstruir();
}

// Holds the id of the entry being switched, or nothing when the switch is over. The rebuild
// compares it with each card's id to decide which one shows progress.
void HabilidadesPageState::_definirAlternando(std::optional<QString> id) {
  _alternando = std::move(id);
  _reconstruir();
}

// Text and error flag share the key given by chaveDoProvedor and are written together, since the
// rebuild reads both. While a mark is stored it takes the place of the account name or resource
// count in the provider's row.
void HabilidadesPageState::_marcarConexao(const QString &chave, const QString &texto, bool erro, bool avisarTambem) {
  _marcas.insert(chave, texto);
  _marcasDeErro.insert(chave, erro);
  _reconstruir();
  if (avisarTambem) Q_EMIT avisar(texto, erro ? QStringLiteral("erro") : QStringLiteral("ok"));
}

QList<Json> HabilidadesPageState::_daCategoria(const QString &categoria) const {
  QList<Json> r;
  for (qsizetype i = 0; i < _catalogo.size(); ++i)
    if (_categorias.at(i) == categoria) r << _catalogo.at(i);
  return r;
}

// Gives positions in _catalogo rather than copies, so the prepared cards and lines can be fetched
// by the same index. The search text is trimmed and lowercased to match _buscaveis, which was
// lowercased at the load; a search of blanks alone therefore matches everything.
QList<qsizetype> HabilidadesPageState::_indicesMostrados(const QString &categoria) const {
  const QString filtro = filtroDe(categoria);
  const QString q = _busca.trimmed().toLower();
  QList<qsizetype> r;
  for (qsizetype i = 0; i < _catalogo.size(); ++i)
    if (_categorias.at(i) == categoria && (q.isEmpty() || _buscaveis.at(i).contains(q)) &&
        habilidades::passaFiltro(categoria, filtro, _catalogo.at(i)))
      r << i;
  return r;
}

QList<Json> HabilidadesPageState::_mostradas(const QString &categoria) const {
  QList<Json> r;
  for (const qsizetype i : _indicesMostrados(categoria)) r << _catalogo.at(i);
  return r;
}

void HabilidadesPageState::_reconstruir() {
  // The changes of one step (a store, its marks, the busy flag) make one
  // rebuild.
  if (_reconstruindo) return;
  // The flag is lowered before the work runs, so a change made during the rebuild itself can queue
  // another one instead of being lost. The queued call is tied to this object, and Qt drops it if
  // the object is destroyed first.
  _reconstruindo = true;
  QMetaObject::invokeMethod(this, [this] {
    _reconstruindo = false;
    _reconstruirAgora();
  }, Qt::QueuedConnection);
}

namespace {

// Explains the end of a line that has no switch. A line with a switch gets no tip, and the info
// case falls out of the switch to the translated reason.
QString dicaDoFim(const Json &e) {
  switch (habilidades::fimDaLinha(e)) {
  case habilidades::FimDaLinha::integrada: return t(QStringLiteral("Disponível com a permissão de arquivos"));
  case habilidades::FimDaLinha::chave: return {};
  case habilidades::FimDaLinha::info: break;
  }
  return t(habilidades::motivoOuIndisponivel(e));
}

QString nomeDoFim(habilidades::FimDoCartao f) {
  switch (f) {
  case habilidades::FimDoCartao::progresso: return QStringLiteral("progresso");
  case habilidades::FimDoCartao::integrada: return QStringLiteral("integrada");
  case habilidades::FimDoCartao::ativa: return QStringLiteral("ativa");
  case habilidades::FimDoCartao::ligar: return QStringLiteral("ligar");
  case habilidades::FimDoCartao::info: break;
  }
  return QStringLiteral("info");
}

// Builds one card from a catalogue entry. The tip follows the kind of ending, and stays empty for
// progress. Texts pass through t() here, so the finished map belongs to the language in use when
// it was made.
QVariantMap cartaoDe(const Json &e, bool alternando) {
  const QString id = habilidades::idDe(e);
  const QString nome = habilidades::textoDe(e, "nome");
  const auto fim = habilidades::fimDoCartao(e, alternando);
  QString dica;
  if (fim == habilidades::FimDoCartao::integrada) dica = t(QStringLiteral("Disponível com a permissão de arquivos"));
  else if (fim == habilidades::FimDoCartao::ativa) dica = t(QStringLiteral("Ativa"));
  else if (fim == habilidades::FimDoCartao::ligar) dica = t(QStringLiteral("Ligar")) + u' ' + nome;
  else if (fim == habilidades::FimDoCartao::info) dica = t(habilidades::motivoOuIndisponivel(e));
  return {{QStringLiteral("id"), id},
          {QStringLiteral("titulo"), nome},
          {QStringLiteral("subtitulo"), habilidades::textoDe(e, "descricao")},
          {QStringLiteral("icone"), habilidades::icone(id)},
          {QStringLiteral("fim"), nomeDoFim(fim)},
          {QStringLiteral("dica"), dica},
          {QStringLiteral("estado"), t(habilidades::estadoDoCartao(e))},
          {QStringLiteral("apagado"), habilidades::cartaoApagado(e)}};
}

// The list counterpart of cartaoDe. The "h-" prefix keeps its key apart from the "t-" titles and
// "c-" card rows that go to the same model; the count, compact flag and cards are neutral values,
// as a line has none of them.
QVariantMap linhaDe(const Json &e) {
  const QString id = habilidades::idDe(e);
  const auto fim = habilidades::fimDaLinha(e);
  return {{QStringLiteral("tipo"), QStringLiteral("linha")},
          {QStringLiteral("chave"), QString(QStringLiteral("h-") + id)},
          {QStringLiteral("id"), id},
          {QStringLiteral("titulo"), habilidades::textoDe(e, "nome")},
          {QStringLiteral("subtitulo"), habilidades::textoDe(e, "descricao")},
          {QStringLiteral("icone"), habilidades::icone(id)},
          {QStringLiteral("ligada"), habilidades::verdade(e, "ligada")},
          {QStringLiteral("fim"), fim == habilidades::FimDaLinha::integrada ? QStringLiteral("integrada")
                                  : fim == habilidades::FimDaLinha::chave   ? QStringLiteral("chave")
                                                                            : QStringLiteral("info")},
          {QStringLiteral("dica"), dicaDoFim(e)},
          {QStringLiteral("contagem"), 0},
          {QStringLiteral("compacto"), false},
          {QStringLiteral("cartoes"), QVariantList()}};
}

} // namespace

// Cards are built on first use and kept. A different catalogue size or language discards both
// caches, since the stored maps hold translated text. The reference points into the list, so it
// must not be held across a reset of the cache. The index must be a valid position in _catalogo.
const QVariantMap &HabilidadesPageState::_cartaoPronto(qsizetype i) const {
  const QString idioma = Idioma::instance().codigo();
  if (_cartoesProntos.size() != _catalogo.size() || idioma != _idiomaDosCartoes) {
    _cartoesProntos = QList<QVariantMap>(_catalogo.size());
    _linhasProntas = QList<QVariantMap>(_catalogo.size());
    _idiomaDosCartoes = idioma;
  }
  QVariantMap &c = _cartoesProntos[i];
  if (c.isEmpty()) c = cartaoDe(_catalogo.at(i), false);
  return c;
}

// Calling _cartaoPronto first is what sizes both caches and checks the language. The reference to
// the line has to be taken afterwards, because that call may replace _linhasProntas.
const QVariantMap &HabilidadesPageState::_linhaPronta(qsizetype i) const {
  (void)_cartaoPronto(i);
  QVariantMap &l = _linhasProntas[i];
  if (l.isEmpty()) l = linhaDe(_catalogo.at(i));
  return l;
}

// Builds the skill rows and then the provider rows from the present state, and emits mudou once
// both lists and their empty flags agree. Setters go through _reconstruir instead, which joins
// their changes.
void HabilidadesPageState::_reconstruirAgora() {
  const QList<qsizetype> hs = _indicesMostrados(QStringLiteral("habilidade"));
  QList<QVariantMap> linhas;
  if (_categoriaFixa.isEmpty()) {
    linhas.reserve(hs.size());
    for (const qsizetype i : hs) linhas << _linhaPronta(i);
  } else {
    for (const habilidades::SecaoDaGrade &s : habilidades::secoesDaGrade(_catalogo, hs)) {
      linhas << QVariantMap{{QStringLiteral("tipo"), QStringLiteral("titulo")},
                            {QStringLiteral("chave"), QString(QStringLiteral("t-") + s.titulo)},
                            {QStringLiteral("titulo"), t(s.titulo)},
                            {QStringLiteral("contagem"), int(s.indices.size())},
                            {QStringLiteral("compacto"), s.compacto},
                            {QStringLiteral("cartoes"), QVariantList()}};
      // Cuts the section into rows of _colunas cards, the last one possibly shorter: five cards in
      // two columns give positions 0-1, 2-3 and 4.
      for (qsizetype i = 0; i < s.indices.size(); i += _colunas) {
        QVariantList cartoes;
        QStringList ids;
        for (qsizetype j = i; j < std::min(i + _colunas, s.indices.size()); ++j) {
          const qsizetype k = s.indices[j];
          const QVariantMap &pronto = _cartaoPronto(k);
          const QString id = pronto.value(QStringLiteral("id")).toString();
          // The card being switched shows its progress; the others are the
          // ones built at the load.
          cartoes << (_alternando && id == *_alternando ? cartaoDe(_catalogo.at(k), true) : pronto);
          ids << id;
        }
        // The key names the cards in the row, for example "c-X-a|b" for cards a and b of section
        // X. A change of columns, order or filter that regroups the cards thus gives new keys,
        // while an unchanged row keeps its own.
        linhas << QVariantMap{{QStringLiteral("tipo"), QStringLiteral("cartoes")},
                              {QStringLiteral("chave"), QString(QStringLiteral("c-") + s.titulo + u'-' + ids.join(u'|'))},
                              {QStringLiteral("contagem"), 0},
                              {QStringLiteral("compacto"), false},
                              {QStringLiteral("cartoes"), cartoes}};
      }
    }
  }
  _semHabilidades = hs.isEmpty();
  _linhasDasHabilidades.mesclar(std::move(linhas));

  const QList<Json> cs = _mostradas(QStringLiteral("conexao"));
  QList<QVariantMap> provedores;
  for (const conexoes::GrupoDeProvedor &g : conexoes::porProvedor(cs)) {
    const QString chave = conexoes::chaveDoProvedor(g.nome);
    const bool conectado = g.algumConectado();
    // Presence is tested separately from the text, so a mark with an empty text still hides the
    // account or count. Without a mark, the account name comes first and the number of resources
    // is the fallback.
    QString status = _marcas.value(chave);
    if (!_marcas.contains(chave))
      status = !g.conta.isEmpty() ? g.conta : traducao::contagem(g.itens.size(), QStringLiteral("recurso"), QStringLiteral("recursos"));
    // An error mark outranks the connected state: a connected provider whose last mark was an
    // error is coloured as an error, yet still offers to disconnect.
    const QString cor = _marcasDeErro.value(chave) ? QStringLiteral("erro")
                        : conectado                ? QStringLiteral("verde")
                                                   : QStringLiteral("fraco");
    QString acao, dica;
    // A connected provider offers just disconnecting, even if some of its entries still lack a
    // connection. With neither condition met, the action stays empty and the row has no button to
    // offer.
    if (conectado) {
      acao = QStringLiteral("desconectar");
      dica = conexoes::rotuloDesconectar(g.nome);
    } else if (g.faltaConectar && conexoes::conectavel(g.nome)) {
      acao = QStringLiteral("conectar");
      dica = conexoes::rotuloConectar(g.nome, _ocupado);
    }
    provedores << QVariantMap{{QStringLiteral("tipo"), QStringLiteral("provedor")},
                              {QStringLiteral("chave"), g.nome},
                              {QStringLiteral("nome"), g.nome},
                              {QStringLiteral("icone"), conexoes::iconeDoProvedor(g.nome)},
                              {QStringLiteral("status"), status},
                              {QStringLiteral("cor"), cor},
                              {QStringLiteral("acao"), acao},
                              {QStringLiteral("dica"), dica}};
  }
  _semConexoes = cs.isEmpty();
  _linhasDasConexoes.mesclar(std::move(provedores));
  Q_EMIT mudou();
}

// Details of one entry, searched in the whole catalogue so that a filter cannot hide it; an
// unknown id gives an empty map.
QVariantMap HabilidadesPageState::ficha(const QString &id) const {
  const auto it = std::find_if(_catalogo.cbegin(), _catalogo.cend(), [&](const Json &e) { return habilidades::idDe(e) == id; });
  if (it == _catalogo.cend()) return {};
  const Json &e = *it;
  const bool conectado = habilidades::verdade(e, "conectado");
  const bool ligada = habilidades::verdade(e, "ligada");
  QStringList capacidades;
  if (e.contains("capacidades") && e["capacidades"].is_array())
    for (const Json &c : e["capacidades"])
      capacidades << habilidades::rotuloCapacidade(c.is_string() ? json::qs(c.get<std::string>()) : json::qtexto(c));
  // An action exists just for an available skill that is not built in. "acao" keeps the
  // untranslated word, so code can compare it in any language, while "rotuloDaAcao" is the text
  // for the button.
  QString acao;
  if (habilidades::verdade(e, "disponivel") && habilidades::textoDe(e, "tipo") != u"integrada" &&
      habilidades::categoriaDe(e) == u"habilidade")
    acao = ligada ? QStringLiteral("Desligar") : QStringLiteral("Ligar");
  return {{QStringLiteral("id"), id},
          {QStringLiteral("nome"), habilidades::textoDe(e, "nome")},
          {QStringLiteral("icone"), habilidades::icone(id)},
          {QStringLiteral("estado"), t(conectado ? QStringLiteral("Conectado") : ligada ? QStringLiteral("Ativa") : QStringLiteral("Desligada"))},
          {QStringLiteral("verde"), conectado || ligada},
          {QStringLiteral("descricao"), habilidades::textoDe(e, "descricao")},
          {QStringLiteral("detalhe"), t(habilidades::detalhe(id))},
          {QStringLiteral("capacidades"), capacidades},
          {QStringLiteral("motivo"), habilidades::textoDe(e, "motivo")},
          {QStringLiteral("acao"), acao},
          {QStringLiteral("rotuloDaAcao"), acao.isEmpty() ? QString() : t(acao)},
          {QStringLiteral("ligada"), ligada}};
}

// The filtered entries are tried first, so the details match what the list shows. The whole
// category is the fallback, which keeps the details available when the search hides the provider.
// A name found in neither gives an empty map.
QVariantMap HabilidadesPageState::fichaDoProvedor(const QString &nome) const {
  std::optional<conexoes::GrupoDeProvedor> grupo;
  for (const QList<Json> &itens : {_mostradas(QStringLiteral("conexao")), _daCategoria(QStringLiteral("conexao"))}) {
    for (const conexoes::GrupoDeProvedor &g : conexoes::porProvedor(itens))
      if (g.nome == nome) grupo = g;
    if (grupo) break;
  }
  if (!grupo) return {};
  const bool conectado = grupo->algumConectado();
  QVariantList itens;
  for (const Json &e : grupo->itens) {
    const QString id = habilidades::idDe(e);
    itens << QVariantMap{{QStringLiteral("id"), id},
                         {QStringLiteral("icone"), habilidades::icone(id)},
                         {QStringLiteral("nome"), habilidades::textoDe(e, "nome")},
                         {QStringLiteral("descricao"), habilidades::textoDe(e, "descricao")},
                         {QStringLiteral("disponivel"), habilidades::verdade(e, "disponivel")},
                         {QStringLiteral("ligada"), habilidades::verdade(e, "ligada")}};
  }
  const bool conectar = !conectado && grupo->faltaConectar && conexoes::conectavel(nome);
  return {{QStringLiteral("nome"), nome},
          {QStringLiteral("conectado"), conectado},
          {QStringLiteral("conta"), grupo->conta.isEmpty() ? t(QStringLiteral("Nenhuma conta conectada")) : grupo->conta},
          {QStringLiteral("itens"), itens},
          {QStringLiteral("conectar"), conectar ? conexoes::rotuloConectar(nome, _ocupado) : QString()},
          {QStringLiteral("outroNumero"), conectado && nome == u"Meta" && conexoes::whatsappPodeMais(_catalogo)},
          {QStringLiteral("desconectar"), conectado ? conexoes::rotuloDesconectar(nome) : QString()}};
}

// Asks the screen something and waits for the reply. The number ties them together: with questions
// 3 and 4 open, responder(4, x) resumes the second and leaves the first waiting. If the wait ends
// without an answer, the caller gets an invalid QVariant and has to treat it as no choice.
QCoro::Task<QVariant> HabilidadesPageState::_perguntar(QString tipo, QVariantMap dados) {
  const int vez = ++_perguntas;
  const auto desta = [vez](int v, const QVariant &) { return v == vez; };
  ProximoSinal resposta(this, &HabilidadesPageState::respondido, desta);
  // Asked once the wait listens, so an answer given at once is not lost.
  QMetaObject::invokeMethod(this, [this, vez, tipo, dados] { Q_EMIT pergunta(vez, tipo, dados); }, Qt::QueuedConnection);
  const auto r = co_await resposta;
  if (!r) co_return QVariant();
  co_return std::get<1>(*r);
}

void HabilidadesPageState::responder(int vez, const QVariant &resposta) { Q_EMIT respondido(vez, resposta); }


// ------------------------------------------------------------------ section

MeusServidoresMcpState::MeusServidoresMcpState(QObject *parent) : QObject(parent) {
  // Server and service changes alter the rows and queue a rebuild. An account change is merely
  // passed on, because the properties that depend on it read the account when asked.
  connect(&mcp(), &Mcp::mudou, this, &MeusServidoresMcpState::_reconstruir);
  connect(&ServicosDasExtensoes::instance(), &ServicosDasExtensoes::mudou, this, &MeusServidoresMcpState::_reconstruir);
  connect(&estado(), &AppState::mudou, this, &MeusServidoresMcpState::mudou);
  // Run directly, not queued, so the rows of known servers exist when the constructor returns; the
  // shop's items join them after the load.
  _reconstruirAgora();
  soltar(_carregar(baseDaLoja()));
}

MeusServidoresMcpState::~MeusServidoresMcpState() = default;

void MeusServidoresMcpState::definirBusca(const QString &b) {
  if (b == _busca) return;
  _busca = b;
  _reconstruir();
}

void MeusServidoresMcpState::definirFiltro(const QString &f) {
  const QString v = f.isEmpty() ? QStringLiteral("todos") : f;
  if (v == _filtro) return;
  _filtro = v;
  _reconstruir();
}

void MeusServidoresMcpState::definirHabilidades(const QVariantList &h) {
  if (h == _habilidades) return;
  _habilidades = h;
  _reconstruir();
}

// The first non-blank address wins: the signed-in provider, then the house provider, then the
// built-in preset. With none of them the result is empty.
QString MeusServidoresMcpState::baseDaLoja() const {
  AppState &a = estado();
  if (const auto s = a.syncProvider(); s && !s->baseUrl.trimmed().isEmpty()) return s->baseUrl;
  if (const auto c = a.provedorDaCasa(); c && !c->baseUrl.trimmed().isEmpty()) return c->baseUrl;
  const Preset *p = presetById(QStringLiteral("vexora"));
  return p ? p->baseUrl : QString();
}

bool MeusServidoresMcpState::conectado() const { return estado().syncProvider().has_value(); }

// The order is the priority. Without an account or a sync hook it is off, and the other hooks are
// not called; a recorded error then outranks a sync in progress.
QString MeusServidoresMcpState::nuvem() const {
  const auto &c = ServicosDasExtensoes::instance().ganchos.conta;
  if (!conectado() || !c.sincronizarMcps) return QStringLiteral("desligada");
  if (!c.erroDaSincronizacaoMcp().isEmpty()) return QStringLiteral("erro");
  if (c.sincronizandoMcps()) return QStringLiteral("sincronizando");
  return QStringLiteral("feita");
}

// Follows the order of nuvem, but separates its "desligada" into two messages, since signing in
// helps in one case and not in the other. Keep the two methods in step.
QString MeusServidoresMcpState::dicaDaNuvem() const {
  const auto &c = ServicosDasExtensoes::instance().ganchos.conta;
  if (!conectado()) return t(QStringLiteral("Entre na conta para sincronizar MCPs remotos."));
  if (!c.sincronizarMcps) return t(QStringLiteral("A sincronização de MCPs com a conta ainda não está disponível nesta versão."));
  if (const QString e = c.erroDaSincronizacaoMcp(); !e.isEmpty())
    return t(QStringLiteral("Não foi possível sincronizar agora")) + QStringLiteral(": ") + e;
  if (c.sincronizandoMcps()) return t(QStringLiteral("Sincronizando MCPs da conta…"));
  return t(QStringLiteral("MCPs remotos sincronizados com a sua conta."));
}

bool MeusServidoresMcpState::nuvemComErro() const {
  return conectado() && !ServicosDasExtensoes::instance().ganchos.conta.erroDaSincronizacaoMcp().isEmpty();
}

// The sync hook is tested before sincronizandoMcps is called, so without synchronisation the
// second hook is left alone. sincronizar repeats this test, which also ignores a second press
// during a running sync.
bool MeusServidoresMcpState::podeSincronizar() const {
  const auto &c = ServicosDasExtensoes::instance().ganchos.conta;
  return conectado() && c.sincronizarMcps && !c.sincronizandoMcps();
}

void MeusServidoresMcpState::sincronizar() {
  const auto &c = ServicosDasExtensoes::instance().ganchos.conta;
  if (podeSincronizar()) c.sincronizarMcps();
}

void MeusServidoresMcpState::carregarLoja() { soltar(_carregar(baseDaLoja())); }

// The address is taken by value because the coroutine outlives the caller's string. The previous
// items are kept during the wait, so a reload shows the loading row above the old cards instead of
// an empty shop.
QCoro::Task<void> MeusServidoresMcpState::_carregar(QString base) {
  QPointer<MeusServidoresMcpState> vivo(this);
  _carregando = true;
  _erroDaLoja.reset();
  _reconstruir();
  const ResultadoLojaMcp r = co_await buscarLojaMcpDetalhado(base);
  // soltar does not tie the task to this section, which may have been closed while the shop
  // answered.
  if (!vivo) co_return;
  _itens = r.itens;
  _erroDaLoja = r.erro;
  _carregando = false;
  _reconstruir();
}

// Picks the given skills that belong to this server. Every call converts the whole list again, and
// a rebuild calls it once for each server that passes the filter.
QList<Json> MeusServidoresMcpState::_adicionaisDe(const ServidorMcp &s) const {
  QList<Json> r;
  for (const QVariant &v : _habilidades) {
    const Json h = paraJson(v);
    if (habilidadePertenceAoServidorMcp(h, s)) r << h;
  }
  return r;
}

std::optional<ItemDaLoja> MeusServidoresMcpState::item(const QString &slug) const {
  for (const ItemDaLoja &i : _itens)
    if (i.slug == slug) return i;
  return std::nullopt;
}

void MeusServidoresMcpState::_reconstruir() {
  // Changes that come together (the inputs set at creation, a burst of
  // the service's notices) make one rebuild.
  if (_reconstruindo) return;
  _reconstruindo = true;
  QMetaObject::invokeMethod(this, [this] {
    _reconstruindo = false;
    _reconstruirAgora();
  }, Qt::QueuedConnection);
}

// Produces one flat list: servers first, then a row for the shop's state, then its cards by
// category. Everything is read anew from Mcp and _itens, so the order of earlier notices does not
// matter.
void MeusServidoresMcpState::_reconstruirAgora() {
  Mcp &m = mcp();
  QList<QVariantMap> linhas;
  int listados = 0;
  for (const ServidorMcp &s : m.servidores) {
    const QString slug = s.slug();
    if (slug == kSlugDaCasa || !regras_mcp::filtraServidor(_filtro, s)) continue;
    const QList<FerramentaMcp> ferramentas = m.ferramentasDe(s);
    const QList<Json> adicionais = _adicionaisDe(s);
    // The search covers more than the name: tool names and descriptions and the optional skills
    // count too, so looking for a tool finds the server that offers it.
    QStringList partes{s.nome};
    QStringList fs, hs;
    for (const FerramentaMcp &f : ferramentas) fs << f.nome + u' ' + f.descricao;
    for (const Json &h : adicionais)
      hs << json::comoTexto(h, "nome", QString()) + u' ' + json::comoTexto(h, "descricao", QString());
    partes << fs.join(u' ') << hs.join(u' ');
    if (!regras_mcp::combinaBusca(_busca, partes.join(u' '))) continue;
    ++listados;
    const EstadoMcp e = m.estadoDe(s);
    const auto it = regras_mcp::itemDaLoja(_itens, s);
    const bool atualizacao = regras_mcp::temAtualizacao(s, it);
    regras_mcp::Situacao sit = regras_mcp::situacao(e, int(ferramentas.size()), m.erroDe(s));
    QString estadoTexto = sit.traduzir ? t(sit.texto) : sit.texto;
    if (e == EstadoMcp::pronto) estadoTexto = QString::number(ferramentas.size()) + u' ' + t(QStringLiteral("ferramentas"));
    // A pending update replaces the usual state and colour, giving for example "Atualização ·
    // 1.0.0 → 1.1.0", with "?" when the installed version is unknown. Reading it->versaoNpm
    // depends on temAtualizacao being true just when an item was found.
    if (atualizacao) {
      sit.cor = QStringLiteral("erro");
      estadoTexto = t(QStringLiteral("Atualização")) + QStringLiteral(" · ") +
                    (s.versaoCatalogo.isEmpty() ? QStringLiteral("?") : s.versaoCatalogo) + QStringLiteral(" → ") + it->versaoNpm;
    }
    // The parts are joined in a fixed order. A ready, exclusive server with five tools and two
    // extras reads "Uso exclusivo · 5 ferramentas · 2 opcionais"; with an update pending, the tool
    // count is added after the versions.
    QString sub;
    if (s.exclusivo) sub += t(QStringLiteral("Uso exclusivo")) + QStringLiteral(" · ");
    sub += estadoTexto;
    // A ready server's state is its tool count already: said once.
    if (!ferramentas.isEmpty() && (e != EstadoMcp::pronto || atualizacao))
      sub += QStringLiteral(" · ") + QString::number(ferramentas.size()) + u' ' + t(QStringLiteral("ferramentas"));
    if (!adicionais.isEmpty()) sub += QStringLiteral(" · ") + QString::number(adicionais.size()) + u' ' + t(QStringLiteral("opcionais"));
    linhas << QVariantMap{{QStringLiteral("tipo"), QStringLiteral("servidor")},
                          {QStringLiteral("chave"), QString(QStringLiteral("mcp-servidor-slim-") + slug)},
                          {QStringLiteral("slug"), slug},
                          {QStringLiteral("titulo"), s.nome},
                          {QStringLiteral("subtitulo"), sub},
                          {QStringLiteral("cor"), sit.cor},
                          {QStringLiteral("icone"), s.processoLocal() ? QStringLiteral("terminal") : QStringLiteral("plug")},
                          {QStringLiteral("ligado"), s.ligado},
                          {QStringLiteral("realce"), s.ligado && !s.referenciaLocal},
                          {QStringLiteral("alternavel"), !s.referenciaLocal},
                          {QStringLiteral("atualizacao"), atualizacao},
                          {QStringLiteral("reconectar"), e == EstadoMcp::erro && !s.referenciaLocal},
                          {QStringLiteral("local"), s.processoLocal()}};
  }
  // Counts the servers that passed the filter and search, so the empty row also appears when
  // servers exist but none matches.
  if (listados == 0)
    linhas << QVariantMap{{QStringLiteral("tipo"), QStringLiteral("vazio")}, {QStringLiteral("chave"), QStringLiteral("mcp-vazio")}};

  // At most one row describes the shop: loading comes before an error, and an error before the
  // title. The cards below do not depend on that choice and appear whenever there are items.
  const QList<ItemDaLoja> itens = regras_mcp::itensDoCatalogo(_itens, m.servidores, _filtro, _busca);
  if (_carregando)
    linhas << QVariantMap{{QStringLiteral("tipo"), QStringLiteral("carregando")}, {QStringLiteral("chave"), QStringLiteral("mcp-loja-carregando")}};
  else if (_erroDaLoja)
    linhas << QVariantMap{{QStringLiteral("tipo"), QStringLiteral("erroDaLoja")},
                          {QStringLiteral("chave"), QStringLiteral("mcp-loja-erro")},
                          {QStringLiteral("titulo"), t(*_erroDaLoja)}};
  else if (!itens.isEmpty())
    linhas << QVariantMap{{QStringLiteral("tipo"), QStringLiteral("tituloDaLoja")}, {QStringLiteral("chave"), QStringLiteral("mcp-loja-titulo")}};
  // One pass over the items for each category keeps cards of a category together while preserving
  // their order in the list.
  for (const QString &c : regras_mcp::categorias(itens)) {
    linhas << QVariantMap{{QStringLiteral("tipo"), QStringLiteral("categoria")},
                          {QStringLiteral("chave"), QString(QStringLiteral("mcp-categoria-slim-") + c)},
                          {QStringLiteral("titulo"), c}};
    for (const ItemDaLoja &i : itens) {
      if (i.categoria != c) continue;
      const QString acao = regras_mcp::acaoDoCartao(i);
      linhas << QVariantMap{
          {QStringLiteral("tipo"), QStringLiteral("cartao")},
          {QStringLiteral("chave"), QString(QStringLiteral("mcp-loja-slim-") + i.slug)},
          {QStringLiteral("slug"), i.slug},
          {QStringLiteral("titulo"), i.nome},
          {QStringLiteral("subtitulo"), i.disponivel() ? QString(QString::number(i.ferramentas.size()) + u' ' + t(QStringLiteral("ferramentas")))
                                                       : t(QStringLiteral("Em implementação"))},
          {QStringLiteral("local"), i.local()},
          {QStringLiteral("acao"), acao},
          {QStringLiteral("rotuloDaAcao"), t(regras_mcp::rotuloDaAcao(i))},
          {QStringLiteral("dicaSemAcao"), i.disponivel() ? t(QStringLiteral("Incompatível neste aparelho")) : t(QStringLiteral("Em breve"))}};
    }
  }
  _listados = listados;
  _linhas.definir(std::move(linhas));
  Q_EMIT mudou();
}

void MeusServidoresMcpState::_mostrar(const QString &texto) { Q_EMIT avisar(t(texto)); }

// Here and in the next actions, a slug that is no longer registered does nothing: the server may
// have been removed between the drawing of the row and the click.
void MeusServidoresMcpState::alternar(const QString &slug, bool ligado) {
  if (const auto s = mcp().porSlug(slug)) soltar(mcp().alternar(*s, ligado));
}

void MeusServidoresMcpState::reconectar(const QString &slug) {
  if (const auto s = mcp().porSlug(slug)) soltar(mcp().conectar(*s));
}

void MeusServidoresMcpState::remover(const QString &slug) {
  if (const auto s = mcp().porSlug(slug)) soltar(mcp().remover(*s));
}

void MeusServidoresMcpState::renomear(const QString &slug, const QString &nome) {
  const auto s = mcp().porSlug(slug);
  if (!s || nome.trimmed().isEmpty() || nome.trimmed() == s->nome) return;
  // Server and name are copied into the coroutine's parameters, so both last until the renaming
  // ends, after this method and its locals are gone. A blank or unchanged name has already been
  // turned away, compared in its trimmed form.
  soltar([](ServidorMcp s, QString nome) -> QCoro::Task<void> { co_await mcp().renomear(s, nome); }(*s, nome.trimmed()));
}

QString MeusServidoresMcpState::nomeDe(const QString &slug) const {
  const auto s = mcp().porSlug(slug);
  return s ? s->nome : QString();
}

QVariantMap MeusServidoresMcpState::ficha(const QString &slug) const {
  const auto s = mcp().porSlug(slug);
  if (!s) return {};
  QVariantList ferramentas;
  for (const FerramentaMcp &f : mcp().ferramentasDe(*s))
    ferramentas << QVariantMap{{QStringLiteral("nome"), f.nome}, {QStringLiteral("descricao"), f.descricao.trimmed()}};
  QVariantList etiquetas;
  const bool utilidade = mcp().categoriaDe(s->slug()) == CategoriaMcp::utilidade;
  etiquetas << QVariantMap{{QStringLiteral("icone"), utilidade ? QStringLiteral("peca") : QStringLiteral("servidor")},
                           {QStringLiteral("texto"), t(utilidade ? QStringLiteral("Utilidade") : QStringLiteral("Sistema"))}};
  if (s->exclusivo) etiquetas << QVariantMap{{QStringLiteral("icone"), QStringLiteral("cadeado")}, {QStringLiteral("texto"), t(QStringLiteral("Uso exclusivo"))}};
  if (s->permiteProjetoLocal) etiquetas << QVariantMap{{QStringLiteral("icone"), QStringLiteral("pasta")}, {QStringLiteral("texto"), t(QStringLiteral("Projeto local"))}};
  if (s->permiteProjetoRemoto) etiquetas << QVariantMap{{QStringLiteral("icone"), QStringLiteral("\u25A4")}, {QStringLiteral("texto"), t(QStringLiteral("Servidor remoto"))}};
  QVariantList adicionais;
  for (const Json &h : _adicionaisDe(*s))
    adicionais << QVariantMap{{QStringLiteral("nome"), json::comoTexto(h, "nome", QString())},
                              {QStringLiteral("ligada"), json::booleano(h, "ligada")}};
  // The footer tells where the server runs: a fixed sentence for a reference to another computer,
  // otherwise the command if there is one, and the address as the last choice.
  const QString rodape = s->referenciaLocal ? t(QStringLiteral("O comando permanece somente no computador de origem."))
                         : !s->comando.isEmpty() ? s->comando : s->url;
  return {{QStringLiteral("nome"), s->nome},
          {QStringLiteral("ferramentas"), ferramentas},
          {QStringLiteral("etiquetas"), etiquetas},
          {QStringLiteral("adicionais"), adicionais},
          {QStringLiteral("rodape"), rodape},
          {QStringLiteral("comando"), !s->comando.isEmpty()},
          {QStringLiteral("editavel"), !s->referenciaLocal}};
}

QVariantMap MeusServidoresMcpState::cartao(const QString &slug) const {
  const auto i = item(slug);
  if (!i) return {};
  QVariantList ferramentas;
  for (const FerramentaDaLoja &f : i->ferramentas)
    ferramentas << QVariantMap{{QStringLiteral("nome"), f.nome}, {QStringLiteral("descricao"), f.descricao}};
  QString revisado = t(QStringLiteral("Revisado por")) + u' ' + i->revisor;
  if (!i->revisadoEm.isEmpty()) revisado += QStringLiteral(" · ") + i->revisadoEm;
  return {{QStringLiteral("nome"), i->nome},
          {QStringLiteral("descricao"), i->descricao},
          {QStringLiteral("plataformas"), i->plataformas},
          {QStringLiteral("recomendado"), i->recomendado},
          {QStringLiteral("requisitos"), i->requisitos},
          {QStringLiteral("ferramentas"), ferramentas},
          {QStringLiteral("revisado"), revisado},
          {QStringLiteral("local"), i->local()},
          {QStringLiteral("acao"), regras_mcp::acaoDoCartao(*i)},
          {QStringLiteral("rotuloDaAcao"), t(regras_mcp::rotuloDaAcao(*i))},
          {QStringLiteral("comando"), i->comando}};
}

// Initial values for the form. An empty or unknown slug leaves its side without a value, so the
// same method serves a new server, an edit and a shop item; valoresIniciais receives both sides
// and decides the fields.
QVariantMap MeusServidoresMcpState::formulario(const QString &servidor, const QString &itemSlug) const {
  const auto s = servidor.isEmpty() ? std::nullopt : mcp().porSlug(servidor);
  const auto i = itemSlug.isEmpty() ? std::nullopt : item(itemSlug);
  const bool utilidade = s && mcp().categoriaDe(s->slug()) == CategoriaMcp::utilidade;
  const regras_mcp::ValoresDoFormulario v = regras_mcp::valoresIniciais(s, i, utilidade);
  return {{QStringLiteral("nome"), v.nome},         {QStringLiteral("url"), v.url},
          {QStringLiteral("token"), v.token},       {QStringLiteral("comando"), v.comando},
          {QStringLiteral("minutos"), v.minutos},   {QStringLiteral("local"), v.local},
          {QStringLiteral("exclusivo"), v.exclusivo}, {QStringLiteral("utilidade"), v.utilidade},
          {QStringLiteral("permiteProjetoLocal"), v.permiteProjetoLocal},
          {QStringLiteral("permiteProjetoRemoto"), v.permiteProjetoRemoto}};
}

QString MeusServidoresMcpState::comandoDoItem(const QString &itemSlug) const {
  const auto i = item(itemSlug);
  return i ? i->comando : QString();
}

// "valor" identifies the choice and stays untranslated, while the label follows the language.
// Removal comes last and is the one entry marked as dangerous.
QVariantList MeusServidoresMcpState::itensDoMenu(bool reconectar, bool atualizar) const {
  auto entrada = [](const char *icone, const char *rotulo, const char *valor, bool perigo = false) {
    return QVariantMap{{QStringLiteral("icone"), QString::fromUtf8(icone)},
                       {QStringLiteral("rotulo"), t(QString::fromUtf8(rotulo))},
                       {QStringLiteral("valor"), QString::fromUtf8(valor)},
                       {QStringLiteral("perigo"), perigo}};
  };
  QVariantList r{entrada("info", "Detalhes e recursos", "ver"), entrada("lapis", "Renomear", "renomear")};
  if (reconectar) r << entrada("refazer", "Reconectar", "reconectar");
  if (atualizar) r << entrada("avancar", "Atualizar", "atualizar");
  r << entrada("lixeira", "Remover", "remover", true);
  return r;
}

bool MeusServidoresMcpState::gerenciado(const QString &itemSlug) const {
  const auto i = item(itemSlug);
  return i && i->instalacaoNpmGerenciada();
}

void MeusServidoresMcpState::salvar(const QVariantMap &valores, const QString &servidor, const QString &itemSlug,
                                    const QString &comando) {
  soltar(_salvar(valores, servidor, itemSlug, comando));
}

// The parameters are values because the form may close during the waits. After the first wait the
// code uses locals and mcp(), and reaches this object just through vivo, so saving can finish
// after the section is gone.
QCoro::Task<void> MeusServidoresMcpState::_salvar(QVariantMap valores, QString servidor, QString itemSlug, QString comando) {
  QPointer<MeusServidoresMcpState> vivo(this);
  regras_mcp::ValoresDoFormulario v;
  v.nome = valores.value(QStringLiteral("nome")).toString();
  v.url = valores.value(QStringLiteral("url")).toString();
  v.token = valores.value(QStringLiteral("token")).toString();
  v.comando = valores.value(QStringLiteral("comando")).toString();
  v.minutos = valores.value(QStringLiteral("minutos")).toString();
  v.local = valores.value(QStringLiteral("local")).toBool();
  v.exclusivo = valores.value(QStringLiteral("exclusivo")).toBool();
  v.utilidade = valores.value(QStringLiteral("utilidade")).toBool();
  v.permiteProjetoLocal = valores.value(QStringLiteral("permiteProjetoLocal")).toBool();
  v.permiteProjetoRemoto = valores.value(QStringLiteral("permiteProjetoRemoto")).toBool();
  if (v.nome.trimmed().isEmpty()) co_return;
  const auto s = servidor.isEmpty() ? std::nullopt : mcp().porSlug(servidor);
  const auto i = itemSlug.isEmpty() ? std::nullopt : item(itemSlug);
  const ServidorMcp r = regras_mcp::registroDoFormulario(v, s, i, comando.trimmed());
  // The address is checked before anything is stored, and whether a token goes with it is part of
  // the check. A refusal shows its reason and ends here. A record without an address, such as one
  // that runs a command, skips this step.
  if (!r.url.isEmpty()) {
    if (const auto recusa = CercaMcp::recusa(r.url, !r.token.isEmpty())) {
      if (vivo) _mostrar(*recusa);
      co_return;
    }
  }
  const auto erro = co_await mcp().adicionar(r, i.has_value());
  if (erro) {
    if (vivo) _mostrar(*erro);
    co_return;
  }
  // The category is filed under the record's slug after adding has succeeded, so a failed save
  // leaves no category behind.
  const QString slug = r.slug();
  const CategoriaMcp categoria = v.utilidade ? CategoriaMcp::utilidade : CategoriaMcp::sistema;
  co_await mcp().definirCategoria(slug, categoria);
  // Unlike the refusal above, this notice does not stop the save: it is shown when the server is
  // already registered.
  if (!r.url.isEmpty())
    if (const auto aviso = CercaMcp::aviso(r.url); aviso && vivo) _mostrar(*aviso);
}

void MeusServidoresMcpState::instalar(const QString &itemSlug, const QString &comando) {
  soltar(_instalar(itemSlug, comando));
}

QCoro::Task<void> MeusServidoresMcpState::_instalar(QString itemSlug, QString comando) {
  QPointer<MeusServidoresMcpState> vivo(this);
  // The item and the existing server are copies, so a shop reload or a change in Mcp during the
  // waits cannot invalidate them.
  const auto i = item(itemSlug);
  if (!i) co_return;
  const auto existente = mcp().porSlug(i->slug);
  QString token;
  // The account key goes only to the service's own address.
  if (i->usaConta) {
    if (const auto sync = estado().syncProvider(); sync && regras_mcp::mesmaOrigem(i->url, sync->baseUrl))
      token = co_await estado().keyOf(sync->id);
  }
  // Without an account key, a reinstallation keeps the token the server already had; a key
  // obtained above takes precedence over it.
  if (token.isEmpty() && existente) token = existente->token;
  // For a managed npm installation the command comes from the caller; for other items the
  // catalogue's own command is used and the argument is ignored.
  const QString final = i->instalacaoNpmGerenciada() ? comando : i->comando;
  const ServidorMcp r = regras_mcp::registroDaInstalacao(*i, existente, final, token);
  const auto erro = co_await mcp().adicionar(r, true);
  if (!vivo) co_return;
  if (erro) _mostrar(*erro);
  else _mostrar(i->comando.isEmpty() ? QStringLiteral("Conectado e testado") : QStringLiteral("Instalado e testado"));
}

// ------------------------------------------------------------------ install dialog

QString InstalacaoMcpState::nome() const {
  const auto i = _secao ? _secao->item(_item) : std::nullopt;
  return i ? i->nome : QString();
}

// Nothing is shown until some bytes arrive. The total is added when it is known, so the text is
// either the received amount alone or "received / total".
QString InstalacaoMcpState::bytes() const {
  if (_progresso.recebidos <= 0) return {};
  QString r = regras_mcp::bytes(_progresso.recebidos);
  if (_progresso.total > 0) r += QStringLiteral(" / ") + regras_mcp::bytes(_progresso.total);
  return r;
}

void InstalacaoMcpState::iniciar() { soltar(_iniciar()); }

QCoro::Task<void> InstalacaoMcpState::_iniciar() {
  QPointer<InstalacaoMcpState> vivo(this);
  // Each start takes a new number, which makes earlier runs stale: they are not cancelled, but
  // their progress, result and error no longer match _vez and are ignored. With run 1 waiting and
  // run 2 started, a late report from run 1 changes nothing.
  const int vez = ++_vez;
  _progresso = ProgressoInstalacaoMcp();
  _progresso.etapa = QStringLiteral("Preparando instalação");
  _resultado.reset();
  _erro.reset();
  Q_EMIT mudou();
  // The item is looked up at each start, because the shop may have been reloaded or the section
  // closed since the dialog opened. Either case ends with the same message.
  const auto i = _secao ? _secao->item(_item) : std::nullopt;
  if (!i) {
    _erro = t(QStringLiteral("Este servidor saiu do catálogo."));
    Q_EMIT mudou();
    co_return;
  }
  try {
    // Named before the wait: GCC 12 destroys twice a capturing lambda built
    // inside a co_await.
    const InstaladorMcpLocal::Progresso progresso = [vivo, vez](const ProgressoInstalacaoMcp &p) {
      if (!vivo || vez != vivo->_vez) return;
      vivo->_progresso = p;
      Q_EMIT vivo->mudou();
    };
    const ItemDaLoja alvo = *i;
    const QString comando = _comando;
    auto tarefa = InstaladorMcpLocal::instalar(alvo, progresso, comando);
    const QString r = co_await std::move(tarefa);
    // vivo is tested first because _vez is a member and cannot be read once the dialog is
    // destroyed. The catch repeats the test, since a failure can also arrive late or from an older
    // run.
    if (!vivo || vez != _vez) co_return;
    _resultado = r;
  } catch (const std::exception &e) {
    if (!vivo || vez != _vez) co_return;
    _erro = t(textoDoErro(e));
  }
  // Reached by success and failure alike, so the screen hears of the outcome once, after
  // _resultado or _erro has been set.
  Q_EMIT mudou();
}
