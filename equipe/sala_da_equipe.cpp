/*
 * Keeps one open room in step with the service and feeds it to a list model. A long-poll loop asks
 * for changes since a cursor, a worker thread parses the reply, and _aplicar merges it into maps
 * of confirmed and pending messages, from which rows, ticks and presence follow. The model's rows
 * hold keys and orders, while their content stays in the page's maps, so a map must be updated
 * before its rows are announced. Sending adds a pending copy under a client-made cid, which a
 * confirmed message with the same cid later replaces. dispose ends the loop, and code resuming
 * after a wait checks for that.
 */
#include "equipe/sala_da_equipe.h"

#include "core/conversa/app_state.h"
#include "data/base/erros.h"
#include "data/base/guarda.h"
#include "equipe/caixa_da_equipe.h"
#include "equipe/equipe_api.h"
#include "equipe/esperas.h"
#include "equipe/operacoes_da_equipe.h"
#include "equipe/registros_da_equipe.h"
#include "llm/http.h"
#include "llm/llm_exception.h"

#include <QCoroFuture>
#include <QFile>
#include <QFileInfo>
#include <QNetworkReply>
#include <QSet>
#include <QtConcurrent>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <vector>

using namespace std::chrono;

// ---------------------------------------------------------------- ticks and times

namespace {
// Reads one person's mark from the map of readings. A missing person or a malformed entry gives 0,
// which is below any positive order, so silence counts as neither received nor seen.
qint64 marca(const Json &leituras, const QString &pessoa, const char *chave) {
  if (!leituras.is_object()) return 0;
  const auto it = leituras.find(json::u8(pessoa));
  if (it == leituras.end() || !it->is_object()) return 0;
  return equipe::numero(*it, chave);
}
QString primeiraPalavra(const QString &nome) { return nome.section(u' ', 0, 0); }
} // namespace

EstadoDoTique tiqueDaMensagem(const Json &leituras, qint64 ordem, const QStringList &outros) {
  if (outros.isEmpty()) return EstadoDoTique::enviado;
  bool todosViram = true, todosReceberam = true;
  for (const QString &p : outros) {
    const qint64 vista = marca(leituras, p, "vista");
    todosViram = todosViram && vista >= ordem;
    // Having seen a message implies having received it, so "vista" can stand in for a lagging
    // "entregue". With ordem 7, one person at vista 9 and another at vista 5, entregue 7: not all
    // have seen it, but all have received it, so the tick is entregue.
    todosReceberam = todosReceberam && (marca(leituras, p, "entregue") >= ordem || vista >= ordem);
  }
  if (todosViram) return EstadoDoTique::lida;
  if (todosReceberam) return EstadoDoTique::entregue;
  return EstadoDoTique::enviado;
}

QString horaCurta(qint64 segundos) {
  if (segundos <= 0) return {};
  return QDateTime::fromSecsSinceEpoch(segundos).toLocalTime().toString(QStringLiteral("HH:mm"));
}

QString textoDoVistoPorUltimo(qint64 segundos, const QDateTime &agora) {
  const QDateTime quando = QDateTime::fromSecsSinceEpoch(segundos).toLocalTime();
  // Counts local calendar days: a time of 23:50 read at 00:10 is already "ontem". A time slightly
  // ahead of this clock gives a value below 1 and reads as "hoje".
  const qint64 dias = quando.date().daysTo(agora.toLocalTime().date());
  if (dias < 1) return QStringLiteral("visto por último hoje às ") + horaCurta(segundos);
  if (dias == 1) return QStringLiteral("visto por último ontem às ") + horaCurta(segundos);
  return QStringLiteral("visto por último em ") + quando.toString(QStringLiteral("dd/MM")) + QStringLiteral(" às ") +
         horaCurta(segundos);
}

// ---------------------------------------------------------------- the list

ListaDaSala::ListaDaSala(SalaPageState &sala) : _sala(sala) {}

int ListaDaSala::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(_linhas.size()); }

// Resolves a row to its message through the map its kind calls for: pending rows are keyed by cid,
// confirmed ones by id. It returns null for a row out of range, or when the map has already lost
// the key but the row is still there. The pointer leads into the map, so don't hold it across a
// change to that map.
const MensagemDaSala *ListaDaSala::mensagem(int linha) const {
  if (linha < 0 || linha >= _linhas.size()) return nullptr;
  const Linha &l = _linhas[linha];
  const auto &mapa = l.pendente ? _sala._pendentesPorCid : _sala._confirmadasPorId;
  const auto it = mapa.constFind(l.chave);
  return it == mapa.cend() ? nullptr : &*it;
}

QHash<int, QByteArray> ListaDaSala::roleNames() const {
  return {{IdRole, "id"},
          {TextoRole, "texto"},
          {TipoRole, "tipo"},
          {AutorIdRole, "autorId"},
          {AutorNomeRole, "autorNome"},
          {AutorFotoRole, "autorFoto"},
          {HoraRole, "hora"},
          {MinhaRole, "minha"},
          {TiqueRole, "tique"},
          {EstadoRole, "estado"},
          {LocalRole, "local"},
          {ApagadaRole, "apagada"},
          {AnexosRole, "anexos"},
          {ReacoesRole, "reacoes"},
          {RespondeARole, "respondeA"},
          {PrimeiraDoBlocoRole, "primeiraDoBloco"},
          {VistoPorRole, "vistoPor"},
          {OrdemRole, "ordem"}};
}

QVariant ListaDaSala::data(const QModelIndex &index, int role) const {
  const MensagemDaSala *m = mensagem(index.row());
  if (!m) return {};
  const bool minha = m->autorId() == _sala._eu();
  switch (role) {
  case IdRole: return m->id();
  case TextoRole: return m->texto();
  case TipoRole: return m->tipo();
  case AutorIdRole: return m->autorId();
  case AutorNomeRole: return m->autorNome();
  case AutorFotoRole: return m->autorFoto();
  case HoraRole: return horaCurta(m->criadaEm());
  case MinhaRole: return minha;
  // -1 marks a message from someone else, which has no tick at all.
  case TiqueRole: return minha ? int(_sala._tiqueDe(*m)) : -1;
  case EstadoRole: return m->estado();
  case LocalRole: return m->local();
  case ApagadaRole: return m->apagada();
  case AnexosRole: {
    QVariantList r;
    for (const AnexoDaSala &a : m->anexos())
      r << QVariantMap{{QStringLiteral("id"), a.id}, {QStringLiteral("nome"), a.nome},
                       {QStringLiteral("tipo"), a.tipo}, {QStringLiteral("tamanho"), a.tamanho}};
    return r;
  }
  case ReacoesRole: {
    QVariantList r;
    // An emoji whose list of people is empty is left out, so a withdrawn reaction does not show
    // with a count of zero.
    for (const auto &[emoji, quem] : m->reacoes())
      if (!quem.isEmpty())
        r << QVariantMap{{QStringLiteral("emoji"), emoji}, {QStringLiteral("quantos"), quem.size()},
                         {QStringLiteral("minha"), quem.contains(_sala._eu())}};
    return r;
  }
  case RespondeARole: return m->respondeA();
  case PrimeiraDoBlocoRole: {
    // This answer depends on the row above, which is why inserting or removing a row also
    // refreshes this role on the row that follows. A system message ends a run even if its author
    // matches.
    const MensagemDaSala *antes = mensagem(index.row() - 1);
    return !antes || antes->autorId() != m->autorId() || antes->tipo() == u"sistema";
  }
  // Served from what _atualizarTiques stored, so that painting a row does not compute the list of
  // people again.
  case VistoPorRole: return index.row() == _sala._linhaDoVistoPor ? _sala._vistoPorAntes : QVariantList();
  case OrdemRole: return m->ordem();
  default: return {};
  }
}

// Finds where a confirmed message of this order goes: after the rows of equal order, and before
// the pending ones, which are outside the searched range. With orders 3, 5, 5, 8, an order of 5
// gives row 3.
int ListaDaSala::_posicao(qint64 ordem) const {
  const auto fim = _linhas.cbegin() + _confirmadas;
  return int(std::upper_bound(_linhas.cbegin(), fim, ordem, [](qint64 o, const Linha &l) { return o < l.ordem; }) -
             _linhas.cbegin());
}

// Jumps to the first row of this order by binary search, then walks the equal ones until the id
// matches. The order passed must be the one stored in the row; when a message changes order, look
// it up with the old one. Returns -1 when no such row exists.
int ListaDaSala::_linhaDe(const QString &id, qint64 ordem) const {
  const auto fim = _linhas.cbegin() + _confirmadas;
  auto it = std::lower_bound(_linhas.cbegin(), fim, ordem, [](const Linha &l, qint64 o) { return l.ordem < o; });
  for (; it != fim && it->ordem == ordem; ++it)
    if (it->chave == id) return int(it - _linhas.cbegin());
  return -1;
}

// Confirmed rows fill the front of the list and pending ones the end, with _confirmadas as the
// border between them. The searches trust that border, so it moves together with the insertion,
// between the begin and end calls.
void ListaDaSala::_inserir(int linha, Linha l) {
  beginInsertRows({}, linha, linha);
  if (!l.pendente) ++_confirmadas;
  _linhas.insert(linha, std::move(l));
  endInsertRows();
  // The next message may no longer start a run.
  if (linha + 1 < _linhas.size()) _mudouLinha(linha + 1, {PrimeiraDoBlocoRole});
}

void ListaDaSala::_remover(int linha) {
  beginRemoveRows({}, linha, linha);
  // The row's kind has to be read before removeAt, after which this index belongs to the next row.
  if (!_linhas[linha].pendente) --_confirmadas;
  _linhas.removeAt(linha);
  endRemoveRows();
  if (linha < _linhas.size()) _mudouLinha(linha, {PrimeiraDoBlocoRole});
}

void ListaDaSala::_mudouLinha(int linha, const QList<int> &papeis) {
  const QModelIndex i = index(linha);
  Q_EMIT dataChanged(i, i, papeis);
}

// Expects the new rows sorted by ascending order. With rows 10, 20 and new 5, 6, 15, the first run
// is 5, 6 at row 0, since both lie below 10; then 15 goes alone at row 3, before 20. Grouping this
// way keeps the number of model signals small when hundreds of older messages arrive.
void ListaDaSala::_intercalar(QList<Linha> novas) {
  // Runs of new rows between the rows there, each told as one insertion.
  qsizetype k = 0;
  int linha = 0;
  while (k < novas.size()) {
    const int destino = _posicaoAntes(novas[k].ordem, linha);
    qsizetype fim = k + 1;
    // The run may grow up to the order of the row it lands before. Past the last confirmed row
    // there is no such bound, so everything left goes in at once, still ahead of the pending rows.
    const qint64 teto = destino < _confirmadas ? _linhas[destino].ordem : std::numeric_limits<qint64>::max();
    while (fim < novas.size() && novas[fim].ordem < teto) ++fim;
    beginInsertRows({}, destino, destino + int(fim - k) - 1);
    _linhas.insert(destino, fim - k, Linha());
    for (qsizetype i = k; i < fim; ++i) _linhas[destino + (i - k)] = std::move(novas[i]);
    _confirmadas += int(fim - k);
    endInsertRows();
    linha = destino + int(fim - k);
    if (linha < _linhas.size()) _mudouLinha(linha, {PrimeiraDoBlocoRole});
    k = fim;
  }
}

// Uses the lower bound, unlike _posicao: an older message of equal order goes before the row
// already there. Starting at row "de" skips what earlier runs have passed.
int ListaDaSala::_posicaoAntes(qint64 ordem, int de) const {
  const auto fim = _linhas.cbegin() + _confirmadas;
  return int(std::lower_bound(_linhas.cbegin() + de, fim, ordem, [](const Linha &l, qint64 o) { return l.ordem < o; }) -
             _linhas.cbegin());
}

// Replaces all rows in one reset and recounts the border, so the rows given must already have the
// confirmed ones first. Pending rows that are not included come back through
// _sincronizarPendentes.
void ListaDaSala::_refazer(QList<Linha> linhas) {
  beginResetModel();
  _linhas = std::move(linhas);
  _confirmadas = int(std::count_if(_linhas.cbegin(), _linhas.cend(), [](const Linha &l) { return !l.pendente; }));
  endResetModel();
}

// ---------------------------------------------------------------- the room

namespace {
void devolverMemoriaLivre() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}
// One counter for the whole process, shared by every room, so two cids made in the same
// microsecond still differ.
std::atomic<quint64> &contadorDeCid() {
  static std::atomic<quint64> c{0};
  return c;
}
QString base36(quint64 n) { return QString::number(n, 36); }
bool naFila(const MensagemDaSala &m) { return m.estado() == u"na_fila"; }
OpcoesDaEquipe comCorpo(Json corpo) {
  OpcoesDaEquipe o;
  o.corpo = std::move(corpo);
  return o;
}
} // namespace

// The loop gets a network client of its own, which lets dispose abort the loop's replies without
// touching other requests. The list only stores the reference to this object here, as the
// remaining members are not built yet.
SalaPageState::SalaPageState(QString idDaSala, QString idDaEquipe, bool embutida, ServicosDaSala servicos,
                             QObject *parent)
    : QObject(parent), _idDaSala(std::move(idDaSala)), _idDaEquipe(std::move(idDaEquipe)), _embutida(embutida),
      _servicos(std::move(servicos)), _lista(*this),
      _conexaoDoLaco(newClient().release(), ApagarDepois{}) {}

SalaPageState::~SalaPageState() { dispose(); }

qint64 SalaPageState::_agoraMs() const {
  return _servicos.agoraMs ? _servicos.agoraMs() : QDateTime::currentMSecsSinceEpoch();
}
QString SalaPageState::_eu() const { return EquipeApi::contaId().value_or(QString()); }
CaixaDaEquipe &SalaPageState::_caixa() const { return _servicos.caixa ? *_servicos.caixa : CaixaDaEquipe::instance(); }
bool SalaPageState::_emFrente() const { return mostrada && _caixa().emFrente; }

// Failures 1 to 5 wait 2 seconds each; from the sixth in a row on, 10 seconds.
milliseconds SalaPageState::espera(int falhas) { return falhas <= 5 ? seconds(2) : seconds(10); }

void SalaPageState::initState() {
  _caixa().salaAberta = _idDaSala;
  _frente = connect(&_caixa(), &CaixaDaEquipe::voltouAFrente, this, &SalaPageState::_marcarVista);
  _laco();
  _carregarMembros();
}

// Runs once, however often it is called; the destructor calls it as well. The order matters:
// _lacoAtivo goes false before the replies are aborted, so a loop woken by the abort leaves
// instead of recording an error and trying again.
void SalaPageState::dispose() {
  if (_encerrada) return;
  _encerrada = true;
  _lacoAtivo = false;
  disconnect(_frente);
  for (QNetworkReply *r : _conexaoDoLaco->findChildren<QNetworkReply *>()) r->abort();
  // Another room may have been opened in the meantime; its mark must not be erased by this one
  // closing.
  if (_caixa().salaAberta == _idDaSala) _caixa().salaAberta.reset();
  _timerDigitacao.reset();
  _timerPresenca.reset();
  // The others were told that this person is typing, so the notice is withdrawn now, since the
  // timer that would have done it was just dropped.
  if (_digitacaoAvisada) {
    _digitacaoAvisada = false;
    EquipeApi::pedir("POST", QStringLiteral("/sala/") + QbSync::segmento(_idDaSala) + QStringLiteral("/presenca"), comCorpo(Json{{"digitando", false}}));
  }
  _caixa().reiniciar();
}

void SalaPageState::definirMostrada(bool m) {
  if (mostrada == m) return;
  mostrada = m;
  Q_EMIT mudou();
  if (m) _marcarVista();
}

// Long-poll loop, running until the page closes or the room answers 404. Each turn sends the
// cursor, waits for the reply, parses it on a worker and applies it. After each wait _lacoAtivo is
// read again, because the page can be closed while still alive. The handlers test eu before any
// member, as the page may be gone by then.
QCoro::Task<void> SalaPageState::_laco() {
  Guarda eu(this);
  int falhas = 0;
  while (eu && _lacoAtivo) {
    // Numbers are taken when a request leaves, from a counter shared with _recarregarSala, so
    // _aplicarSeNovo can tell which of two replies was asked for first.
    const quint64 n = ++_pedidos;
    // _doInicio stops replies from moving the cursor. It is lifted once a request really leaves
    // with cursor 0, so the reply to that request may set the cursor again.
    if (_seqDaSala == 0) _doInicio = false;
    const qint64 antes = _seqDaSala;
    const bool segurou = _carregou;
    try {
      OpcoesDaEquipe o;
      // The first request asks not to be held, so the room appears at once. After a reply has been
      // applied, the service is asked to hold the request until something changes or kSegurar runs
      // out.
      o.query = Consulta{{QStringLiteral("desde"), QString::number(_seqDaSala)},
                         {QStringLiteral("espera"), _carregou ? QString::number(kSegurar.count()) : QStringLiteral("0")}};
      // The injected limit decides; the client's own is a backstop behind it.
      o.prazo = kPrazo + std::chrono::seconds(15);
      o.cliente = _conexaoDoLaco;
      auto pedido = equipe::comPrazo(
          EquipeApi::pedirBytes(QStringLiteral("/sala/") + QbSync::segmento(_idDaSala), std::move(o), kTetoDaResposta),
          _servicos.temporizacao, kPrazo);
      QByteArray bytes;
      GUARDADO(eu, bytes = co_await pedido);
      if (!_lacoAtivo) co_return;
      // Read on a worker: a whole large room takes the better part of a second.
      // A whole room shows its newest page first; the rest is read after.
      auto leitura = QtConcurrent::run([bytes = std::move(bytes)] { return RespostaDaSala::deBytes(bytes, kPrimeiraPagina); });
      std::optional<RespostaDaSala> r;
      GUARDADO(eu, r = co_await leitura);
      if (!_lacoAtivo) co_return;
      if (!r) throw LlmException(QStringLiteral("Resposta inválida do servidor."));
      // Taken out before r is moved away below; the older messages are read separately.
      std::optional<RespostaDaSala::PorLer> porLer = std::exchange(r->porLer, std::nullopt);
      const quint64 inteiras = _salasInteiras;
      _aplicarSeNovo(n, std::move(*r));
      // _aplicarSeNovo may have dropped the reply. The counter being exactly one higher proves
      // that this whole room was the one applied, so its older messages belong to the present
      // state.
      if (porLer && _salasInteiras == inteiras + 1) _lerAntigas(std::move(*porLer));
      falhas = 0;
      // A held request that comes back with the cursor where it was brought no progress. The
      // one-second pause keeps the loop from spinning if the service answers such requests
      // immediately.
      if (segurou && _seqDaSala == antes) {
        auto pausa = equipe::esperar(_servicos.temporizacao, seconds(1));
        GUARDADO(eu, co_await pausa);
      }
      continue;
    } catch (const LlmException &e) {
      if (!eu || !_lacoAtivo) co_return;
      // The room can't be reached any more, so retrying is pointless: the loop ends for good and
      // the inbox is restarted.
      if (e.status == 404) {
        _semAcessoNaSala = true;
        _lacoAtivo = false;
        Q_EMIT mudou();
        _caixa().reiniciar();
        co_return;
      }
      _erroDoLaco = textoDoErroDaEquipe(e);
    } catch (const std::exception &e) {
      if (!eu || !_lacoAtivo) co_return;
      _erroDoLaco = textoDoErroDaEquipe(e);
    }
    Q_EMIT mudou();
    // The wait stands outside the handlers because C++ does not allow co_await inside a catch.
    // falhas is raised first, so the first failure waits espera(1), 2 seconds; a valid reply sets
    // it back to 0.
    auto pausa = equipe::esperar(_servicos.temporizacao, espera(++falhas));
    GUARDADO(eu, co_await pausa);
  }
}

// Fetches the room once, unheld, alongside the loop. If the loop's request 7 is still out, this
// one is 8; once 8 is applied, the reply to 7 is dropped. The result is the current record even
// when this reply itself was dropped, and nothing on failure.
QCoro::Task<std::optional<Json>> SalaPageState::_recarregarSala() {
  Guarda eu(this, std::optional<Json>());
  const quint64 n = ++_pedidos;
  try {
    OpcoesDaEquipe o;
    o.query = Consulta{{QStringLiteral("desde"), QString::number(_seqDaSala)}, {QStringLiteral("espera"), QStringLiteral("0")}};
    auto pedido = EquipeApi::pedir("GET", QStringLiteral("/sala/") + QbSync::segmento(_idDaSala), std::move(o));
    Json r;
    GUARDADO(eu, r = co_await pedido);
    _aplicarSeNovo(n, RespostaDaSala::de(r));
    co_return Json(_registroDaSala);  // a copy: QCoro moves a member it is given
  } catch (...) {
    co_return std::nullopt;
  }
}

// Builds a reply from a parsed document. Fields that are missing or of the wrong type keep their
// defaults, and list entries that are no objects are skipped. A reply without "seq" stays without
// one, which leaves the cursor alone.
RespostaDaSala RespostaDaSala::de(const Json &r) {
  RespostaDaSala x;
  if (!r.is_object()) return x;
  x.completo = equipe::verdade(r, "completo");
  if (const auto m = r.find("mensagens"); m != r.end() && m->is_array()) {
    x.mensagens.reserve(qsizetype(m->size()));
    for (const Json &j : *m)
      if (j.is_object()) x.mensagens << MensagemDaSala::deJson(j);
  }
  // A malformed entry becomes an empty object instead of vanishing: the key's presence makes
  // _vistoPor take the mark from here, as 0, rather than from "vistas".
  if (const auto l = r.find("leituras"); l != r.end() && l->is_object())
    for (auto it = l->begin(); it != l->end(); ++it) x.leituras[it.key()] = it->is_object() ? *it : Json::object();
  x.fila = equipe::mapas(r, "fila");
  x.presenca = equipe::mapas(r, "presenca");
  if (const auto v = r.find("vistas"); v != r.end() && v->is_object())
    for (auto it = v->begin(); it != v->end(); ++it) x.vistas.insert(json::qs(it.key()), json::comoInteiro(*it).value_or(0));
  if (const auto sala = r.find("sala"); sala != r.end() && sala->is_object()) x.sala = *sala;
  x.seq = json::inteiroOpt(r, "seq");
  return x;
}

namespace {

// One value built from a parser's events; the open containers on a stack.
struct Arvore {
  Json raiz;
  // Pointers into the tree itself. They hold because values are added only to the innermost open
  // container: while a child is open its parent does not grow, so the child can't be moved.
  std::vector<Json *> abertos;
  std::string chave;
  // Puts a value in its place and returns its address there, which abrir needs to push the new
  // container. The first value becomes the root; in an object a repeated key overwrites the
  // earlier value.
  Json *por(Json v) {
    if (abertos.empty()) {
      raiz = std::move(v);
      return &raiz;
    }
    Json &topo = *abertos.back();
    if (topo.is_array()) {
      topo.push_back(std::move(v));
      return &topo.back();
    }
    Json &lugar = topo[chave];
    lugar = std::move(v);
    return &lugar;
  }
  void abrir(Json v) { abertos.push_back(por(std::move(v))); }
  void fechar() { abertos.pop_back(); }
};

// A room reply read event by event: each message is built alone, read into
// its record and dropped, so a whole room never stands as one document (as
// one it took some ten times its bytes, held by the heap after the read).
class LeitorDaResposta {
public:
  explicit LeitorDaResposta(QList<MensagemDaSala> &mensagens) : _mensagens(mensagens) {}
  Arvore resto;  // the reply without its messages

  bool null() { return valor(Json()); }
  bool boolean(bool v) { return valor(Json(v)); }
  bool number_integer(Json::number_integer_t v) { return valor(Json(v)); }
  bool number_unsigned(Json::number_unsigned_t v) { return valor(Json(v)); }
  bool number_float(Json::number_float_t v, const std::string &) { return valor(Json(v)); }
  bool string(std::string &v) { return valor(Json(std::move(v))); }
  bool binary(Json::binary_t &) { return false; }
  bool start_object(std::size_t) { return abrir(Json::object()); }
  bool start_array(std::size_t) {
    if (_prof == 0) return false;
    // The top-level list of messages is counted in the depth but not opened in resto. end_array
    // mirrors this, otherwise resto would close a container it never opened.
    if (!_numa && _prof == 1 && _chaveDaRaiz == "mensagens") {
      _nasMensagens = true;
      ++_prof;
      return true;
    }
    return abrir(Json::array());
  }
  bool end_object() { return fechar(); }
  bool end_array() {
    if (!_numa && _nasMensagens && _prof == 2) {
      _nasMensagens = false;
      --_prof;
      return true;
    }
    return fechar();
  }
  bool key(std::string &k) {
    // Inside a message the key belongs to that message's tree; a nested "mensagens" there has no
    // special meaning.
    if (_numa) {
      _uma.chave = std::move(k);
      return true;
    }
    if (_prof == 1) {
      // A key given twice counts once, the last, as a whole document reads it.
      if (k == "mensagens") _mensagens.clear();
      _chaveDaRaiz = k;
    }
    resto.chave = std::move(k);
    return true;
  }
  bool parse_error(std::size_t, const std::string &, const nlohmann::detail::exception &) { return false; }

private:
  bool valor(Json v) {
    if (_prof == 0) return false;  // the reply is an object
    if (_numa) _uma.por(std::move(v));
    else if (!(_nasMensagens && _prof == 2)) resto.por(std::move(v));  // a message that is no object is skipped
    return true;
  }
  bool abrir(Json v) {
    if (_prof == 0 && !v.is_object()) return false;
    if (!_numa && _nasMensagens && _prof == 2) {
      _numa = true;
      _uma = Arvore();
    }
    if (_numa) _uma.abrir(std::move(v));
    else resto.abrir(std::move(v));
    ++_prof;
    return true;
  }
  // The depth says when a message is complete. The reply object is 1, its list 2, a message 3 and
  // that message's attachments 4: closing the attachments leads to 3 and reading goes on, closing
  // the message leads to 2 and it becomes a record. A list standing where a message should be is
  // built too, then dropped by the is_object test.
  bool fechar() {
    --_prof;
    if (!_numa) {
      resto.fechar();
      return true;
    }
    _uma.fechar();
    if (_prof == 2) {
      _numa = false;
      if (_uma.raiz.is_object()) _mensagens << MensagemDaSala::deJson(_uma.raiz, &_repetidos);
      _uma = Arvore();
    }
    return true;
  }
  QList<MensagemDaSala> &_mensagens;
  TextosRepetidos _repetidos;
  Arvore _uma;  // the message being read
  int _prof = 0;  // open containers
  bool _nasMensagens = false, _numa = false;
  std::string _chaveDaRaiz;
};

} // namespace

namespace {

// Where the last "mensagens" of a reply's top level lies, when it is a list,
// and where each of its objects does: found by the brackets and quotes
// alone, so that the messages can be read one by one, the newest first.
struct ListaNosBytes {
  qsizetype inicio = -1, fim = -1;  // the list, brackets included
  QList<std::pair<qsizetype, qsizetype>> objetos;
};

// Nothing when the brackets or quotes do not close; the rest of JSON's
// rules are the parser's, as it reads each part.
std::optional<ListaNosBytes> acharMensagens(const QByteArray &b) {
  const char *p = b.constData();
  const qsizetype n = b.size();
  std::optional<ListaNosBytes> achada;
  // For {"seq":4,"mensagens":[{"id":1},{"id":2}]} the list spans bytes 21 to 40 and its objects 22
  // to 30 and 31 to 39, each end being one past the last byte.
  ListaNosBytes atual;
  qint64 prof = 0;
  bool depoisDaChave = false;  // the last key of the top level was "mensagens"
  bool dentro = false;         // inside that list
  qsizetype inicioDoObjeto = -1;
  static constexpr std::string_view kChave = "mensagens";
  for (qsizetype i = 0; i < n; ++i) {
    const char c = p[i];
    if (c == '"') {
      const qsizetype de = i + 1;
      // Strings are skipped whole, so brackets inside a message's text do not count. A backslash
      // also skips the byte after it, which keeps an escaped quote from ending the string.
      for (++i; i < n && p[i] != '"'; ++i)
        if (p[i] == '\\') ++i;
      if (i >= n) return std::nullopt;
      if (prof == 1) {
        qsizetype j = i + 1;
        while (j < n && (p[j] == ' ' || p[j] == '\n' || p[j] == '\r' || p[j] == '\t')) ++j;
        // At the top level a string followed by a colon is a key, any other is a value. The key is
        // compared as raw bytes, so one written with escapes is not recognised here and is left to
        // LeitorDaResposta.
        const bool chave = j < n && p[j] == ':';
        if (!chave && depoisDaChave) achada.reset();  // the last "mensagens" is not a list
        depoisDaChave = chave && std::string_view(p + de, size_t(i - de)) == kChave;
      }
      continue;
    }
    if (c == '{' || c == '[') {
      if (prof == 1) {
        if (depoisDaChave && c == '[') {
          atual = ListaNosBytes();
          atual.inicio = i;
          dentro = true;
        } else if (depoisDaChave) {
          achada.reset();
        }
        depoisDaChave = false;
      } else if (dentro && prof == 2 && c == '{') {
        inicioDoObjeto = i;
      }
      ++prof;
      continue;
    }
    if (c == '}' || c == ']') {
      if (--prof < 0) return std::nullopt;
      // The depth was already lowered: back at 2 an element of the list has closed, back at 1 the
      // list itself. Elements that are no objects never set inicioDoObjeto and are passed over.
      if (dentro && prof == 2 && inicioDoObjeto >= 0) {
        atual.objetos.append({inicioDoObjeto, i + 1});
        inicioDoObjeto = -1;
      } else if (dentro && prof == 1) {
        atual.fim = i + 1;
        dentro = false;
        achada = std::move(atual);
      }
      continue;
    }
    if (prof == 1 && depoisDaChave && c != ':' && c != ' ' && c != '\n' && c != '\r' && c != '\t') {
      achada.reset();  // a number, true, false or null
      depoisDaChave = false;
    }
  }
  if (prof != 0) return std::nullopt;
  return achada;
}

std::optional<MensagemDaSala> lerUma(const QByteArray &b, std::pair<qsizetype, qsizetype> t, TextosRepetidos &r) {
  // Parses without exceptions; bad JSON comes back as discarded, and each caller decides what that
  // means for the rest.
  const Json j = Json::parse(b.cbegin() + t.first, b.cbegin() + t.second, nullptr, false);
  if (j.is_discarded()) return std::nullopt;
  return MensagemDaSala::deJson(j, &r);
}

} // namespace

// Turns the raw bytes into a reply without touching the page, as it runs on a worker thread.
// Returns nothing when the text is not valid JSON or its root is no object.
std::optional<RespostaDaSala> RespostaDaSala::deBytes(const QByteArray &bytes, int pagina) {
  const std::optional<ListaNosBytes> lista = acharMensagens(bytes);
  // The reply without that list's elements, read whole.
  const QByteArray resto = lista ? bytes.left(lista->inicio) + "[]" + bytes.mid(lista->fim) : bytes;
  QList<MensagemDaSala> mensagens;
  LeitorDaResposta leitor(mensagens);
  if (!Json::sax_parse(resto.cbegin(), resto.cend(), &leitor) || !leitor.resto.raiz.is_object()) return std::nullopt;
  RespostaDaSala r = de(leitor.resto.raiz);
  // Without a located list, the messages that LeitorDaResposta gathered on its way are the result.
  if (!lista) {
    r.mensagens = std::move(mensagens);
    return r;
  }
  const qsizetype todas = lista->objetos.size();
  // Only a whole room is cut. With 250 messages and a page of 100, primeiro is 150: messages 150
  // to 249 are read now and 0 to 149 are left in porLer. A partial reply is read in full.
  const qsizetype primeiro = r.completo && todas > pagina ? todas - pagina : 0;
  TextosRepetidos repetidos;
  r.mensagens.reserve(todas - primeiro);
  for (qsizetype i = primeiro; i < todas; ++i) {
    std::optional<MensagemDaSala> m = lerUma(bytes, lista->objetos[i], repetidos);
    // An unreadable message here rejects the entire reply, so the loop treats it as a failure and
    // the cursor does not move past it. PorLer::ler, reading after the reply was applied, skips
    // such a message instead.
    if (!m) return std::nullopt;
    r.mensagens << std::move(*m);
  }
  // The ranges are offsets into these exact bytes, so both travel together. QByteArray shares its
  // data, so no second copy of the reply is made.
  if (primeiro > 0) r.porLer = PorLer{bytes, lista->objetos.mid(0, primeiro)};
  return r;
}

QList<MensagemDaSala> RespostaDaSala::PorLer::ler() const {
  QList<MensagemDaSala> r;
  r.reserve(trechos.size());
  TextosRepetidos repetidos;
  for (const auto &t : trechos)
    if (std::optional<MensagemDaSala> m = lerUma(corpo, t, repetidos)) r << std::move(*m);
  return r;
}

// Reads the rest of a whole room on a worker and merges it later. Replies may be applied
// meanwhile, which _aplicarAntigas copes with.
QCoro::Task<void> SalaPageState::_lerAntigas(RespostaDaSala::PorLer porLer) {
  Guarda eu(this);
  const quint64 inteiras = _salasInteiras;
  auto leitura = QtConcurrent::run([porLer = std::move(porLer)]() mutable {
    QList<MensagemDaSala> r = porLer.ler();
    // Drops the reply's bytes first, so that their memory can be part of what is handed back
    // below.
    porLer = {};
    // The heap the read of a whole room freed goes back to the system,
    // not kept for a reply of that size that may never come again.
    devolverMemoriaLivre();
    return r;
  });
  QList<MensagemDaSala> antigas;
  GUARDADO(eu, antigas = co_await leitura);
  // Another whole room applied in the meantime has replaced the state these messages belong to, so
  // they are thrown away.
  if (!_lacoAtivo || _salasInteiras != inteiras) co_return;
  _aplicarAntigas(std::move(antigas));
}

void SalaPageState::_aplicarAntigas(QList<MensagemDaSala> antigas) {
  // A later reply's version of a message stands; the first of one id in the reply is dropped as the whole read drops it.
  QList<ListaDaSala::Linha> novas;
  novas.reserve(antigas.size());
  if (_euDasMinhas != _eu()) _indexarMinhas();
  // Goes from last to first because the first one stored wins: of two entries with the same id,
  // the later in the reply is kept.
  for (qsizetype i = antigas.size() - 1; i >= 0; --i) {
    MensagemDaSala &m = antigas[i];
    const QString id = m.id();
    if (_confirmadasPorId.contains(id)) continue;
    if (!m.cid().isEmpty() && _pendentesPorCid.remove(m.cid())) _ordemDosPendentes.removeOne(m.cid());
    _maiorOrdem = std::max(_maiorOrdem, m.ordem());
    if (m.autorId() == _euDasMinhas) _minhas.insert(id);
    // A queued message goes into the map but gets no row. The others get theirs after this loop,
    // when the content is already in the map for the view to read.
    if (!naFila(m)) novas.append({id, m.ordem(), false});
    _confirmadasPorId.insert(id, std::move(m));
  }
  // _intercalar relies on ascending order, and the loop above collected the rows backwards.
  std::stable_sort(novas.begin(), novas.end(), [](const auto &a, const auto &b) { return a.ordem < b.ordem; });
  _lista._intercalar(std::move(novas));
  // The rows have shifted, so the remembered number may now point at another message. With -1,
  // _atualizarTiques announces the seen-by row afresh.
  _linhaDoVistoPor = -1;
  _sincronizarPendentes();
  _atualizarTiques();
  Q_EMIT mudou();
  _marcarVista();
}

void SalaPageState::_aplicarSeNovo(quint64 n, RespostaDaSala r) {
  // A reply to an older request, or one the service made before a reply
  // already applied (its cursor behind ours), would bring back stale whole states.
  if (n <= _aplicado) return;
  if (r.seq && *r.seq < _seqDaSala) return;
  // Set for accepted replies only; one refused for its cursor does not block others still on their
  // way.
  _aplicado = n;
  _aplicar(std::move(r));
}

// Merges an accepted reply into the page. A whole room rebuilds map and rows in one go, while a
// partial one changes them message by message, keeping the other rows and the scroll position they
// carry. Then the state sent with the reply replaces the old one, and ticks, presence timer and
// seen mark are worked out from it.
void SalaPageState::_aplicar(RespostaDaSala r) {
  if (r.completo) {
    ++_salasInteiras;
    // The whole room: one reset, the list built at once.
    _confirmadasPorId.clear();
    _confirmadasPorId.reserve(r.mensagens.size());
    _minhas.clear();
    _euDasMinhas = _eu();
    for (MensagemDaSala &m : r.mensagens) {
      // The confirmed message takes over from the local copy with the same cid; without this it
      // would show twice.
      if (!m.cid().isEmpty() && _pendentesPorCid.remove(m.cid())) _ordemDosPendentes.removeOne(m.cid());
      const QString id = m.id();
      if (m.autorId() == _euDasMinhas) _minhas.insert(id);
      else _minhas.remove(id);
      _confirmadasPorId.insert(id, std::move(m));
    }
    // Counted from the map rather than from the reply, because a repeated id leaves just its last
    // version there.
    _maiorOrdem = 0;
    for (const MensagemDaSala &m : std::as_const(_confirmadasPorId)) _maiorOrdem = std::max(_maiorOrdem, m.ordem());
    QList<ListaDaSala::Linha> linhas;
    linhas.reserve(_confirmadasPorId.size() + _ordemDosPendentes.size());
    // The map has no useful order, hence the sort below. Queued messages are left without a row
    // until the service starts on them.
    for (auto it = _confirmadasPorId.cbegin(); it != _confirmadasPorId.cend(); ++it)
      if (!naFila(*it)) linhas.append({it.key(), it->ordem(), false});
    std::stable_sort(linhas.begin(), linhas.end(), [](const auto &a, const auto &b) { return a.ordem < b.ordem; });
    _lista._refazer(std::move(linhas));
  } else {
    if (_euDasMinhas != _eu()) _indexarMinhas();
    bool refazerMaior = false;
    for (MensagemDaSala &m : r.mensagens) {
      const QString id = m.id();
      const auto velha = _confirmadasPorId.constFind(id);
      int linha = -1;
      // The old row has to be found by the old order, before the map entry is overwritten further
      // down.
      if (velha != _confirmadasPorId.cend() && !naFila(*velha)) linha = _lista._linhaDe(id, velha->ordem());
      const bool mostra = !naFila(m);
      const QString cid = m.cid();
      const qint64 ordem = m.ordem();
      // The largest order went down with its message: counted again after the reply.
      if (velha != _confirmadasPorId.cend() && velha->ordem() == _maiorOrdem && ordem < _maiorOrdem) refazerMaior = true;
      _maiorOrdem = std::max(_maiorOrdem, ordem);
      if (m.autorId() == _euDasMinhas) _minhas.insert(id);
      else _minhas.remove(id);
      _confirmadasPorId.insert(id, std::move(m));
      // With the order unchanged the row is refreshed in place. Otherwise it is removed first and
      // its new position worked out afterwards, since the removal shifts the rows behind it. A
      // message that has become queued loses its row and gets no new one.
      if (linha >= 0 && mostra && _lista._linhas[linha].ordem == ordem) {
        _lista._mudouLinha(linha);
      } else {
        if (linha >= 0) _lista._remover(linha);
        if (mostra) _lista._inserir(_lista._posicao(ordem), {id, ordem, false});
      }
      if (!cid.isEmpty() && _pendentesPorCid.remove(cid)) _ordemDosPendentes.removeOne(cid);
    }
    if (refazerMaior) {
      _maiorOrdem = 0;
      for (const MensagemDaSala &m : std::as_const(_confirmadasPorId)) _maiorOrdem = std::max(_maiorOrdem, m.ordem());
    }
  }
  // The loops above removed confirmed copies from the maps, but their rows may still stand; this
  // call clears them. Until then mensagem() returns null for such a row.
  _sincronizarPendentes();

  // Replaced, not merged: what a reply leaves out becomes empty. _atualizarTiques below needs both
  // the readings and the room record, so it comes after these lines.
  _leiturasDaSala = std::move(r.leituras);
  _filaDaSala = std::move(r.fila);
  _presencaDaSala = std::move(r.presenca);
  _vistasDaSala = std::move(r.vistas);
  _registroDaSala = std::move(r.sala);
  // Asked for from the start (a block): a reply to an older request keeps it so.
  if (r.seq && !_doInicio) _seqDaSala = *r.seq;
  _carregou = true;
  _erroDoLaco.reset();
  _atualizarTiques();
  Q_EMIT mudou();
  Q_EMIT presencaMudou();

  _timerPresenca.reset();
  std::optional<double> maior;
  for (const Json &p : _presencaDaSala) {
    if (!equipe::verdade(p, "digitando")) continue;
    // Each typing person carries a remaining time in seconds, 6 when absent, held between 0 and 60
    // so that an odd value can't keep the notice up for long.
    const double por = std::clamp(json::numero(p, "digitando_por", 6.0), 0.0, 60.0);
    maior = std::max(maior.value_or(0.0), por);
  }
  if (maior) {
    // Clears the typing notices here if no newer reply arrives in time. With remaining times of
    // 2.5 and 6 seconds the timer runs 6300 ms: the longest one plus a margin of 300.
    _timerPresenca = _servicos.temporizacao(milliseconds(qint64(std::llround(*maior * 1000))) + milliseconds(300),
                                            false, [this] {
                                              for (Json &p : _presencaDaSala) p["digitando"] = false;
                                              Q_EMIT presencaMudou();
                                            });
  }
  _marcarVista();
  _avisoDePc();
}

// Brings the pending rows at the end of the list in line with the copies that should be visible.
// It relies on _ordemDosPendentes and those rows following the same sequence, so one pass is
// enough.
void SalaPageState::_sincronizarPendentes() {
  // A copy is hidden while its confirmed message waits in the queue.
  const auto escondida = [this](const QString &cid) {
    // Before the service answers, a copy's id starts with "local-" and matches nothing. Afterwards
    // it holds the real id, and the queued message can be found.
    const auto c = _confirmadasPorId.constFind(_pendentesPorCid.value(cid).id());
    return c != _confirmadasPorId.cend() && naFila(*c);
  };
  // Both the rows and the wanted list follow the send order: one merge.
  int linha = _lista._confirmadas;
  // Rows of copies a reply confirmed go first.
  for (int i = int(_lista._linhas.size()) - 1; i >= _lista._confirmadas; --i)
    if (!_pendentesPorCid.contains(_lista._linhas[i].chave)) _lista._remover(i);
  for (const QString &cid : std::as_const(_ordemDosPendentes)) {
    const bool mostra = !escondida(cid);
    const bool esta = linha < _lista._linhas.size() && _lista._linhas[linha].chave == cid;
    // With copies c1, c2, c3 and rows c1, c3: c1 matches and the position advances, c2 is not
    // there and is inserted, then c3 matches again. The order 0 is a fixed filler, and _mandar
    // searches for exactly this combination of values.
    if (mostra && !esta) _lista._inserir(linha, {cid, 0, true});
    else if (!mostra && esta) {
      _lista._remover(linha);
      continue;
    }
    if (mostra) ++linha;
  }
}

// Reduces everyone's marks to two limits, the order all others have seen and the order all have
// received. With one person at vista 8, entregue 10 and another at vista 5, entregue 9, the limits
// are 5 and 9: order 5 is lida, 7 is entregue, 10 is enviado. _tiqueDe then needs two comparisons
// per row.
void SalaPageState::_atualizarTiques() {
  const QStringList outros = _outros();
  qint64 lida = std::numeric_limits<qint64>::max(), entregue = std::numeric_limits<qint64>::max();
  for (const QString &p : outros) {
    const qint64 vista = marca(_leiturasDaSala, p, "vista");
    lida = std::min(lida, vista);
    entregue = std::min(entregue, std::max(vista, marca(_leiturasDaSala, p, "entregue")));
  }
  // When the people change, any tick may change, so all confirmed rows are announced.
  if (outros != _outrosDosTiques) {
    _outrosDosTiques = outros;
    _limiteLida = lida;
    _limiteEntregue = entregue;
    if (_lista._confirmadas > 0)
      Q_EMIT _lista.dataChanged(_lista.index(0), _lista.index(_lista._confirmadas - 1), {ListaDaSala::TiqueRole});
  } else {
    // Ticks move with the two limits only: the rows between old and new.
    const auto faixa = [this](qint64 a, qint64 b) {
      if (a == b || _lista._confirmadas == 0) return;
      const qint64 de = std::min(a, b), ate = std::max(a, b);
      const auto fim = _lista._linhas.cbegin() + _lista._confirmadas;
      // Takes the orders above the smaller limit up to and including the larger: a move from 5 to
      // 8 announces the rows of orders 6, 7 and 8.
      const auto p = std::upper_bound(_lista._linhas.cbegin(), fim, de,
                                      [](qint64 o, const ListaDaSala::Linha &l) { return o < l.ordem; });
      const auto q = std::upper_bound(p, fim, ate, [](qint64 o, const ListaDaSala::Linha &l) { return o < l.ordem; });
      if (p == q) return;
      Q_EMIT _lista.dataChanged(_lista.index(int(p - _lista._linhas.cbegin())),
                                _lista.index(int(q - _lista._linhas.cbegin()) - 1), {ListaDaSala::TiqueRole});
    };
    // exchange stores the new limit before the signal goes out, so a view asking for data in
    // response already gets the new tick.
    faixa(std::exchange(_limiteLida, lida), lida);
    faixa(std::exchange(_limiteEntregue, entregue), entregue);
  }
  // The seen-by row: under the latest own message only.
  const int linha = _linhaDaMinha();
  const QVariantList vistoPor = _vistoPor(_lista.mensagem(linha));
  // Both the row that loses the list and the row that gains it must be told; the fields are set
  // first, because data() reads them.
  if (linha != _linhaDoVistoPor || vistoPor != _vistoPorAntes) {
    const int antes = std::exchange(_linhaDoVistoPor, linha);
    _vistoPorAntes = vistoPor;
    if (antes >= 0 && antes < _lista._linhas.size()) _lista._mudouLinha(antes, {ListaDaSala::VistoPorRole});
    if (linha >= 0 && linha != antes) _lista._mudouLinha(linha, {ListaDaSala::VistoPorRole});
  }
}

QStringList SalaPageState::_outros() const {
  QStringList r;
  const QString eu = _eu();
  if (const auto it = _registroDaSala.find("membros"); it != _registroDaSala.end() && it->is_array())
    for (const Json &m : *it) {
      const QString id = m.is_string() ? json::qs(m.get<std::string>()) : json::qtexto(m);
      // The person's own id and "ia" are left out. A member without a reading counts as 0 and
      // would hold both limits down for everybody.
      if (id != eu && id != u"ia") r << id;
    }
  return r;
}

// Rebuilds the index of the person's own messages. Callers do this when _eu() no longer matches
// the account the index was made for.
void SalaPageState::_indexarMinhas() const {
  _euDasMinhas = _eu();
  _minhas.clear();
  for (auto it = _confirmadasPorId.cbegin(); it != _confirmadasPorId.cend(); ++it)
    if (it->autorId() == _euDasMinhas) _minhas.insert(it.key());
}

int SalaPageState::_linhaDaMinha() const {
  const QString eu = _eu();
  // Near the end first (the pending copies and the latest rows), then the
  // person's own messages by their order.
  const int fim = std::max(0, _lista._confirmadas - 64);
  for (int i = int(_lista._linhas.size()) - 1; i >= fim; --i)
    if (const MensagemDaSala *m = _lista.mensagem(i); m && m->autorId() == eu) return i;
  if (eu != _euDasMinhas) _indexarMinhas();
  int linha = -1;
  for (const QString &id : std::as_const(_minhas)) {
    const auto m = _confirmadasPorId.constFind(id);
    // A queued message has no row, so it can't be the latest one shown.
    if (m == _confirmadasPorId.cend() || naFila(*m)) continue;
    linha = std::max(linha, _lista._linhaDe(id, m->ordem()));
  }
  return linha;
}

// Lists who has seen the person's latest message. It is empty in a direct room and while that
// message is still a local copy, which has no order from the service to compare with.
QVariantList SalaPageState::_vistoPor(const MensagemDaSala *ultima) const {
  if (equipe::texto(_registroDaSala, "tipo") == u"direta") return {};
  if (!ultima || ultima->local()) return {};
  QVariantList r;
  for (const QString &p : _outros()) {
    // "vistas" counts only for people with no entry at all in the readings.
    const qint64 vista = _leiturasDaSala.contains(json::u8(p)) ? marca(_leiturasDaSala, p, "vista")
                                                                 : _vistasDaSala.value(p);
    if (vista < ultima->ordem()) continue;
    for (const Json &pessoa : equipe::mapas(_registroDaSala, "pessoas"))
      if (equipe::texto(pessoa, "id") == p)
        r << QVariantMap{{QStringLiteral("id"), p}, {QStringLiteral("nome"), equipe::texto(pessoa, "nome")},
                         {QStringLiteral("foto"), equipe::texto(pessoa, "foto")}};
  }
  return r;
}

// A local copy goes by its sending state, and a confirmed message by the two limits. The test for
// an empty list comes first because, with nobody else, both limits sit at the maximum and would
// read as lida.
EstadoDoTique SalaPageState::_tiqueDe(const MensagemDaSala &m) const {
  if (m.local()) {
    if (m.estado() == u"falhou") return EstadoDoTique::falhou;
    if (m.estado() == u"enviado") return EstadoDoTique::enviado;
    return EstadoDoTique::enviando;
  }
  if (_outrosDosTiques.isEmpty()) return EstadoDoTique::enviado;
  if (m.ordem() <= _limiteLida) return EstadoDoTique::lida;
  if (m.ordem() <= _limiteEntregue) return EstadoDoTique::entregue;
  return EstadoDoTique::enviado;
}

// Reports the highest order as seen, provided the room is shown in front and still open. It is
// called after every applied reply, so the last order sent is remembered: with 12 reported,
// further calls send nothing until 13 arrives.
void SalaPageState::_marcarVista() {
  if (!_emFrente() || _semAcessoNaSala || _encerrada) return;
  const qint64 maior = _maiorOrdem;
  if (maior <= _ordemVistaEnviada) return;
  _ordemVistaEnviada = maior;
  EquipeApi::pedir("POST", QStringLiteral("/sala/") + QbSync::segmento(_idDaSala) + QStringLiteral("/vista"),
                   comCorpo(Json{{"ordem", maior}}));
}

void SalaPageState::_avisoDePc() {
  // Shown at most once per page, though each reply leads here. It concerns "ia" rooms running on a
  // PC whose host is someone else.
  if (_avisoDePcMostrado) return;
  if (!_ehIa() || equipe::texto(_registroDaSala, "onde") != u"pc" || equipe::verdade(_registroDaSala, "sou_host"))
    return;
  _avisoDePcMostrado = true;
  Q_EMIT avisoDoPc(QStringLiteral("Esta conversa roda no PC de outra pessoa"),
                   QStringLiteral("Os pedidos desta conversa são respondidos pelo modelo no PC de") + u' ' +
                       equipe::texto(_registroDaSala, "host_nome") + QStringLiteral(". ") +
                       QStringLiteral("O que você mandar aqui vai para o computador dessa pessoa."));
}

bool SalaPageState::_ehIa() const { return equipe::texto(_registroDaSala, "tipo") == u"ia"; }

QCoro::Task<void> SalaPageState::_carregarMembros() {
  Guarda eu(this);
  try {
    auto pedido = membrosDaEquipe(_idDaEquipe);
    QList<Json> m;
    GUARDADO(eu, m = co_await pedido);
    // The members feed just the mention suggestions; if loading fails the list stays empty and the
    // room works on.
    _membrosCarregados = std::move(m);
    Q_EMIT mudou();
  } catch (...) {
  }
}

// ---------------------------------------------------------------- typing

void SalaPageState::definirTexto(const QString &t) {
  // Setting the same text again emits nothing and leaves the typing timer running.
  if (t == _campoDeTexto) return;
  _campoDeTexto = t;
  Q_EMIT composerMudou();
  _digitando(t);
}

void SalaPageState::_digitando(const QString &texto) {
  _timerDigitacao.reset();
  if (!texto.trimmed().isEmpty()) {
    // Repeats the notice at most every 3 seconds. With keys at 0, 1, 2 and 3.5 seconds, notices
    // leave at 0 and 3.5. Each change also restarts the 4-second timer, which withdraws the notice
    // once typing stops.
    if (!_digitacaoAvisada || _agoraMs() - _ultimoAvisoDigitando > 3000) {
      _ultimoAvisoDigitando = _agoraMs();
      _avisarDigitando(true);
    }
    _timerDigitacao = _servicos.temporizacao(seconds(4), false, [this] {
      if (_digitacaoAvisada) _avisarDigitando(false);
    });
  } else if (_digitacaoAvisada) {
    _avisarDigitando(false);
  }
}

void SalaPageState::_avisarDigitando(bool v) {
  _digitacaoAvisada = v;
  if (!v) _ultimoAvisoDigitando = 0;
  // The room id is a parameter and not a capture: a coroutine copies its parameters into its
  // frame, while captures would die with this local lambda at the first wait.
  auto envio = [](QString sala, bool v) -> QCoro::Task<void> {
    try {
      auto p = EquipeApi::pedir("POST", QStringLiteral("/sala/") + QbSync::segmento(sala) + QStringLiteral("/presenca"), comCorpo(Json{{"digitando", v}}));
      co_await p;
    } catch (...) {
    }
  };
  envio(_idDaSala, v);
}

// ---------------------------------------------------------------- sending

QString SalaPageState::_novoCid(qint64 agoraUs) {
  const quint64 n = ++contadorDeCid();
  // Time and counter in base 36: 36 microseconds and a count of 1 give "c101". A clock before 1970
  // counts as 0.
  return QStringLiteral("c") + base36(quint64(std::max<qint64>(0, agoraUs))) + base36(n);
}

QString SalaPageState::_novoCid() const {
  const qint64 us = _servicos.agoraMs ? _servicos.agoraMs() * 1000
                                      : qint64(duration_cast<microseconds>(system_clock::now().time_since_epoch()).count());
  return _novoCid(us);
}

// Sends what the composer holds, or does nothing when there is neither text nor attachment. The
// request body and the local copy are built first, then the composer is emptied, so the next
// message can be written while this one is under way.
QCoro::Task<void> SalaPageState::_enviar() {
  const QString texto = _campoDeTexto.trimmed();
  if (texto.isEmpty() && _anexosPendentes.isEmpty()) co_return;
  const QString cid = _novoCid();
  // A mention counts while its "@" and first word still stand in the text.
  Json mencoes = Json::array();
  for (const QString &id : std::as_const(_mencoesEscolhidas)) {
    const QString palavra = id == u"ia" ? QStringLiteral("IA") : _palavrasDasMencoes.value(id);
    if (!palavra.isEmpty() && texto.contains(u'@' + palavra)) mencoes.push_back(json::u8(id));
  }
  Json anexos = Json::array();
  Json anexosSemConteudo = Json::array();
  for (const Json &a : std::as_const(_anexosPendentes)) {
    anexos.push_back(a);
    // The local copy keeps just name and type; the encoded content travels in the request body
    // alone.
    anexosSemConteudo.push_back(Json{{"nome", a.value("nome", "")}, {"tipo", a.value("tipo", "")}});
  }
  Json corpo = Json::object();
  corpo["texto"] = json::u8(texto);
  corpo["mencoes"] = std::move(mencoes);
  corpo["anexos"] = std::move(anexos);
  if (_respondendoA) corpo["responde_a"] = json::u8(*_respondendoA);
  corpo["cid"] = json::u8(cid);

  // Cleared directly rather than through definirTexto, so _digitando does not run and no separate
  // notice goes out that typing ended.
  _campoDeTexto.clear();
  _timerDigitacao.reset();
  _digitacaoAvisada = false;
  // Shaped like a record from the service, so that deJson reads local copies and confirmed
  // messages alike.
  Json pendente = Json::object();
  pendente["id"] = json::u8(QStringLiteral("local-") + cid);
  pendente["cid"] = json::u8(cid);
  pendente["_local"] = true;
  pendente["autor_id"] = json::u8(_eu());
  const AppState *estado = EquipeApi::estado() ? EquipeApi::estado() : &AppState::instance();
  pendente["autor_nome"] =
      json::u8(estado->conta ? estado->conta->name : QString());
  pendente["tipo"] = _ehIa() ? "prompt" : "texto";
  pendente["texto"] = json::u8(texto);
  pendente["anexos"] = std::move(anexosSemConteudo);
  pendente["responde_a"] = json::u8(_respondendoA.value_or(QString()));
  pendente["estado"] = "enviando";
  pendente["criada_em"] = _agoraMs() / 1000;
  _mencoesEscolhidas.clear();
  _palavrasDasMencoes.clear();
  _anexosPendentes.clear();
  _respondendoA.reset();
  // The copy must be in the map before its row is created, because the view asks for the content
  // as soon as the row is announced.
  _pendentesPorCid.insert(cid, MensagemDaSala::deJson(pendente));
  _ordemDosPendentes << cid;
  _sincronizarPendentes();
  _ultimoAvisoDigitando = 0;
  Q_EMIT composerMudou();
  auto envio = _mandar(cid, std::move(corpo));
  co_await envio;
}

// Posts one message and moves its local copy to "enviado" or "falhou". The row remains until a
// reply of the loop brings the confirmed message.
QCoro::Task<void> SalaPageState::_mandar(QString cid, Json corpo) {
  Guarda eu(this);
  // Copied before the body is moved into the request; on failure it is all that a resend can work
  // with.
  auto corpoGuardado = std::make_shared<const Json>(corpo);
  const auto trocar = [this](const QString &cid, MensagemDaSala nova) {
    _pendentesPorCid.insert(cid, std::move(nova));
    // Finds the row by comparing key, order and kind together. A hidden copy has no row and gives
    // -1. The synchronisation after it is needed because a newly received id may show that the
    // message is queued, which hides the copy.
    const int linha = int(_lista._linhas.indexOf(ListaDaSala::Linha{cid, 0, true}));
    if (linha >= 0) _lista._mudouLinha(linha);
    _sincronizarPendentes();
  };
  try {
    auto pedido = EquipeApi::pedir("POST", QStringLiteral("/sala/") + QbSync::segmento(_idDaSala) +
                                               QStringLiteral("/mensagens"),
                                   comCorpo(std::move(corpo)));
    Json r;
    GUARDADO(eu, r = co_await pedido);
    // The loop can deliver the confirmed message before this answer arrives. The copy is gone by
    // then, and putting it back would show the message twice.
    if (_encerrada || !_pendentesPorCid.contains(cid)) co_return;
    const MensagemDaSala velha = _pendentesPorCid.value(cid);
    // If the answer has no id, the local one stays. The stored body is dropped, as a sent message
    // no longer needs its attachments for a resend.
    trocar(cid, velha.comId(json::comoTexto(r, "id").value_or(velha.id())).comEstado(QStringLiteral("enviado")).comCorpo({}));
  } catch (const std::exception &e) {
    if (!eu || _encerrada) co_return;
    if (_pendentesPorCid.contains(cid))
      trocar(cid, _pendentesPorCid.value(cid).comEstado(QStringLiteral("falhou")).comCorpo(corpoGuardado));
    Q_EMIT aviso(textoDoErroDaEquipe(e));
  }
}

void SalaPageState::reenviar(const QString &cid) {
  const auto it = _pendentesPorCid.constFind(cid);
  if (it != _pendentesPorCid.cend()) _reenviar(*it);
}

void SalaPageState::_reenviar(const MensagemDaSala &m) {
  // Without a stored body there is nothing to send again.
  if (!m.corpo().is_object()) return;
  // m may refer to the very map entry that the insert below overwrites, so cid and body are copied
  // first. Keeping the same cid lets the confirmed message replace this same row.
  const QString cid = m.cid();
  const Json corpo = m.corpo();
  _pendentesPorCid.insert(cid, m.comEstado(QStringLiteral("enviando")));
  const int linha = int(_lista._linhas.indexOf(ListaDaSala::Linha{cid, 0, true}));
  if (linha >= 0) _lista._mudouLinha(linha);
  _mandar(cid, corpo);
}

namespace {
QString tipoPorExtensao(const QString &nome) {
  // Goes by the last dot and ignores case: "foto.final.JPG" gives image/jpeg. No dot or an unknown
  // ending gives the general binary type; the content is not looked at.
  const qsizetype ponto = nome.lastIndexOf(u'.');
  const QString ext = ponto < 0 ? QString() : nome.mid(ponto + 1).toLower();
  if (ext == u"png") return QStringLiteral("image/png");
  if (ext == u"jpg" || ext == u"jpeg") return QStringLiteral("image/jpeg");
  if (ext == u"webp") return QStringLiteral("image/webp");
  if (ext == u"gif") return QStringLiteral("image/gif");
  if (ext == u"pdf") return QStringLiteral("application/pdf");
  if (ext == u"txt" || ext == u"md") return QStringLiteral("text/plain");
  return QStringLiteral("application/octet-stream");
}
const QString kIlegivel = QStringLiteral("Não consegui ler esse arquivo.");
} // namespace

QCoro::Task<void> SalaPageState::_anexar() {
  Guarda eu(this);
  if (!_servicos.escolherArquivo) co_return;
  std::optional<QString> caminho;
  try {
    auto escolha = _servicos.escolherArquivo();
    GUARDADO(eu, caminho = co_await escolha);
  } catch (const std::exception &e) {
    if (eu) Q_EMIT aviso(textoDoErroDaEquipe(e));
    co_return;
  }
  // No path means that nothing was chosen, which ends quietly without a notice.
  if (!caminho) co_return;
  auto anexo = _anexarArquivo(*caminho);
  co_await anexo;
}

QCoro::Task<void> SalaPageState::_anexarArquivo(QString caminho) {
  Guarda eu(this);
  const QFileInfo info(caminho);
  // A pipe or a device would block or never end: refused unopened.
  if (!info.exists() || !info.isFile()) {
    Q_EMIT aviso(kIlegivel);
    co_return;
  }
  if (info.size() > kMaiorAnexo) {
    Q_EMIT aviso(kAnexoGrande);
    co_return;
  }
  // Reading and encoding happen on a worker that gets just the path. There are three outcomes:
  // nothing when the file can't be opened, an empty array when it is too large, and otherwise the
  // content in base64.
  auto leitura = QtConcurrent::run([caminho]() -> std::optional<QByteArray> {
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    // One byte beyond the limit is enough to notice a file that has grown, without loading all of
    // it.
    QByteArray bytes = f.read(kMaiorAnexo + 1);
    if (bytes.size() > kMaiorAnexo) return QByteArray();
    return bytes.toBase64();
  });
  std::optional<QByteArray> base64;
  GUARDADO(eu, base64 = co_await leitura);
  if (!base64) {
    Q_EMIT aviso(kIlegivel);
    co_return;
  }
  // An empty result is ambiguous, so the size measured earlier decides: a file of 0 bytes is
  // accepted as an empty attachment.
  if (base64->isEmpty() && info.size() > 0) {
    Q_EMIT aviso(kAnexoGrande);  // grew past the limit since it was measured
    co_return;
  }
  Json a = Json::object();
  a["nome"] = json::u8(info.fileName());
  a["tipo"] = json::u8(tipoPorExtensao(info.fileName()));
  a["base64"] = base64->toStdString();
  _anexosPendentes << std::move(a);
  Q_EMIT composerMudou();
}

void SalaPageState::tirarAnexo(int i) {
  if (i < 0 || i >= _anexosPendentes.size()) return;
  _anexosPendentes.removeAt(i);
  Q_EMIT composerMudou();
}

QVariantList SalaPageState::anexosPendentes() const {
  QVariantList r;
  for (const Json &a : _anexosPendentes) r << equipe::texto(a, "nome");
  return r;
}

QVariantList SalaPageState::candidatosAMencao() const {
  QVariantList r;
  // Offers the assistant as a candidate in rooms that are not already "ia" rooms.
  if (!_ehIa())
    r << QVariantMap{{QStringLiteral("user_id"), QStringLiteral("ia")}, {QStringLiteral("nome"), QStringLiteral("IA da equipe")},
                     {QStringLiteral("subtitulo"), QStringLiteral("Pergunte algo; se ela não souber, pergunta a quem decide.")}};
  const QString eu = _eu();
  for (const Json &m : _membrosCarregados) {
    const QString id = equipe::texto(m, "user_id");
    if (id == eu) continue;
    r << QVariantMap{{QStringLiteral("user_id"), id}, {QStringLiteral("nome"), equipe::texto(m, "nome")},
                     {QStringLiteral("inicial"), equipe::_inicial(equipe::texto(m, "nome"))}};
  }
  return r;
}

void SalaPageState::mencionar(const QString &userId) {
  if (userId == u"ia") {
    // "ia" is no member of the team, so its record is made up here. An id matching neither it nor
    // a loaded member does nothing.
    _mencionar(Json{{"user_id", "ia"}, {"nome", "IA"}});
    return;
  }
  for (const Json &m : std::as_const(_membrosCarregados))
    if (equipe::texto(m, "user_id") == userId) {
      _mencionar(m);
      return;
    }
}

void SalaPageState::_mencionar(const Json &candidato) {
  const QString id = equipe::texto(candidato, "user_id");
  const QString palavra = primeiraPalavra(equipe::texto(candidato, "nome"));
  if (!_mencoesEscolhidas.contains(id)) _mencoesEscolhidas << id;
  // _enviar looks for this first word after an "@" to decide whether the mention still counts.
  // Picking someone twice keeps one id but writes the name into the text again.
  _palavrasDasMencoes.insert(id, palavra);
  QString t = _campoDeTexto;
  // "oi" and a member called "Ana Lima" give "oi @Ana ", with a space on either side so that
  // typing can go on.
  if (!t.isEmpty() && !t.endsWith(u' ')) t += u' ';
  t += u'@' + palavra + u' ';
  definirTexto(t);
}

// ---------------------------------------------------------------- what the screen reads

QString SalaPageState::tipo() const { return equipe::texto(_registroDaSala, "tipo"); }

QString SalaPageState::titulo() const {
  const QString nome = equipe::texto(_registroDaSala, "nome");
  return tipo() == u"canal" ? QStringLiteral("# ") + nome : nome;
}

// Joins where an "ia" room runs with one statement about its people. The first that applies wins:
// who is typing, then in a direct room the contact's status, otherwise who is viewing, and last
// the names in a group or personal room.
QString SalaPageState::subtitulo() const {
  QStringList partes;
  if (_ehIa()) {
    const QString onde = equipe::texto(_registroDaSala, "onde") == u"pc"
                             ? QStringLiteral("PC de ") + equipe::texto(_registroDaSala, "host_nome")
                             : QStringLiteral("Nuvem do Vexora");
    partes << onde + QStringLiteral(" · ") + equipe::texto(_registroDaSala, "modelo");
  }
  QString quem;
  QStringList digitando, vendo;
  bool alguemVendo = false;
  for (const Json &p : _presencaDaSala) {
    if (equipe::verdade(p, "digitando")) digitando << primeiraPalavra(equipe::texto(p, "nome"));
    if (equipe::verdade(p, "vendo")) {
      vendo << primeiraPalavra(equipe::texto(p, "nome"));
      alguemVendo = true;
    }
  }
  const QString t = tipo();
  if (!digitando.isEmpty()) {
    quem = digitando.join(QStringLiteral(", ")) + QStringLiteral(" digitando…");
  } else if (t == u"direta") {
    const auto contato = _registroDaSala.find("contato");
    if (contato != _registroDaSala.end() && contato->is_object()) {
      // Being seen in this room counts as online even if the contact's record does not say so yet.
      if (equipe::verdade(*contato, "online") || alguemVendo) quem = QStringLiteral("online");
      else if (const qint64 visto = equipe::numero(*contato, "visto_em"); visto >= 1) quem = textoDoVistoPorUltimo(visto);
    }
  } else if (!vendo.isEmpty()) {
    quem = vendo.join(QStringLiteral(", ")) + QStringLiteral(" vendo agora");
  } else if (t == u"grupo" || equipe::verdade(_registroDaSala, "pessoal")) {
    QStringList nomes;
    const QString eu = _eu();
    for (const Json &p : equipe::mapas(_registroDaSala, "pessoas"))
      if (equipe::texto(p, "id") != eu) nomes << primeiraPalavra(equipe::texto(p, "nome"));
    if (!nomes.isEmpty()) quem = nomes.join(QStringLiteral(", ")) + QStringLiteral(", você");
  }
  if (!quem.isEmpty()) partes << quem;
  return partes.join(QStringLiteral(" · "));
}

QString SalaPageState::pausada() const { return equipe::texto(_registroDaSala, "pausada"); }

QVariantList SalaPageState::fila() const {
  QVariantList r;
  if (!_ehIa()) return r;
  const QString eu = _eu();
  const bool gerencia = equipe::verdade(_registroDaSala, "pode_configurar");
  for (const Json &f : _filaDaSala) {
    const QString estado = equipe::texto(f, "estado");
    if (estado != u"na_fila" && estado != u"rodando") continue;
    // Queued messages have no row but are kept in the map, which is where their text comes from.
    // One that is not loaded gives an empty text after the author's name.
    const auto msg = _confirmadasPorId.constFind(equipe::texto(f, "mensagem_id"));
    const QString texto = msg == _confirmadasPorId.cend() ? QString() : msg->texto();
    const bool rodando = estado == u"rodando";
    r << QVariantMap{{QStringLiteral("id"), equipe::texto(f, "id")},
                     {QStringLiteral("rodando"), rodando},
                     {QStringLiteral("posicao"), equipe::texto(f, "posicao")},
                     {QStringLiteral("titulo"), QString(equipe::texto(f, "autor_nome") + QStringLiteral(": ") + texto)},
                     {QStringLiteral("subtitulo"), QString(rodando ? QStringLiteral("respondendo agora") : QStringLiteral("na fila"))},
                     {QStringLiteral("podeCancelar"), !rodando && (equipe::texto(f, "autor_id") == eu || gerencia)}};
  }
  return r;
}

void SalaPageState::cancelarNaFila(const QString &itemId) {
  // The QPointer turns null if the page is deleted during the request, so the error is then
  // dropped. The queue is not changed here; it follows with the next reply the loop applies.
  auto pedido = [](QPointer<SalaPageState> eu, QString id) -> QCoro::Task<void> {
    try {
      auto p = EquipeApi::pedir("DELETE", QStringLiteral("/fila/") + QbSync::segmento(id));
      co_await p;
    } catch (const std::exception &e) {
      if (eu) Q_EMIT eu->aviso(textoDoErroDaEquipe(e));
    }
  };
  pedido(this, itemId);
}

void SalaPageState::reagir(const QString &mensagemId, const QString &emoji) {
  // Works without the page, so it can finish after the room is closed. Failures are ignored, and
  // the reaction appears once the service sends the changed message.
  auto pedido = [](QString id, QString emoji) -> QCoro::Task<void> {
    try {
      auto p = EquipeApi::pedir("POST", QStringLiteral("/mensagem/") + QbSync::segmento(id) + QStringLiteral("/reacao"),
                                comCorpo(Json{{"emoji", json::u8(emoji)}}));
      co_await p;
    } catch (...) {
    }
  };
  pedido(mensagemId, emoji);
}

void SalaPageState::fechar() {
  if (_encerrada) return;
  // Just asks the owner to close; ending the loop is left to dispose.
  Q_EMIT fecharPedido();
}
