/*
 * Drives the inbox page: it reads conversations from the local store, filters them and feeds two
 * list models, one for the inbox rows and one for search results. Reads run as coroutines that
 * fill _conversas and _achados; _montar then rebuilds what is shown from memory, so changing a
 * filter or the open conversation needs no read. Each reload takes a number from _geracao and
 * drops its results if a newer one has started. A request to open a conversation may arrive before
 * a page exists, so it waits outside the class until iniciar takes it.
 */
#include "ui/mensageiro/pagina_de_mensagens.h"

#include "data/base/guarda.h"
#include "data/base/json.h"
#include "mensagens/mensageiros.h"
#include "mensagens/mensagens_api.h"
#include "mensagens/mensagens_estado.h"
#include "ui/mensageiro/visual_do_mensageiro.h"

#include <cmath>

using visual::t;

namespace {

// These names match the keys _linha writes; a new column has to be added in both places.
QList<QByteArray> papeisDasLinhas() {
  return {"chave",    "contaId", "conversaId", "nome",      "iniciais",      "corAvatar",  "canal", "hora",
          "naoLidas", "aberta",  "chipConta",  "corConta", "atribuidaA",    "atribuida", "previa", "respondendo"};
}

// These match the keys of the result maps built in _montar.
QList<QByteArray> papeisDosResultados() {
  return {"chave", "contaId", "conversaId", "nome", "iniciais", "corAvatar", "canal", "hora", "previa"};
}

// novo tells a waiting request from none, even when its ids are empty.
struct Pedido {
  QString conta, conversa;
  bool novo = false;
};

// Static, so a request outlives the call that made it and can wait for a page to be built. A later
// request replaces an earlier one.
Pedido &pedido() {
  static Pedido p;
  return p;
}

QObject *&paginaMostrada() {
  static QObject *p = nullptr;
  return p;
}

} // namespace

PaginaDeMensagens::PaginaDeMensagens(QObject *parent)
    : QObject(parent), _estado(MensagensEstado::instance()),
      _linhas(
          papeisDasLinhas(), [this](const ConversaMsg &c) { return _linha(c); },
          [this](const ListadaMsg &c) { return _marca(c); }, {"nome", "iniciais", "previa"}),
      _resultados(papeisDosResultados()) {
  connect(&_linhas, &LinhasDaCaixa::faltam, this,
          [this](const QList<ListadaMsg> &linhas) { _tarefas.iniciar(_abrirLinhas(linhas)); });
  // buscar restarts this timer at each change of the text, so a burst of typing ends in one
  // reload.
  _pausa.setSingleShot(true);
  connect(&_pausa, &QTimer::timeout, this, [this] { _tarefas.iniciar(_recarregar()); });
  if (_estado) connect(_estado, &MensagensEstado::mudou, this, &PaginaDeMensagens::_mudou);
  paginaMostrada() = this;
}

// Cleared only while it still points here: if a new page was built before this one is destroyed,
// the new page stays registered.
PaginaDeMensagens::~PaginaDeMensagens() {
  if (paginaMostrada() == this) paginaMostrada() = nullptr;
}

// With a page alive the request is consumed on the spot, and empty ids then open nothing.
// Otherwise it stays stored for iniciar.
void PaginaDeMensagens::pedirAbertura(const QString &conta, const QString &conversa) {
  pedido() = Pedido{conta, conversa, true};
  if (auto *p = qobject_cast<PaginaDeMensagens *>(paginaMostrada())) {
    pedido() = {};
    if (!conta.isEmpty() && !conversa.isEmpty()) {
      p->abrir(conta, conversa);
      Q_EMIT p->abrirConversa(conta, conversa);
    }
  }
}

// A waiting request wins over the ids passed in, and is cleared so that the next opening does not
// repeat it.
void PaginaDeMensagens::iniciar(const QString &conta, const QString &conversa) {
  QString c = conta, v = conversa;
  if (pedido().novo) {
    c = pedido().conta;
    v = pedido().conversa;
    pedido() = {};
  }
  // The account list is refreshed each time the page opens.
  if (_estado) _estado->carregar();
  _tarefas.iniciar(_recarregar());
  if (!c.isEmpty() && !v.isEmpty()) {
    abrir(c, v);
    Q_EMIT abrirConversa(c, v);
  }
}

// Reads the store again only when the revision differs from the one last read. Other changes, such
// as who is answering, are in the state already and need just a rebuild.
void PaginaDeMensagens::_mudou() {
  if (_estado && _estado->revisao != _revisaoVista) _tarefas.iniciar(_recarregar());
  _montar();
}

// Works in up to two passes: a short first reading for a quick first drawing, then the full
// listing with the search. Without a store the page still counts as loaded, so it shows as empty
// rather than as loading.
QCoro::Task<void> PaginaDeMensagens::_recarregar() {
  Guarda eu(this);
  if (!_estado) {
    _carregado = true;
    _montar();
    co_return;
  }
  // The ticket of this reload. If reload 4 is still waiting when a new query starts reload 5, then
  // 4 finds 4 != 5 on return and leaves the page alone.
  const quint64 minha = ++_geracao;
  ++_recargas;
  // Noted before the first wait, so a revision that changes during the read still differs in
  // _mudou and starts another reload.
  _revisaoVista = _estado->revisao;
  // The accounts and the query are taken once, so the listing and the search of this reload use
  // the same accounts.
  const QSet<QString> ids = _estado->idsDasContas();
  const QString consulta = _busca.trimmed();
  GUARDADO(eu, const std::shared_ptr<BancoMensagens> b = co_await _estado->banco());
  if (!b) {
    _carregado = true;
    _montar();
    co_return;
  }
  // The first time, the top of the inbox is read and drawn alone first: the
  // whole listing of a large inbox costs more than drawing the page.
  if (!_carregado && consulta.isEmpty()) {
    std::optional<QList<ListadaMsg>> lido;
    try {
      GUARDADO(eu, lido = co_await b->listadas(ids, kPrimeiraLeitura));
    } catch (const std::exception &) {
      // The whole listing below meets the same fault and says it.
    }
    QList<ListadaMsg> topo = lido.value_or(QList<ListadaMsg>());
    auto abrir = _abrirPrimeiras(b, topo);
    GUARDADO(eu, co_await abrir);
    // A failed short reading leaves lido unset, and the page is then not marked as loaded with an
    // empty list.
    if (lido && minha == _geracao) {
      _conversas = std::move(topo);
      _carregado = true;
      _montar();
    }
  }
  QList<ListadaMsg> conversas;
  QList<AchadoMsg> achados;
  try {
    GUARDADO(eu, conversas = co_await b->listadas(ids));
    if (!consulta.isEmpty()) {
      GUARDADO(eu, achados = co_await b->buscar(consulta, ids));
    }
  } catch (const std::exception &e) {
    ++_concluidas;
    // The rows already shown stay in place after a failure, and an outdated reload fails silently.
    if (minha == _geracao) Q_EMIT aviso(textoDoErroDeMensagens(e));
    co_return;
  }
  // A newer reload (a newer query) owns the page now.
  if (minha != _geracao) {
    ++_concluidas;
    co_return;
  }
  auto abrir = _abrirPrimeiras(b, conversas);
  GUARDADO(eu, co_await abrir);
  ++_concluidas;
  // Checked again because opening the first rows waited too, and a newer reload may have started
  // meanwhile.
  if (minha != _geracao) co_return;
  _conversas = std::move(conversas);
  _achados = std::move(achados);
  _carregado = true;
  _montar();
}

// Applies the current filter before cutting to the first screen, so it opens the rows that will
// really be on top. Rows already open and current are left out by fechadas.
QCoro::Task<void> PaginaDeMensagens::_abrirPrimeiras(std::shared_ptr<BancoMensagens> b, QList<ListadaMsg> conversas) {
  Guarda eu(this);
  // The first screen's rows are opened before the list shows, so it never
  // draws them without their names; the rest open as they are drawn.
  const QList<ListadaMsg> primeiras = _linhas.fechadas(_filtradas(conversas).mid(0, kPrimeiraTela));
  if (primeiras.isEmpty()) co_return;
  QList<std::pair<QString, QString>> pares;
  for (const ListadaMsg &l : primeiras) pares.append({l.contaId, l.conversaId});
  QList<ConversaMsg> abertas;
  try {
    GUARDADO(eu, abertas = co_await b->abrir(pares));
  } catch (const std::exception &) {
    // The rows still show their plain columns and ask again when drawn.
  }
  _linhas.guardarAbertas(primeiras, abertas);
}

// Answers the rows model's faltam signal. Its endings without an answer call desistir and the good
// one calls guardarAbertas, so that rows are not left waiting as already asked.
QCoro::Task<void> PaginaDeMensagens::_abrirLinhas(QList<ListadaMsg> linhas) {
  Guarda eu(this);
  std::shared_ptr<BancoMensagens> b;
  if (_estado) {
    GUARDADO(eu, b = co_await _estado->banco());
  }
  if (!b) {
    _linhas.desistir(linhas);
    co_return;
  }
  QList<std::pair<QString, QString>> pares;
  for (const ListadaMsg &l : linhas) pares.append({l.contaId, l.conversaId});
  QList<ConversaMsg> abertas;
  try {
    GUARDADO(eu, abertas = co_await b->abrir(pares));
  } catch (const std::exception &) {
    _linhas.desistir(linhas);
    co_return;
  }
  _linhas.guardarAbertas(linhas, abertas);
}

// The rebuild does not wait for the timer: clearing the field hides the results at once, while the
// reload comes after the pause.
void PaginaDeMensagens::buscar(const QString &texto) {
  if (texto == _busca) return;
  _busca = texto;
  _pausa.start(pausaDaBuscaMs);
  _montar();
}

// The channel is kept only with the "canal" filter, so a stale one does not linger under another
// filter.
void PaginaDeMensagens::escolherFiltro(const QString &filtro, const QString &canal) {
  _filtro = filtro;
  _canal = filtro == u"canal" ? canal : QString();
  _montar();
}

void PaginaDeMensagens::escolherConta(const QString &contaId) {
  _contaEscolhida = contaId;
  _montar();
}

// Rebuilds even for the conversation already open, but abertaMudou is emitted only when the pair
// of ids changes.
void PaginaDeMensagens::abrir(const QString &conta, const QString &conversa) {
  const bool outra = conta != _abertaConta || conversa != _abertaConversa;
  _abertaConta = conta;
  _abertaConversa = conversa;
  _montar();
  if (outra) Q_EMIT abertaMudou();
}

// The chosen account and the filter add up: a row must pass both. A filter name not listed here
// lets the row through.
bool PaginaDeMensagens::_passa(const ListadaMsg &c) const {
  if (!_contaEscolhida.isEmpty() && c.contaId != _contaEscolhida) return false;
  if (_filtro == u"naoLidas") return c.naoLidas >= 1;
  if (_filtro == u"canal") return c.canal() == _canal;
  if (_filtro == u"atribuidas") {
    if (!_estado) return false;
    const std::optional<Json> a = _estado->atribuidaA(c.contaId, c.conversaId);
    // An empty own id matches nothing; without that test, an assignment lacking an "id" would read
    // as empty and count as mine.
    const QString eu = _estado->meuId();
    return a && !eu.isEmpty() && json::comoTexto(*a, "id", QString()) == eu;
  }
  return true;
}

// Makes the values of one row from its opened conversation and the shared state. Whatever it reads
// from outside the record must also be reflected in _marca.
QVariantMap PaginaDeMensagens::_linha(const ConversaMsg &c) const {
  QVariantMap m;
  m[QStringLiteral("chave")] = QString(QStringLiteral("mensagens-conversa-") + c.contaId + u'-' + c.conversaId);
  m[QStringLiteral("contaId")] = c.contaId;
  m[QStringLiteral("conversaId")] = c.conversaId;
  m[QStringLiteral("nome")] = visual::curto(c.nome(), 200);
  m[QStringLiteral("iniciais")] = c.iniciais();
  m[QStringLiteral("corAvatar")] = visual::cor(corDoContato(c.conversaId));
  m[QStringLiteral("canal")] = c.canal();
  m[QStringLiteral("hora")] = horaDaLista(c.ultimoEm);
  m[QStringLiteral("naoLidas")] = c.naoLidas;
  m[QStringLiteral("aberta")] = c.contaId == _abertaConta && c.conversaId == _abertaConversa;
  QString chip, corConta;
  // With a single account the chip would say the same on each row, so it stays empty.
  if (_estado && _estado->contas.size() >= 2)
    if (const std::optional<ContaMensageiro> k = _estado->conta(c.contaId)) {
      chip = visual::curto(k->apelido(), 40);
      corConta = visual::cor(k->cor());
    }
  m[QStringLiteral("chipConta")] = chip;
  m[QStringLiteral("corConta")] = corConta;
  const std::optional<Json> a = _estado ? _estado->atribuidaA(c.contaId, c.conversaId) : std::nullopt;
  m[QStringLiteral("atribuida")] = a.has_value();
  m[QStringLiteral("atribuidaA")] = a ? json::comoTexto(*a, "nome", QString()) : QString();
  const std::optional<Json> q = _estado ? _estado->quemResponde(c.contaId, c.conversaId) : std::nullopt;
  QString previa;
  // The first case that applies wins: someone answering, then a draft, then my own last message,
  // then the contact's. A draft "Oi" shows as "Rascunho: Oi" even if a newer message exists.
  if (q) previa = json::comoTexto(*q, "nome", QString()) + u' ' + t("está respondendo…");
  else if (!c.rascunho.isEmpty()) previa = t("Rascunho") + QStringLiteral(": ") + c.rascunho;
  else if (c.previaMinha) previa = t("Você") + QStringLiteral(": ") + c.previa;
  else previa = c.previa;
  // Line breaks and runs of spaces are collapsed before the cut, so they do not use up the 300
  // allowed.
  m[QStringLiteral("previa")] = visual::curto(previa.simplified(), 300);
  m[QStringLiteral("respondendo")] = q.has_value();
  return m;
}

// Sums up in a short text what a row shows besides its record, so that a change in it can be
// noticed by comparing. An open row with two accounts, assigned to "Ana", gives "ac@Ana"; the
// prefixes @ and # keep the assigned person apart from the one answering.
QString PaginaDeMensagens::_marca(const ListadaMsg &c) const {
  QString r = c.contaId == _abertaConta && c.conversaId == _abertaConversa ? QStringLiteral("a") : QString();
  if (!_estado) return r;
  if (_estado->contas.size() >= 2) r += u'c';
  if (const auto a = _estado->atribuidaA(c.contaId, c.conversaId)) r += u'@' + json::comoTexto(*a, "nome", QString());
  if (const auto q = _estado->quemResponde(c.contaId, c.conversaId)) r += u'#' + json::comoTexto(*q, "nome", QString());
  return r;
}

QList<ListadaMsg> PaginaDeMensagens::_filtradas(const QList<ListadaMsg> &conversas) const {
  if (_filtro == u"todas" && _contaEscolhida.isEmpty()) return conversas;
  QList<ListadaMsg> r;
  for (const ListadaMsg &c : conversas)
    if (_passa(c)) r << c;
  return r;
}

// The one place where both models are refilled, from the lists in memory. Code that changes a
// filter, the open conversation or the loaded data calls it afterwards, and mudou then refreshes
// the page's other properties.
void PaginaDeMensagens::_montar() {
  _linhas.definir(_filtradas(_conversas));
  QList<QVariantMap> achados;
  if (!_busca.trimmed().isEmpty())
    for (const AchadoMsg &a : _achados) {
      const ConversaMsg &c = a.conversa;
      QVariantMap m;
      // The message id closes the key, so several hits in one conversation get different keys; a
      // hit on the conversation itself ends with the bare dash.
      m[QStringLiteral("chave")] = QString(QStringLiteral("mensagens-resultado-") + c.contaId + u'-' + c.conversaId +
                                           u'-' + (a.mensagem ? a.mensagem->id : QString()));
      m[QStringLiteral("contaId")] = c.contaId;
      m[QStringLiteral("conversaId")] = c.conversaId;
      m[QStringLiteral("nome")] = visual::curto(c.nome(), 200);
      m[QStringLiteral("iniciais")] = c.iniciais();
      m[QStringLiteral("corAvatar")] = visual::cor(corDoContato(c.conversaId));
      m[QStringLiteral("canal")] = c.canal();
      m[QStringLiteral("hora")] = horaDaLista(a.mensagem ? a.mensagem->ts : c.ultimoEm);
      m[QStringLiteral("previa")] = visual::curto(a.mensagem ? a.mensagem->previa() : c.previa, 400);
      achados << m;
    }
  _resultados.definir(std::move(achados));
  Q_EMIT mudou();
}

// Each pill carries the filter and channel that choosing it applies. The channel pills follow the
// connected channels, and the assigned one needs a shared account.
QVariantList PaginaDeMensagens::pilulas() const {
  QVariantList r;
  auto pilula = [&](const QString &chave, const QString &rotulo, bool sel, const QString &cor, qint64 contador,
                    const QString &filtro, const QString &canal) {
    r << QVariantMap{{QStringLiteral("chave"), chave},     {QStringLiteral("rotulo"), rotulo},
                     {QStringLiteral("selecionada"), sel}, {QStringLiteral("cor"), cor},
                     {QStringLiteral("contador"), contador}, {QStringLiteral("filtro"), filtro},
                     {QStringLiteral("canal"), canal}};
  };
  pilula(QStringLiteral("pilula-todas"), t("Todas"), _filtro == u"todas", {}, 0, QStringLiteral("todas"), {});
  qint64 naoLidas = 0;
  // Counts conversations, not messages, and over the whole inbox whatever the filter: unread
  // counts of 5, 0 and 2 give 2.
  for (const ListadaMsg &c : _conversas) naoLidas += c.naoLidas >= 1 ? 1 : 0;
  pilula(QStringLiteral("pilula-nao-lidas"), t("Não lidas"), _filtro == u"naoLidas", {}, naoLidas,
         QStringLiteral("naoLidas"), {});
  if (_estado) {
    for (const QString &canal : _estado->canaisConectados()) {
      const auto m = Mensageiros::de(canal);
      pilula(QStringLiteral("pilula-canal-") + canal, m->rotulo(), _filtro == u"canal" && _canal == canal,
             visual::cor(m->cor()), 0, QStringLiteral("canal"), canal);
    }
    if (_estado->temCompartilhada())
      pilula(QStringLiteral("pilula-atribuidas"), t("Atribuídas a mim"), _filtro == u"atribuidas", {}, 0,
             QStringLiteral("atribuidas"), {});
  }
  return r;
}

// Empty with fewer than two accounts, as there is nothing to choose between. An account without a
// nickname goes by its channel's name.
QVariantList PaginaDeMensagens::contas() const {
  QVariantList r;
  if (!_estado || _estado->contas.size() < 2) return r;
  for (const ContaMensageiro &c : _estado->contas) {
    const QString apelido = c.apelido().isEmpty() ? c.canalNome() : c.apelido();
    r << QVariantMap{{QStringLiteral("id"), c.id()}, {QStringLiteral("rotulo"), visual::curto(apelido, 60)},
                     {QStringLiteral("canal"), c.canal()}};
  }
  return r;
}

// Picks one notice for the strip. The warning about messages not arriving returns at once and so
// beats any import progress; among several imports the last account's is shown.
QVariantMap PaginaDeMensagens::faixa() const {
  if (!_estado) return {};
  QVariantMap r;
  for (const ContaMensageiro &c : _estado->contas) {
    const Json e = _estado->estadoDasContas.value(c.id(), Json::object());
    const auto rec = e.find("recebendo");
    // Only an explicit false counts; an account whose state is missing or has no such flag raises
    // no warning.
    if (c.papel() == u"dono" && rec != e.end() && rec->is_boolean() && !rec->get<bool>())
      return {{QStringLiteral("texto"), t("Conectado, mas a Meta ainda não está mandando as mensagens para o Vexora. "
                                          "Desconecte e conecte de novo pelo WhatsApp Business do celular.")},
              {QStringLiteral("icone"), QStringLiteral("aviso")}};
    const auto p = e.find("historico_progresso");
    double n = 0;
    if (p != e.end() && p->is_number()) n = std::trunc(p->get<double>());
    // Progress is cut to a whole number first: 0.4 becomes 0 and shows nothing, 42.9 shows 42%,
    // and 100 ends the notice.
    if (n > 0 && n < 100)
      r = {{QStringLiteral("texto"), QString(t("Importando o histórico do celular…") + u' ' + QString::number(qint64(n)) + u'%')},
           {QStringLiteral("icone"), QStringLiteral("atualizar")}};
  }
  return r;
}

QString PaginaDeMensagens::tituloDoVazio() const {
  return explicaVazio() ? t("As conversas dos seus mensageiros aparecem aqui") : t("Nada encontrado.");
}

// With a search or another filter active, an empty list means nothing matched, so the introductory
// text would mislead.
bool PaginaDeMensagens::explicaVazio() const { return _busca.trimmed().isEmpty() && _filtro == u"todas"; }

QVariantList PaginaDeMensagens::contasQueRespondem() const {
  QVariantList r;
  if (!_estado) return r;
  for (const ContaMensageiro &c : _estado->contas) {
    if (!c.possoResponder()) continue;
    const auto m = Mensageiros::de(c.canal());
    // Getting the generic messenger means the channel has no class of its own, and the view is
    // told so.
    const bool registrado = dynamic_cast<MensageiroGenerico *>(m.get()) == nullptr;
    // The names fall back step by step: a channel "x" with neither a name nor a nickname gives the
    // label "x · x".
    const QString canalNome = c.canalNome().isEmpty() ? c.canal() : c.canalNome();
    const QString apelido = c.apelido().isEmpty() ? canalNome : c.apelido();
    r << QVariantMap{{QStringLiteral("id"), c.id()},
                     {QStringLiteral("rotulo"), QString(canalNome + QStringLiteral(" · ") + apelido)},
                     {QStringLiteral("registrado"), registrado}};
  }
  return r;
}

void PaginaDeMensagens::novaConversa(const QString &contaId, const QString &numero) {
  if (numero.trimmed().isEmpty()) return;
  _tarefas.iniciar(_novaConversa(contaId, numero));
}

// The conversation is recorded in the store before the reload, and the reload is awaited before
// opening, so the new row can already be listed when it is marked as open. An empty id from the
// channel ends the attempt without a notice.
QCoro::Task<void> PaginaDeMensagens::_novaConversa(QString contaId, QString numero) {
  Guarda eu(this);
  if (!_estado) co_return;
  const std::optional<ContaMensageiro> k = _estado->conta(contaId);
  if (!k) co_return;
  try {
    auto pedidoNovo = Mensageiros::de(k->canal())->novaConversa(*k, numero);
    GUARDADO(eu, const QString id = co_await pedidoNovo);
    if (id.isEmpty()) co_return;
    GUARDADO(eu, const std::shared_ptr<BancoMensagens> b = co_await _estado->banco());
    if (b) {
      GUARDADO(eu, co_await b->abrirConversa(contaId, id));
    }
    auto recarga = _recarregar();
    GUARDADO(eu, co_await recarga);
    abrir(contaId, id);
    Q_EMIT abrirConversa(contaId, id);
  } catch (const std::exception &e) {
    // The page may have gone during one of the waits, so the guard is tested before the signal is
    // emitted.
    if (eu) Q_EMIT aviso(textoDoErroDeMensagens(e));
  }
}
