/*
 * Feeds the conversation list: it reads a page of stored conversations, groups them by folder,
 * flattens the groups into entries and signals the rows that differ. recarregar is the path after
 * stored data changes; _refazerEntradas is the shorter one when folding, limits or rooms change.
 * _geracao numbers the reads so that a late answer is dropped, and _lendo lets one page read run
 * at a time. Pinning, renaming, moving and deleting go through _aplicar with a change step that
 * prefers a hook of _ganchos and otherwise writes to _db or _store.
 */
#include "ui/lista/lista_de_conversas.h"

#include <limits>

#include "core/shell/idioma.h"
#include "data/banco/db.h"
#include "data/base/espera.h"
#include "data/base/memoria_livre.h"
#include "data/base/texto.h"
#include "data/preferencias/store.h"
#include "ui/comum/layout_da_tela.h"

#include <QDateTime>
#include <QJSEngine>
#include <algorithm>

using lista::Entrada;
using lista::TipoDeEntrada;

namespace {

// A QPointer, so it turns null by itself when the installed list is destroyed and atual() does not
// return a dangling pointer.
QPointer<ListaDeConversas> g_instalada;

// Longer titles are elided anyway; the row never lays out more than this.
constexpr qsizetype kTituloNaLinha = 300;

QString nomeDoTipo(TipoDeEntrada t) {
  switch (t) {
  case TipoDeEntrada::cabecalho: return QStringLiteral("cabecalho");
  case TipoDeEntrada::conversa: return QStringLiteral("conversa");
  case TipoDeEntrada::sala: return QStringLiteral("sala");
  case TipoDeEntrada::inicioDosChats: return QStringLiteral("inicio");
  case TipoDeEntrada::fimDasFixadas: return QStringLiteral("fim");
  case TipoDeEntrada::mais: return QStringLiteral("mais");
  }
  return {};
}

// rotulo is translated here, so callers pass the source text. Anything a caller adds to the map
// later, such as a subtitle, it must translate itself.
QVariantMap item(const QString &icone, const QString &rotulo, const QString &valor, bool perigo = false) {
  return {{QStringLiteral("icone"), icone},
          {QStringLiteral("rotulo"), t(rotulo)},
          {QStringLiteral("valor"), valor},
          {QStringLiteral("perigo"), perigo}};
}

// The group without folder is never drawn collapsed, whatever is stored.
QStringList recolhidosDoDesenho(const Store &store) {
  QStringList r = store.gruposRecolhidos();
  r.removeAll(QStringLiteral("p:"));
  return r;
}

QString dataCurta(qint64 ms) {
  return QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("dd/MM/yyyy"));
}

QString dataHoraCurta(qint64 ms) {
  return QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("dd/MM/yyyy · HH:mm"));
}

// Every stored conversation of a folder, not only the loaded page.
QCoro::Task<QList<Conversation>> daPasta(Db &db, QString pasta) {
  // An empty name means "no folder"; without this check the filter would ask for the empty folder
  // name.
  if (pasta.isEmpty()) co_return {};
  FiltroDeConversas f;
  f.projetos = QStringList{pasta};
  auto leitura = db.listConversations(f);
  QList<Conversation> r = co_await leitura;
  co_return r;
}

// What a row action changes in one stored conversation.
struct Mudanca {
  std::optional<bool> fixada;
  std::optional<QString> titulo;
  std::optional<QString> pasta;
};

// One stored conversation changed and written back; false when unknown.
QCoro::Task<bool> mudarConversa(Db &db, QString id, Mudanca m) {
  // Reads the row afresh instead of using the loaded copy, so fields that changed since the last
  // page read are not written back with old values.
  auto leitura = db.getConversation(id);
  std::optional<Conversation> c = co_await leitura;
  if (!c) co_return false;
  if (m.fixada) c->pinned = *m.fixada;
  if (m.titulo) {
    c->title = *m.titulo;
    c->tituladaPorIa = false;
  }
  if (m.pasta) c->projeto = *m.pasta;
  auto escrita = db.upsertConversation(*c);
  co_await escrita;
  co_return true;
}

} // namespace

// db and store are kept by reference and must outlive the list. A change of the hosted screen goes
// through estadoMudou_, because the selected row depends on it.
ListaDeConversas::ListaDeConversas(Db &db, Store &store, GanchosDaLista ganchos, QObject *parent)
    : QAbstractListModel(parent), _db(db), _store(store), _ganchos(std::move(ganchos)) {
  connect(&TelasNoLayout::instance(), &TelasNoLayout::mudou, this, [this] { estadoMudou_(); });
}

ListaDeConversas::~ListaDeConversas() = default;

ListaDeConversas *ListaDeConversas::atual() { return g_instalada; }
void ListaDeConversas::instalar(ListaDeConversas *l) { g_instalada = l; }

ListaDeConversas *ListaDeConversas::create(QQmlEngine *, QJSEngine *) {
  ListaDeConversas *l = g_instalada;
  if (!l) {
    // Over the process-wide services, read only when the program asks.
    static ListaDeConversas padrao(Db::instance(), Store::instance());
    l = &padrao;
  }
  // Without this the QML engine could take ownership of the object a singleton factory returns and
  // delete it; padrao is a static and must not be deleted.
  QJSEngine::setObjectOwnership(l, QJSEngine::CppOwnership);
  return l;
}

qint64 ListaDeConversas::_agora() const {
  return _ganchos.agoraMs ? _ganchos.agoraMs() : QDateTime::currentMSecsSinceEpoch();
}

int ListaDeConversas::rowCount(const QModelIndex &pai) const {
  return pai.isValid() ? 0 : int(_entradas.size());
}

QHash<int, QByteArray> ListaDeConversas::roleNames() const {
  return {{Tipo, "tipo"},         {Chave, "chave"},           {Rotulo, "rotulo"},
          {Contagem, "contagem"}, {Recolhido, "recolhido"},   {Pasta, "pasta"},
          {Id, "idConversa"},     {Titulo, "titulo"},         {Quando, "quando"},
          {Fixada, "fixada"},     {Codigo, "codigo"},         {Suporte, "suporte"},
          {Gerando, "gerando"},   {Selecionada, "selecionada"}, {Agrupada, "agrupada"},
          {Origem, "origem"},     {SoNoAparelho, "soNoAparelho"}, {Ocultas, "ocultas"},
          {IdDaEquipe, "idDaEquipe"}, {Compartilhada, "compartilhada"}};
}

QVariant ListaDeConversas::data(const QModelIndex &i, int papel) const {
  if (!i.isValid() || i.row() >= _entradas.size()) return {};
  const Entrada &e = _entradas[i.row()];
  const Conversation &c = e.conversa;
  switch (papel) {
  case Tipo: return nomeDoTipo(e.tipo);
  case Chave: return e.cabecalho.chave;
  case Rotulo: return e.tipo == TipoDeEntrada::cabecalho ? rotuloDoGrupo(e.cabecalho.chave) : QString();
  case Contagem:
    // A folder's header shows the count from the database, since the page may have loaded just
    // some of its conversations. The key "p:Casa" looks up "Casa"; a folder missing from the
    // counts falls back to the entry's own number.
    if (e.tipo == TipoDeEntrada::cabecalho && lista::grupoEhPasta(e.cabecalho.chave))
      return _porPasta.value(e.cabecalho.chave.mid(2), e.cabecalho.quantidade);
    return e.cabecalho.quantidade;
  case Recolhido: return e.cabecalho.recolhido;
  case Pasta: return lista::grupoEhPasta(e.cabecalho.chave);
  case Id: return e.tipo == TipoDeEntrada::sala ? e.sala.id : c.id;
  case Titulo:
    if (e.tipo == TipoDeEntrada::sala) return texto::cortar(e.sala.nome, kTituloNaLinha);
    return texto::cortar(tituloDaConversa(c.title), kTituloNaLinha);
  case Quando:
    // A room's activity is in seconds and a conversation's updatedAt in milliseconds, hence the
    // factor of 1000.
    if (e.tipo == TipoDeEntrada::sala) return lista::quando(e.sala.atividade * 1000, _agora());
    return e.tipo == TipoDeEntrada::conversa ? lista::quando(c.updatedAt, _agora()) : QString();
  case Fixada: return c.pinned;
  case Codigo: return !c.qb && c.codigo;
  case Suporte: return c.qb;
  case Gerando: return e.tipo == TipoDeEntrada::conversa && _ganchos.conversaGerando(c.id);
  case Selecionada: {
    // The hosted screen decides first. While some screen covers the chat, the current conversation
    // is not marked; a room with id "7" is marked when the screen is "sala-7", and so is the
    // conversation shared as that room. With no screen up, the current conversation's id decides.
    const QString hospedada = _ganchos.telaHospedada ? _ganchos.telaHospedada() : TelasNoLayout::instance().atual();
    if (e.tipo == TipoDeEntrada::sala) return hospedada == QStringLiteral("sala-") + e.sala.id;
    if (e.tipo != TipoDeEntrada::conversa) return false;
    if (!hospedada.isEmpty() || TelasNoLayout::instance().temTela()) {
      // A shared chat's row stands for its room.
      const std::optional<lista::SalaCompartilhada> s = _ganchos.compartilhadaDe(c.id);
      return s && hospedada == QStringLiteral("sala-") + s->id;
    }
    const auto atual = _ganchos.conversaAtual();
    return atual && *atual == c.id;
  }
  case Agrupada: return true;
  case Origem: return c.origem;
  // Marks a conversation without a remoteId, and just while there is an account; signed out, the
  // mark would say nothing.
  case SoNoAparelho: return e.tipo == TipoDeEntrada::conversa && _ganchos.temConta() && !c.remoteId;
  // Capped at kLimiteDoGrupo because that is the step by which mostrarMais raises the limit: the
  // row does not promise more than one click reveals.
  case Ocultas: return std::min(e.cabecalho.quantidade, lista::kLimiteDoGrupo);
  case IdDaEquipe: return e.tipo == TipoDeEntrada::sala ? e.sala.equipeId : QString();
  case Compartilhada:
    return e.tipo == TipoDeEntrada::sala ||
           (e.tipo == TipoDeEntrada::conversa && _ganchos.compartilhadaDe(c.id).has_value());
  default: return {};
  }
}

QString ListaDeConversas::rotuloDoGrupo(const QString &chave) const {
  return lista::rotuloDoGrupo(chave, QDateTime::fromMSecsSinceEpoch(_agora()).date().year(),
                              [](const QString &s) { return t(s); });
}

QString ListaDeConversas::estilo() const { return _store.estiloLista(); }
bool ListaDeConversas::temAbas() const { return estilo() == QLatin1String("abas"); }

// The stored folders come first, in their stored order, followed by folders that exist just as a
// name on some conversation. The empty key is skipped: it counts the conversations without folder.
QStringList ListaDeConversas::_pastasConhecidas() const {
  QStringList r = _store.pastas();
  for (auto it = _porPasta.cbegin(); it != _porPasta.cend(); ++it)
    if (!it.key().isEmpty() && !r.contains(it.key())) r << it.key();
  return r;
}

// 0 and 1 match the tipo of the "Chats" and "Local" tabs in abas(). Nothing returns 2, so the
// "Remoto" tab holds no conversation.
int ListaDeConversas::_tipoDaConversa(const Conversation &c) const {
  // No folder is a remote connection until connections exist.
  return c.projeto.isEmpty() ? 0 : 1;
}

// Pinned loose chats are subtracted from the total: 12 loose chats with 3 pinned give 9. The
// pinned ones are counted among the loaded rows and the total comes from elsewhere, so max keeps a
// mismatch from going below zero.
int ListaDeConversas::chatsNaSecao() const {
  int fixadas = 0;
  for (const Conversation &c : _carregadas)
    if (c.pinned && c.projeto.isEmpty()) ++fixadas;
  return std::max(0, semPasta() - fixadas);
}

// Each tab's position equals its tipo. paginacao relies on this when it uses _aba as an index, so
// a reordered list would make it read another tab's total.
QVariantList ListaDeConversas::abas() const {
  int local = 0;
  for (const QString &p : _pastasConhecidas()) local += _porPasta.value(p);
  auto aba = [](const QString &rotulo, int tipo, int total) {
    return QVariantMap{{QStringLiteral("rotulo"), t(rotulo)},
                       {QStringLiteral("tipo"), tipo},
                       {QStringLiteral("total"), total}};
  };
  return {aba(QStringLiteral("Chats"), 0, semPasta()), aba(QStringLiteral("Local"), 1, local),
          aba(QStringLiteral("Remoto"), 2, 0)};
}

bool ListaDeConversas::paginacao() const {
  const bool haMais = _haMais;
  // -1 stands for "no tabs": loaded rows of both types are then summed and compared with the count
  // over all folders, instead of with one tab's total.
  const int aba = temAbas() ? _aba : -1;
  int carregadas = 0;
  for (const auto &[tipo, n] : _conversasPorTipo)
    if (aba < 0 || tipo == aba) carregadas += n;
  int total = 0;
  if (aba >= 0) {
    total = abas().value(aba).toMap().value(QStringLiteral("total")).toInt();
  } else {
    for (int n : _porPasta) total += n;
  }
  return lista::mostrarPaginacao(haMais, carregadas, total);
}

lista::EscolhaDeEntradas ListaDeConversas::_escolha(QList<LinhaDaLista> linhas) const {
  lista::EscolhaDeEntradas e;
  e.linhas = std::move(linhas);
  e.carregadas = _carregadas;
  e.aba = temAbas() ? _aba : -1;
  e.tipoDaConversa = [this](const Conversation &c) { return _tipoDaConversa(c); };
  e.limites = _limites;
  // The collapsed keys are read from the store once and captured by value, so the test made for a
  // group is a lookup in a local copy.
  const QStringList recolhidos = recolhidosDoDesenho(_store);
  e.recolhido = [recolhidos](const QString &k) { return recolhidos.contains(k); };
  // A shared chat counts as active when either it or its room was last active, and one being
  // generated counts as active now. Room seconds become milliseconds, 1700000000 giving
  // 1700000000000; a value too large to multiply is held at the maximum instead of overflowing.
  e.atividade = [this](const Conversation &c) {
    qint64 a = c.updatedAt;
    if (const std::optional<lista::SalaCompartilhada> s = _ganchos.compartilhadaDe(c.id); s && s->atividade > 0)
      a = std::max(a, s->atividade > std::numeric_limits<qint64>::max() / 1000 ? std::numeric_limits<qint64>::max()
                                                                                : s->atividade * 1000);
    return _ganchos.conversaGerando(c.id) ? std::max(a, _agora()) : a;
  };
  const QString busca = _busca.trimmed().toLower();
  // Rooms belong to the list without tabs (-1) and to the chats tab (0). They come from a hook and
  // not from the database query, so the search text is matched against their names here, ignoring
  // case.
  if (e.aba <= 0)
    for (const lista::SalaCompartilhada &s : _ganchos.salasCompartilhadas())
      if (busca.isEmpty() || s.nome.toLower().contains(busca)) e.salas << s;
  return e;
}

void ListaDeConversas::_refazerEntradas() {
  const QStringList recolhidos = recolhidosDoDesenho(_store);
  // The grouped rows are only a step to the entries: with every stored
  // conversation loaded they hold a copy of each, so only what is asked of
  // them later is kept.
  QList<LinhaDaLista> linhas =
      agruparConversas(_carregadas, Agrupamento::projeto, _store.ordemPastas(), _pastasConhecidas(),
                       QSet<QString>(recolhidos.cbegin(), recolhidos.cend()), QDateTime::fromMSecsSinceEpoch(_agora()));
  // Both are rebuilt from the grouped rows: the counts serve paginacao, and the folder names in
  // drawn order serve reordenarPastas and _completarPastasAbertas. This must happen before linhas
  // is moved away below.
  _conversasPorTipo.clear();
  _pastasEmOrdem.clear();
  for (const LinhaDaLista &l : linhas) {
    if (const auto *c = std::get_if<LinhaDeConversa>(&l)) ++_conversasPorTipo[_tipoDaConversa(c->conversa)];
    else if (const QString &chave = std::get<CabecalhoDeGrupo>(l).chave; lista::grupoEhPasta(chave))
      _pastasEmOrdem << chave.mid(2);
  }
  _mostrar(lista::linhasParaMostrar(_escolha(std::move(linhas))));
  // Thousands of loaded conversations went through a read, a grouping and
  // the entries, each a list of copies now dropped: megabytes that would
  // otherwise stay resident.
  if (_carregadas.size() >= 1000) devolverMemoriaLivre();
  Q_EMIT estadoMudou();
}

// Only the rows that changed are signalled: the common head and tail stay,
// the middle is replaced, and rows in place whose values changed repaint.
void ListaDeConversas::_mostrar(QList<Entrada> novas) {
  const qsizetype a = _entradas.size(), b = novas.size();
  // p counts equal rows from the top and s from the bottom. Going from A B C D to A X C D gives p
  // = 1 and s = 2, so B is removed and X inserted while the other rows keep their delegates.
  qsizetype p = 0;
  while (p < a && p < b && _entradas[p].identidade() == novas[p].identidade()) ++p;
  // Bounded by what the head left over, so a row is not counted twice: from A A to A, p is 1 and s
  // stays 0, and one row is removed.
  qsizetype s = 0;
  while (s < a - p && s < b - p && _entradas[a - 1 - s].identidade() == novas[b - 1 - s].identidade()) ++s;
  if (a - p - s > 0) {
    // Qt needs the data to change between the begin and end calls, and the removal to be finished
    // before the insertion begins. After it _entradas holds just the head and the tail, p + s
    // rows.
    beginRemoveRows({}, int(p), int(a - s - 1));
    _entradas.remove(p, a - p - s);
    endRemoveRows();
  }
  if (b - p - s > 0) {
    beginInsertRows({}, int(p), int(b - s - 1));
    // Into one buffer of the new size: row by row the list grows in steps
    // and can keep twice the room it needs.
    QList<Entrada> r;
    // Head from the old list, middle from the new one, tail from the old one. The tail now starts
    // at p, since the rows between were removed above.
    r.reserve(b);
    for (qsizetype i = 0; i < p; ++i) r.append(std::move(_entradas[i]));
    for (qsizetype i = p; i < b - s; ++i) r.append(novas[i]);
    for (qsizetype i = p; i < p + s; ++i) r.append(std::move(_entradas[i]));
    _entradas = std::move(r);
    endInsertRows();
  }
  // Both lists now have b rows with the same identities in the same places, so just values can
  // differ. A renamed conversation, for example, repaints its one row.
  for (qsizetype i = 0; i < b; ++i) {
    if (_entradas[i] == novas[i]) continue;
    _entradas[i] = novas[i];
    Q_EMIT dataChanged(index(int(i)), index(int(i)));
  }
}

QCoro::Task<void> ListaDeConversas::recarregar() {
  // Takes a new number; an older call that wakes up and finds another number gives up, so the
  // newest request decides what is shown.
  const quint64 geracao = ++_geracao;
  QPointer<ListaDeConversas> self(this);
  if (!_carregando) {
    _carregando = true;
    Q_EMIT estadoMudou();
  }
  // One read at a time, and of the asks waiting for it only the newest
  // reads: a burst of them (pages, a turn's state changes) waits for the
  // read in flight and then reads once, instead of once each.
  while (self && _lendo) {
    // Waits for _leu or for _lendo to be false. The loop tests _lendo again after waking, because
    // another waiter may have been resumed first and started its own read.
    const std::function<void(QObject *, Espera::Chegou)> ligar = [this](QObject *ctx, Espera::Chegou chegou) {
      connect(this, &ListaDeConversas::_leu, ctx, chegou);
    };
    const std::function<bool()> livre = [this] { return !_lendo; };
    Espera vez(this, 60'000, ligar, livre);
    co_await vez;
  }
  // A superseded call leaves _carregando set: the newer one is still loading and clears it when it
  // ends.
  if (!self || geracao != _geracao) co_return;
  FiltroDeConversas f;
  f.conta = _ganchos.conta();
  // One past the page tells whether there is more.
  f.limit = _pagina + 1;
  f.query = _busca.trimmed();
  // Filtering in the query, not after it, makes the page hold conversations of the open tab alone.
  // The chats tab names no folder and sets incluirZadeSolto, the local tab names the known
  // folders, and the remote tab gives an empty list.
  if (temAbas()) {
    if (_aba == 0) {
      f.projetos = QStringList();
      f.incluirZadeSolto = true;
    } else {
      f.projetos = _aba == 1 ? _pastasConhecidas() : QStringList();
    }
  }
  QList<Conversation> lidas;
  QMap<QString, int> porPasta;
  bool falhou = false;
  // No wait stands between the loop's test and this line, so two calls cannot both begin to read.
  _lendo = true;
  try {
    auto espera1 = _db.listConversations(f);
    lidas = co_await espera1;
    // A newer search was asked meanwhile: its answer is the one to show.
    if (self && geracao == _geracao) {
      auto espera2 = _db.contarPorProjeto(f.conta, f.query);
      porPasta = co_await espera2;
    }
  } catch (const std::exception &e) {
    qWarning("[lista] leitura falhou: %s", e.what());
    falhou = true;
  }
  if (!self) co_return;
  // Released and announced before the generation test, and also after a failure; otherwise a newer
  // call waiting on _leu would stay blocked behind an answer nobody uses.
  _lendo = false;
  Q_EMIT _leu();
  if (geracao != _geracao) co_return;
  _carregando = false;
  // A failed read leaves the previous rows and counts on screen and reports the failure. If
  // nothing had been read yet, _carregou stays false, so primeiraLeitura can try again.
  if (falhou) {
    Q_EMIT estadoMudou();
    _falhar(t(QStringLiteral("Não consegui ler as conversas.")));
    co_return;
  }
  _haMais = lidas.size() > _pagina;
  if (_haMais) lidas.resize(_pagina);
  // Page and counts are replaced together, so headers and rows come from the same request. The new
  // page no longer holds what _completarPasta had appended, which is why _completadas is emptied
  // with it.
  _carregadas = std::move(lidas);
  _porPasta = std::move(porPasta);
  _carregou = true;
  _completadas.clear();
  _refazerEntradas();
  // Not awaited: the page is already shown, and the open folders fill in afterwards under the same
  // generation number.
  _completarPastasAbertas(geracao);
}

QCoro::Task<bool> ListaDeConversas::_completarPasta(QString chave, quint64 geracao) {
  // The chats tab lists no folder's conversations.
  if (!lista::grupoEhPasta(chave) || _completadas.contains(chave) || (temAbas() && _aba != 1)) co_return false;
  // Marked before the wait, so a second call for the same folder returns at once instead of
  // reading it in parallel.
  _completadas.insert(chave);
  QPointer<ListaDeConversas> self(this);
  FiltroDeConversas f;
  f.conta = _ganchos.conta();
  f.query = _busca.trimmed();
  f.projetos = QStringList{chave.mid(2)};
  QList<Conversation> lidas;
  try {
    auto leitura = _db.listConversations(f);
    lidas = co_await leitura;
  } catch (const std::exception &e) {
    qWarning("[lista] pasta: %s", e.what());
    co_return false;
  }
  // A newer read replaced the loaded conversations meanwhile.
  if (!self || geracao != _geracao) co_return false;
  // Collected after the wait, from the list as it is now. The folder's query also returns the
  // conversations the page already holds, and these must not appear twice.
  QSet<QString> ja;
  for (const Conversation &c : std::as_const(_carregadas)) ja.insert(c.id);
  bool cresceu = false;
  for (Conversation &c : lidas)
    if (!ja.contains(c.id)) {
      _carregadas << std::move(c);
      cresceu = true;
    }
  // Rows were appended at the end, out of date order, so the whole list is sorted again with the
  // newest first; equal dates keep their relative order.
  if (cresceu)
    std::stable_sort(_carregadas.begin(), _carregadas.end(),
                     [](const Conversation &a, const Conversation &b) { return a.updatedAt > b.updatedAt; });
  co_return cresceu;
}

QCoro::Task<void> ListaDeConversas::_completarPastasAbertas(quint64 geracao) {
  QPointer<ListaDeConversas> self(this);
  // A copy, because another _refazerEntradas may rewrite _pastasEmOrdem during a wait in the loop.
  const QStringList pastas = _pastasEmOrdem;
  const QStringList recolhidos = recolhidosDoDesenho(_store);
  int cresceram = 0;
  for (const QString &nome : pastas) {
    // At most six folders that gained rows in one pass; a folder whose read brought nothing new
    // does not use up the allowance.
    if (cresceram >= 6) break;
    const QString chave = QStringLiteral("p:") + nome;
    const int total = _porPasta.value(nome);
    if (nome.isEmpty() || total <= 0 || recolhidos.contains(chave)) continue;
    int carregadas = 0;
    for (const Conversation &c : std::as_const(_carregadas)) carregadas += c.projeto == nome;
    // A folder with 8 conversations in the database and 3 loaded is read; with all 8 loaded there
    // is nothing to fetch.
    if (carregadas >= total) continue;
    auto completar = _completarPasta(chave, geracao);
    const bool cresceu = co_await completar;
    if (!self || geracao != _geracao) co_return;
    cresceram += cresceu;
  }
  // One rebuild after the loop, not one for each folder, since it regroups every loaded
  // conversation.
  if (cresceram > 0) _refazerEntradas();
}

void ListaDeConversas::salasMudaram() {
  if (!_carregou) return;
  _refazerEntradas();
  // Whether a conversation is shared is asked of the hook when the row is painted and is not kept
  // in its entry. The entries may therefore compare equal in _mostrar, and the repaint has to be
  // requested here.
  if (!_entradas.isEmpty()) Q_EMIT dataChanged(index(0), index(int(_entradas.size()) - 1), {Compartilhada, IdDaEquipe});
}

// Which row is selected is worked out in data() from the hosted screen, so a repaint of that role
// is enough; no entry changes.
void ListaDeConversas::telaMudou() {
  if (!_entradas.isEmpty()) Q_EMIT dataChanged(index(0), index(int(_entradas.size()) - 1), {Selecionada});
}

// Reads from the database again just when the hook's signature differs from the last one seen. The
// roles that data() computes live are repainted in either case, since they may change without it.
void ListaDeConversas::estadoMudou_() {
  const QString assinatura = _ganchos.assinatura();
  if (assinatura != _ultimaAssinatura) {
    _ultimaAssinatura = assinatura;
    if (temAbas()) {
      // Opening a conversation shows the tab that holds it.
      const auto atual = _ganchos.conversaAtual();
      for (const Conversation &c : _carregadas)
        if (atual && c.id == *atual) _aba = lista::tipoDeAbaParaContexto(true, _tipoDaConversa(c), {0, 1, 2}, _aba);
    }
    recarregar();
  }
  if (!_entradas.isEmpty())
    Q_EMIT dataChanged(index(0), index(int(_entradas.size()) - 1),
                       {Selecionada, Gerando, Quando, SoNoAparelho});
}

void ListaDeConversas::_falhar(const QString &texto) { Q_EMIT falhou(texto); }

void ListaDeConversas::primeiraLeitura() {
  // The stand-in over services nobody opened reads nothing.
  if (g_instalada != this || _carregou || _carregando) return;
  recarregar();
}

void ListaDeConversas::buscar(const QString &texto) {
  if (texto == _busca) return;
  _busca = texto;
  // Back to the first page: after carregarMais had grown it to 200, a new search would otherwise
  // begin by reading 201 rows.
  _pagina = 50;
  Q_EMIT buscaMudou();
  recarregar();
}

void ListaDeConversas::carregarMais() {
  // The page grows and is read again from the top, 51 rows and then 101, instead of fetching just
  // the next part; this way rows that moved in between are neither missed nor doubled.
  _pagina += 50;
  recarregar();
}

void ListaDeConversas::alternarGrupo(const QString &chave) {
  QStringList r = _store.gruposRecolhidos();
  // removeAll returns how many it removed. Zero means the group was open, so its key is added and
  // the group becomes collapsed.
  if (!r.removeAll(chave)) r << chave;
  QPointer<ListaDeConversas> self(this);
  const bool abriu = !r.contains(chave);
  // Everything goes in as parameters, which the coroutine keeps in its frame; captures would be
  // gone with the closure after this statement. l is used after a wait only once self has shown
  // that the list still exists.
  [](ListaDeConversas *l, QStringList r, QPointer<ListaDeConversas> self, QString chave, bool abriu) -> QCoro::Task<void> {
    try {
      {
        auto espera9 = l->_store.setGruposRecolhidos(r);
        co_await espera9;
      }
    } catch (const std::exception &e) {
      qWarning("[lista] grupos_recolhidos: %s", e.what());
    }
    if (!self) co_return;
    if (abriu) {
      // A group just opened gets its missing conversations first, so the rebuild below shows it
      // complete instead of in two steps.
      auto completar = l->_completarPasta(chave, l->_geracao);
      co_await completar;
      if (!self) co_return;
    }
    self->_refazerEntradas();
  }(this, r, self, chave, abriu);
}

void ListaDeConversas::mostrarMais(const QString &chave) {
  // The first click goes from the default limit to twice kLimiteDoGrupo, the second to three
  // times. Just the entries are rebuilt; nothing is read.
  _limites[chave] = _limites.value(chave, lista::kLimiteDoGrupo) + lista::kLimiteDoGrupo;
  _refazerEntradas();
}

void ListaDeConversas::irParaAba(int indice) {
  if (indice < 0 || indice > 2) return;
  _aba = abas().value(indice).toMap().value(QStringLiteral("tipo")).toInt();
  recarregar();
}

void ListaDeConversas::definirEstilo(const QString &valor) {
  // Whatever is not "abas" is stored as "nativo", so no other value reaches the store from here.
  const QString novo = valor == QLatin1String("abas") ? QStringLiteral("abas") : QStringLiteral("nativo");
  if (novo == estilo()) return;
  QPointer<ListaDeConversas> self(this);
  [](ListaDeConversas *l, QString novo, QPointer<ListaDeConversas> self) -> QCoro::Task<void> {
    try {
      {
        auto espera10 = l->_store.setAgrupamento(QStringLiteral("projeto"));
        co_await espera10;
      }
      {
        auto espera11 = l->_store.setEstiloLista(novo);
        co_await espera11;
      }
    } catch (const std::exception &e) {
      qWarning("[lista] estilo_lista: %s", e.what());
    }
    if (!self) co_return;
    // Set before the read, because recarregar builds its filter from _aba; the new style opens on
    // the chats tab.
    self->_aba = 0;
    auto leitura = self->recarregar();
    co_await leitura;
  }(this, novo, self);
}

void ListaDeConversas::abrir(const QString &id) {
  // A chat shared as a room opens the room, where its history goes on.
  if (const std::optional<lista::SalaCompartilhada> s = _ganchos.compartilhadaDe(id); s && _ganchos.abrirSala) {
    Q_EMIT escolheu();
    _ganchos.abrirSala(s->id, s->equipeId);
    return;
  }
  Q_EMIT escolheu();
  if (_ganchos.abrirConversa) _ganchos.abrirConversa(id);
}

void ListaDeConversas::abrirSala(const QString &sala, const QString &equipe) {
  if (sala.isEmpty() || !_ganchos.abrirSala) return;
  Q_EMIT escolheu();
  _ganchos.abrirSala(sala, equipe);
}

void ListaDeConversas::novoChat() {
  Q_EMIT escolheu();
  // The tab goes back to chats even in the style without tabs, but a new read is needed just when
  // tabs filter the query.
  if (_aba != 0) {
    _aba = 0;
    if (temAbas()) recarregar();
  }
  if (_ganchos.novoZade) _ganchos.novoZade();
}

void ListaDeConversas::novaConversaNaPasta(const QString &pasta) {
  Q_EMIT escolheu();
  if (_ganchos.novaConversaNaPasta) _ganchos.novaConversaNaPasta(pasta);
}

void ListaDeConversas::abrirEmJanela(const QString &id) {
  // Without the hook nothing happens, and itensDoMenu leaves the entry out under the same
  // condition. Each result other than abriu gives the person a notice.
  if (!_ganchos.abrirEmJanela) return;
  switch (_ganchos.abrirEmJanela(id)) {
  case ResultadoJanelaFlutuante::abriu: return;
  case ResultadoJanelaFlutuante::jaAberta:
    return Q_EMIT aviso(t(QStringLiteral("Esta conversa já está aberta em outra janela.")));
  case ResultadoJanelaFlutuante::limite:
    return Q_EMIT aviso(t(QStringLiteral("Você pode manter até 2 conversas em janelas flutuantes.")));
  case ResultadoJanelaFlutuante::indisponivel:
    return Q_EMIT aviso(t(QStringLiteral("Janelas flutuantes estão disponíveis no Vexora para Windows.")));
  case ResultadoJanelaFlutuante::falhou:
    return Q_EMIT aviso(t(QStringLiteral("Não consegui abrir esta conversa em outra janela.")));
  }
}

QString ListaDeConversas::tituloDe(const QString &id) const {
  for (const Conversation &c : _carregadas)
    if (c.id == id) return tituloDaConversa(c.title);
  // An id that is not loaded gets the title tituloDaConversa gives to an empty one.
  return tituloDaConversa(QString());
}

QString ListaDeConversas::pastaDe(const QString &id) const {
  for (const Conversation &c : _carregadas)
    if (c.id == id) return c.projeto;
  return {};
}

QStringList ListaDeConversas::pastasParaMover() const {
  QStringList r = _store.pastas();
  r.removeAll(QString());
  r.removeDuplicates();
  std::sort(r.begin(), r.end());
  return r;
}

QVariantList ListaDeConversas::itensDoMenu(const QString &id) const {
  // An entry that depends on a hook appears when that hook is set, so the menu does not offer an
  // action the program cannot carry out. Pin, folder, rename and delete are listed regardless,
  // because they also work straight on the database.
  QVariantList r;
  if (_ganchos.abrirAoLado) r << item(QStringLiteral("lateral"), QStringLiteral("Abrir ao lado"), QStringLiteral("lado"));
  if (_ganchos.abrirEmJanela)
    r << item(QStringLiteral("janela"), QStringLiteral("Abrir em nova janela"), QStringLiteral("janela"));
  r << item(QStringLiteral("fixar"), QStringLiteral("Fixar / desafixar"), QStringLiteral("pin"))
    << item(QStringLiteral("pasta"), QStringLiteral("Mover para pasta..."), QStringLiteral("pasta"))
    << item(QStringLiteral("lapis"), QStringLiteral("Renomear"), QStringLiteral("rename"));
  if (_ganchos.compartilharConversa && _ganchos.podeAdicionarPessoas && _ganchos.podeAdicionarPessoas())
    r << item(QStringLiteral("pessoaMais"), QStringLiteral("Adicionar pessoas"), QStringLiteral("pessoas"));
  if (_ganchos.alternarSincronia && _ganchos.temConta())
    r << (sincronizaNaConta(id) ? item(QStringLiteral("nuvemFora"), QStringLiteral("Tirar da nuvem"), QStringLiteral("nuvem"))
                                : item(QStringLiteral("nuvemSubir"), QStringLiteral("Mandar para a nuvem"), QStringLiteral("nuvem")));
  r << item(QStringLiteral("lixeira"), QStringLiteral("Apagar conversa"), QStringLiteral("delete"), true);
  return r;
}

bool ListaDeConversas::sincronizaNaConta(const QString &id) const {
  for (const Conversation &c : _carregadas)
    if (c.id == id) return c.sincroniza;
  // A conversation that is not loaded counts as synchronised, so its menu offers to take it out of
  // the cloud.
  return true;
}

void ListaDeConversas::abrirAoLado(const QString &id) {
  const std::optional<QString> atual = _ganchos.conversaAtual();
  // The conversation already on screen is not opened beside itself.
  if (_ganchos.abrirAoLado && (!atual || *atual != id)) _ganchos.abrirAoLado(id);
}

QVariantMap ListaDeConversas::menuDaSala(const QString &id, bool daSala) const {
  if (!_ganchos.registroDaSala || id.isEmpty()) return {};
  QString sala = id;
  // daSala tells which kind of id came in: a room's is used as it is, a conversation's is first
  // turned into the id of its room. An empty map means there is no room menu to show.
  if (!daSala) {
    const std::optional<lista::SalaCompartilhada> s = _ganchos.compartilhadaDe(id);
    if (!s) return {};
    sala = s->id;
  }
  const QVariantMap registro = _ganchos.registroDaSala(sala);
  if (registro.isEmpty()) return {};
  const QString equipe = registro.value(QStringLiteral("equipe_id")).toString();
  QVariantList extras;
  // The sectioned menu draws its icons as given: the phone's glyph.
  if (!daSala)
    extras << QVariantMap{{QStringLiteral("rotulo"), t(QStringLiteral("Opções do chat neste aparelho"))},
                          {QStringLiteral("icone"), QStringLiteral("\U0001F4F1")},
                          {QStringLiteral("valor"), QStringLiteral("local")},
                          {QStringLiteral("chave"), QStringLiteral("conversa-menu-local")},
                          {QStringLiteral("perigo"), false}};
  return {{QStringLiteral("registro"), registro},
          {QStringLiteral("sala"), sala},
          {QStringLiteral("equipe"), equipe},
          {QStringLiteral("extras"), extras}};
}

void ListaDeConversas::adicionarPessoas(const QString &id) {
  if (!_ganchos.compartilharConversa) return;
  for (const Conversation &c : _carregadas)
    if (c.id == id) return _ganchos.compartilharConversa(id);
}

QVariantList ListaDeConversas::itensDoMenuDaPasta(const QString &nome) const {
  // A plain folder: projects, connections and the account's resync join
  // when those services exist.
  QVariantList r{item(QStringLiteral("info"), QStringLiteral("Detalhes"), QStringLiteral("detalhes"))};
  if (_ganchos.abrirNosMeusAparelhos && _ganchos.pastaLocalDoGrupo && _ganchos.pastaLocalDoGrupo(nome))
    r << item(QStringLiteral("aparelhos"), QStringLiteral("Abrir nos meus aparelhos"), QStringLiteral("aparelhos"));
  if (_ganchos.sincronizarEspaco && _ganchos.contaLigada && _ganchos.contaLigada()) {
    QVariantMap sync = item(QStringLiteral("sync"), QStringLiteral("Ressincronizar"), QStringLiteral("sincronizar"));
    sync.insert(QStringLiteral("subtitulo"), t(QStringLiteral("Puxa pastas e projetos da sua conta de novo")));
    r << sync;
  }
  r << item(QStringLiteral("lapis"), QStringLiteral("Renomear pasta"), QStringLiteral("renomear"))
    << item(QStringLiteral("lixeira"), QStringLiteral("Excluir pasta"), QStringLiteral("excluir"), true);
  return r;
}

void ListaDeConversas::abrirNosMeusAparelhos(const QString &pasta) {
  if (!_ganchos.pastaLocalDoGrupo || !_ganchos.abrirNosMeusAparelhos) return;
  if (const std::optional<QString> caminho = _ganchos.pastaLocalDoGrupo(pasta)) _ganchos.abrirNosMeusAparelhos(*caminho);
}

QVariantMap ListaDeConversas::fichaDaPasta(const QString &nome) const {
  std::optional<qint64> antiga, ultima;
  for (const Conversation &c : _carregadas) {
    if (c.projeto != nome) continue;
    // value_or seeds the comparison with the conversation itself, so the first one found sets both
    // dates. They cover the loaded conversations, while "conversas" below is the database count;
    // with none loaded the date keys are left out.
    antiga = std::min(antiga.value_or(c.createdAt), c.createdAt);
    ultima = std::max(ultima.value_or(c.updatedAt), c.updatedAt);
  }
  QVariantMap r{{QStringLiteral("titulo"), nome},
                {QStringLiteral("tipo"), t(QStringLiteral("Pasta"))},
                {QStringLiteral("estado"), t(QStringLiteral("Neste aparelho"))},
                {QStringLiteral("conversas"), _porPasta.value(nome)}};
  if (antiga) r.insert(QStringLiteral("maisAntiga"), dataCurta(*antiga));
  if (ultima) r.insert(QStringLiteral("ultimaAtividade"), dataHoraCurta(*ultima));
  return r;
}

// --- actions ---------------------------------------------------------------

// Every row and folder action: the stored change first; a failure is told
// in the action's own words and leaves the stored rows as they were; a
// change the state holds makes it read again; the list reloads either way.
QCoro::Task<bool> ListaDeConversas::_aplicar(const char *acao, QString falha,
                                             std::function<QCoro::Task<bool>(QString &recusa)> mudanca,
                                             bool avisarEstado) {
  QPointer<ListaDeConversas> self(this);
  bool ok = false;
  QString recusa;
  try {
    // mudanca is a parameter and so lives in this coroutine's frame: what the closure captured
    // stays valid while its own coroutine is awaited. The same holds for recusa, which it fills by
    // reference.
    auto espera = mudanca(recusa);
    ok = co_await espera;
  } catch (const std::exception &e) {
    qWarning("[lista] %s: %s", acao, e.what());
  }
  if (!self) co_return ok;
  // An exception leaves ok false and recusa usually empty, so it is reported with the action's
  // general text, while a refusal brings its own reason.
  if (!ok) _falhar(recusa.isEmpty() ? falha : recusa);
  // The state is told before the list reads again, and just after a change that succeeded.
  if (ok && avisarEstado && _ganchos.conversasMudaram) {
    auto aviso = _ganchos.conversasMudaram();
    co_await aviso;
  }
  if (self) {
    auto leitura = self->recarregar();
    co_await leitura;
  }
  co_return ok;
}

QCoro::Task<bool> ListaDeConversas::fixar(QString id, std::optional<bool> para) {
  std::optional<bool> fixada;
  // fixada holds the pin as it is assumed to be now, and the write stores its opposite. Asking for
  // para = true sets it to false, and !false pins the conversation.
  if (para) fixada = !*para;
  for (const Conversation &c : _carregadas)
    if (c.id == id && !fixada) fixada = c.pinned;
  auto r = _aplicar("fixar", t(QStringLiteral("Não foi possível fixar a conversa.")),
                    [this, id, fixada](QString &) mutable -> QCoro::Task<bool> {
                      if (_ganchos.fixarConversa) {
                        // The state toggles; a pin already as asked stays.
                        if (fixada) {
                          auto leitura = _db.getConversation(id);
                          const auto c = co_await leitura;
                          if (c && c->pinned != *fixada) co_return true;
                        }
                        auto pelaConversa = _ganchos.fixarConversa(id);
                        const bool ok = co_await pelaConversa;
                        co_return ok;
                      }
                      // Without para and with the conversation not loaded, the current pin comes
                      // from the database; an unknown id ends as a failure.
                      if (!fixada) {
                        auto leitura = _db.getConversation(id);
                        const auto c = co_await leitura;
                        if (c) fixada = c->pinned;
                      }
                      if (!fixada) co_return false;
                      Mudanca m;
                      m.fixada = !*fixada;
                      auto escrita = mudarConversa(_db, id, m);
                      const bool ok = co_await escrita;
                      co_return ok;
                    });
  const bool ok = co_await r;
  co_return ok;
}

QCoro::Task<bool> ListaDeConversas::alternarNuvem(QString id) {
  if (!_ganchos.alternarSincronia) co_return false;
  // Passes false for avisarEstado, so conversasMudaram is not called after this change; the list
  // itself still reads again.
  auto r = _aplicar("nuvem", t(QStringLiteral("Não foi possível mudar a sincronia da conversa.")),
                    [this, id](QString &) -> QCoro::Task<bool> {
                      auto pelaConversa = _ganchos.alternarSincronia(id);
                      const bool ok = co_await pelaConversa;
                      co_return ok;
                    }, false);
  const bool ok = co_await r;
  co_return ok;
}

QCoro::Task<bool> ListaDeConversas::renomear(QString id, QString texto) {
  auto r = _aplicar("renomear", t(QStringLiteral("Não foi possível renomear a conversa.")),
                    [this, id, texto](QString &) -> QCoro::Task<bool> {
                      if (_ganchos.renomearConversa) {
                        auto pelaConversa = _ganchos.renomearConversa(id, texto);
                        const bool ok = co_await pelaConversa;
                        co_return ok;
                      }
                      Mudanca m;
                      // The hook above receives the text as typed; the direct write passes it
                      // through tituloParaGravar first.
                      m.titulo = lista::tituloParaGravar(texto);
                      auto escrita = mudarConversa(_db, id, m);
                      const bool ok = co_await escrita;
                      co_return ok;
                    });
  const bool ok = co_await r;
  co_return ok;
}

QCoro::Task<bool> ListaDeConversas::apagar(QString id) {
  auto r = _aplicar("apagar", t(QStringLiteral("Não foi possível apagar a conversa.")),
                    [this, id](QString &recusa) -> QCoro::Task<bool> {
                      // A conversation that is on the account takes the path that deletes it on
                      // all devices. That hook answers with nothing on success and with the reason
                      // when refused; the reason goes to recusa, and no local deletion is tried
                      // after it.
                      if (_ganchos.apagarEmTodosOsAparelhos) {
                        auto pergunta = sincronizada(id);
                        const std::optional<bool> naConta = co_await pergunta;
                        if (naConta.value_or(false)) {
                          auto emTodos = _ganchos.apagarEmTodosOsAparelhos(id);
                          const std::optional<QString> naoApagou = co_await emTodos;
                          if (naoApagou) recusa = *naoApagou;
                          co_return !naoApagou;
                        }
                      }
                      if (_ganchos.apagarConversa) {
                        auto pelaConversa = _ganchos.apagarConversa(id);
                        const bool ok = co_await pelaConversa;
                        co_return ok;
                      }
                      auto espera = _db.deleteConversation(id);
                      co_await espera;
                      co_return true;
                    });
  const bool ok = co_await r;
  co_return ok;
}

QCoro::Task<bool> ListaDeConversas::moverParaPasta(QString id, QString pasta) {
  // A loaded conversation already in that folder counts as moved, without a write or a new read.
  for (const Conversation &c : _carregadas)
    if (c.id == id && c.projeto == pasta) co_return true;
  auto r = _aplicar("mover", t(QStringLiteral("Não foi possível mover a conversa.")),
                    [this, id, pasta](QString &) -> QCoro::Task<bool> {
                      if (_ganchos.moverConversa) {
                        auto pelaConversa = _ganchos.moverConversa(id, pasta);
                        const bool ok = co_await pelaConversa;
                        co_return ok;
                      }
                      Mudanca m;
                      m.pasta = pasta;
                      auto escrita = mudarConversa(_db, id, m);
                      const bool ok = co_await escrita;
                      co_return ok;
                    });
  const bool ok = co_await r;
  co_return ok;
}

QCoro::Task<bool> ListaDeConversas::criarPastaEMover(QString id, QString nome) {
  nome = nome.trimmed();
  if (nome.isEmpty()) co_return false;
  QPointer<ListaDeConversas> self(this);
  QStringList pastas = _store.pastas();
  // A name that is already stored skips both branches and goes straight to the move. A creation
  // that fails returns before it, so no conversation lands in a folder that was not made.
  if (_ganchos.criarPasta && !pastas.contains(nome)) {
    try {
      auto pelaConversa = _ganchos.criarPasta(nome);
      co_await pelaConversa;
    } catch (const std::exception &e) {
      qWarning("[lista] nova pasta: %s", e.what());
      if (self) _falhar(t(QStringLiteral("Não foi possível criar a pasta.")));
      co_return false;
    }
  } else if (!pastas.contains(nome)) {
    pastas << nome;
    try {
      {
        auto espera13 = _store.setPastas(pastas);
        co_await espera13;
      }
    } catch (const std::exception &e) {
      qWarning("[lista] nova pasta: %s", e.what());
      if (self) _falhar(t(QStringLiteral("Não foi possível criar a pasta.")));
      co_return false;
    }
  }
  if (!self) co_return false;
  auto mover = moverParaPasta(id, nome);
  const bool ok = co_await mover;
  co_return ok;
}

namespace {
// Removing duplicates matters when the new name already exists: renaming A to B in A, B, C gives
// B, C, and the two folders become one.
QStringList trocado(QStringList l, const QString &de, const QString &para) {
  for (QString &s : l)
    if (s == de) s = para;
  l.removeDuplicates();
  return l;
}
} // namespace

QCoro::Task<bool> ListaDeConversas::renomearPasta(QString de, QString para) {
  para = para.trimmed();
  if (para.isEmpty() || para == de) co_return false;
  auto r = _aplicar("renomear pasta", t(QStringLiteral("Não foi possível renomear a pasta.")),
                    [this, de, para](QString &) -> QCoro::Task<bool> {
                      if (_ganchos.renomearPasta) {
                        auto pelaConversa = _ganchos.renomearPasta(de, para);
                        const bool ok = co_await pelaConversa;
                        co_return ok;
                      }
                      // The conversations are rewritten before the stored lists. The name lives in
                      // three of those: the folders, their order and the collapsed groups, the
                      // last with the "p:" prefix. One left behind would keep the old name.
                      auto leitura = daPasta(_db, de);
                      const QList<Conversation> dentro = co_await leitura;
                      for (Conversation c : dentro) {
                        c.projeto = para;
                        auto escrita = _db.upsertConversation(c);
                        co_await escrita;
                      }
                      auto pastas = _store.setPastas(trocado(_store.pastas(), de, para));
                      co_await pastas;
                      auto ordem = _store.setOrdemPastas(trocado(_store.ordemPastas(), de, para));
                      co_await ordem;
                      auto recolhidos = _store.setGruposRecolhidos(trocado(
                          _store.gruposRecolhidos(), QStringLiteral("p:") + de, QStringLiteral("p:") + para));
                      co_await recolhidos;
                      co_return true;
                    });
  const bool ok = co_await r;
  co_return ok;
}

QCoro::Task<bool> ListaDeConversas::excluirPasta(QString nome, QString modo) {
  if (nome.isEmpty()) co_return false;
  // "levar" deletes the folder's conversations, "tirar" moves them out, and with another modo the
  // direct path deletes only an empty folder. The state is told to read again when a modo was
  // given.
  auto r = _aplicar(
      "excluir pasta", t(QStringLiteral("Não foi possível excluir a pasta.")),
      [this, nome, modo](QString &recusa) -> QCoro::Task<bool> {
        if (_ganchos.excluirPasta) {
          // Taken out before excluirPasta runs, so the conversations are no longer in the folder
          // when it is deleted.
          if (modo == QLatin1String("tirar") && _ganchos.tirarDaPasta) {
            auto tirar = _ganchos.tirarDaPasta(nome);
            co_await tirar;
          }
          auto pelaConversa = _ganchos.excluirPasta(nome, modo == QLatin1String("levar"));
          const std::optional<QString> porQueNao = co_await pelaConversa;
          if (porQueNao) recusa = *porQueNao;
          co_return !porQueNao;
        }
        // Every conversation of the folder, in the whole database.
        auto leitura = daPasta(_db, nome);
        const QList<Conversation> dentro = co_await leitura;
        if (modo == QLatin1String("levar")) {
          for (const Conversation &c : dentro) {
            if (_ganchos.apagarConversa) {
              auto pelaConversa = _ganchos.apagarConversa(c.id);
              co_await pelaConversa;
            } else {
              auto apagar = _db.deleteConversation(c.id);
              co_await apagar;
            }
          }
        } else if (modo == QLatin1String("tirar")) {
          if (_ganchos.tirarDaPasta) {
            auto pelaConversa = _ganchos.tirarDaPasta(nome);
            co_await pelaConversa;
          } else {
            // Each row as it is now: the folder's list was read before the
            // first write, and the rows may have changed since.
            for (const Conversation &c : dentro) {
              Mudanca m;
              // Set to an empty string, not left unset: this is what takes the conversation out of
              // the folder.
              m.pasta = QString();
              auto escrita = mudarConversa(_db, c.id, m);
              co_await escrita;
            }
          }
        } else if (!dentro.isEmpty()) {
          recusa = t(QStringLiteral("A pasta ainda tem conversas."));
          co_return false;
        }
        // Reached once the conversations are dealt with: a refusal returned above, and an
        // exception skips this part. The name then leaves the folders, their order and the
        // collapsed groups, so a later folder of the same name starts without the old state.
        QStringList pastas = _store.pastas();
        pastas.removeAll(nome);
        auto e1 = _store.setPastas(pastas);
        co_await e1;
        QStringList ordem = _store.ordemPastas();
        ordem.removeAll(nome);
        auto e2 = _store.setOrdemPastas(ordem);
        co_await e2;
        QStringList recolhidos = _store.gruposRecolhidos();
        recolhidos.removeAll(QStringLiteral("p:") + nome);
        auto e3 = _store.setGruposRecolhidos(recolhidos);
        co_await e3;
        co_return true;
      },
      !modo.isEmpty());
  const bool ok = co_await r;
  co_return ok;
}

QCoro::Task<bool> ListaDeConversas::reordenarPastas(QString arrastada, QString alvo) {
  // The rule gives nothing when the move changes nothing or cannot be made, and then nothing is
  // stored.
  const auto nova = lista::reordenarPastas(_pastasEmOrdem, arrastada, alvo);
  if (!nova) co_return false;
  QPointer<ListaDeConversas> self(this);
  try {
    if (_ganchos.reordenarPastas) {
      auto pelaConversa = _ganchos.reordenarPastas(*nova);
      co_await pelaConversa;
    } else {
      auto espera22 = _store.setOrdemPastas(*nova);
      co_await espera22;
    }
  } catch (const std::exception &e) {
    qWarning("[lista] ordem das pastas: %s", e.what());
    if (self) _falhar(t(QStringLiteral("Não foi possível reordenar as pastas.")));
    co_return false;
  }
  // Just the order of the groups changed, so the loaded conversations are regrouped without a new
  // read.
  if (self) self->_refazerEntradas();
  co_return true;
}

QCoro::Task<int> ListaDeConversas::contarNaPasta(QString nome) {
  try {
    // Counts in the database, since _carregadas may hold just part of the folder.
    auto leitura = daPasta(_db, nome);
    const QList<Conversation> dentro = co_await leitura;
    co_return int(dentro.size());
  } catch (const std::exception &e) {
    qWarning("[lista] contar pasta: %s", e.what());
  }
  co_return 0;
}

// Gives nullopt for a conversation that is unknown or could not be read. With sincroniza on and
// nobody signed in, a remoteId of "abc" gives true and a blank one gives false.
QCoro::Task<std::optional<bool>> ListaDeConversas::sincronizada(QString id) {
  std::optional<Conversation> c;
  try {
    auto espera6 = _db.getConversation(id);
    c = co_await espera6;
  } catch (const std::exception &e) {
    qWarning("[lista] ler conversa: %s", e.what());
  }
  if (!c) co_return std::nullopt;
  // Only a conversation that can reach an account is removed from it: one
  // the account already holds asks for it even signed out, and is then
  // refused rather than left on the other devices.
  co_return c->sincroniza && (_ganchos.temConta() || !c->remoteId.value_or(QString()).trimmed().isEmpty());
}

void ListaDeConversas::perguntarExclusaoDaPasta(const QString &nome) { _perguntarExclusao(nome); }
void ListaDeConversas::perguntarApagar(const QString &id) { _perguntarApagar(id); }

// The count takes a database read, so the question reaches the screen through a signal and not as
// a return value.
QCoro::Task<void> ListaDeConversas::_perguntarExclusao(QString nome) {
  QPointer<ListaDeConversas> self(this);
  auto espera7 = contarNaPasta(nome);
  const int n = co_await espera7;
  if (self) Q_EMIT self->perguntaDaExclusao(nome, n);
}

QCoro::Task<void> ListaDeConversas::_perguntarApagar(QString id) {
  QPointer<ListaDeConversas> self(this);
  auto espera8 = sincronizada(id);
  const auto s = co_await espera8;
  if (self) Q_EMIT self->perguntaDoApagar(id, s.value_or(false));
}

QCoro::Task<void> ListaDeConversas::ressincronizar() {
  if (!_ganchos.sincronizarEspaco) co_return;
  QPointer<ListaDeConversas> self(this);
  // The merge logs its own failures and never throws to its callers.
  auto sync = _ganchos.sincronizarEspaco();
  co_await sync;
  // The list may have been destroyed during the merge. The read comes after the merge, so it picks
  // up what the merge brought, and the notice waits for the rows.
  if (!self) co_return;
  auto leitura = recarregar();
  co_await leitura;
  if (self) Q_EMIT self->aviso(t(QStringLiteral("Sincronizado.")));
}
