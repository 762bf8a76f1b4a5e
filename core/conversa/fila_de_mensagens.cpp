// The send queues of the turn engine: one per conversation, at most
// `limiteDaFila` waiting messages, stored as "queued" rows so they outlive a
// restart.

#include "core/conversa/motor_de_turno.h"

#include "data/base/console.h"
#include "data/base/guarda.h"

namespace {

// Joins the text parts with newlines and trims the result. A message holding only attachments
// gives an empty string. The drain uses it as the text for the provisional title.
QString textoDe(const Message &m) {
  QStringList t;
  for (const ContentPart &p : m.parts)
    if (p.type == u"text" && p.texto) t << *p.texto;
  return t.join(QLatin1Char('\n')).trimmed();
}

bool ehDaLista(const QList<Message> &l, const QString &id) {
  for (const Message &m : l)
    if (m.id == id) return true;
  return false;
}

} // namespace

// Answers a copy, so callers that change the list must write it back to `_filas`. The lookup uses
// find, because operator[] would create an entry for a conversation that has no queue.
QList<Message> MotorDeTurno::filaDe(const QString &conversaId) const {
  auto it = _filas.find(conversaId);
  return it == _filas.end() ? QList<Message>() : it->second;
}

QList<Message> MotorDeTurno::fila() const {
  return estado.current ? filaDe(estado.current->id) : QList<Message>();
}

// Counts from 1: the head answers 1, the message behind it 2. 0 means the message is not waiting.
int MotorDeTurno::posicaoNaFila(const Message &m) const {
  const QList<Message> l = filaDe(m.conversationId);
  for (qsizetype i = 0; i < l.size(); ++i)
    if (l[i].id == m.id) return int(i) + 1;
  return 0;
}

// A stop counts only while messages wait: an entry left in `_filasParadas` for an emptied queue is
// reported as no stop.
std::optional<ParadaDaFila> MotorDeTurno::filaParadaDe(const QString &conversaId) const {
  if (filaDe(conversaId).isEmpty()) return std::nullopt;
  auto it = _filasParadas.find(conversaId);
  if (it == _filasParadas.end()) return std::nullopt;
  return it->second;
}

bool MotorDeTurno::_temFilaAndando(const QString &conversaId) const {
  return !filaDe(conversaId).isEmpty() && !_filasParadas.count(conversaId);
}

bool MotorDeTurno::algumaFilaAndando() const {
  for (const auto &[id, l] : _filas)
    if (!l.isEmpty() && !_filasParadas.count(id)) return true;
  return false;
}

// Drops the entry with the same id and appends `m`, so the message ends up last in the open
// conversation, whether or not it was listed before. Does nothing when another conversation is
// open.
void MotorDeTurno::_substituirNaLista(const Message &m) {
  if (!estado.current || estado.current->id != m.conversationId) return;
  QList<Message> nova;
  for (const Message &x : estado.messages)
    if (x.id != m.id) nova << x;
  nova << m;
  estado.messages = nova;
}

QCoro::Task<ResultadoEnvio> MotorDeTurno::_enfileirar(Conversation c, QString texto,
                                                      QList<ContentPart> anexos,
                                                      std::optional<OrigemDoRecado> origem) {
  Guarda eu(this, ResultadoEnvio::filaCheia);
  if (estado.apagada(c.id)) co_return ResultadoEnvio::indisponivel;
  // Must come before `_filas[c.id]`, which creates the entry and would hide that the queue is new.
  // `_ordemDasFilas` holds each queue once and is the order in which the drain visits
  // conversations.
  if (!_filas.count(c.id)) _ordemDasFilas.push_back(c.id);
  QList<Message> &lista = _filas[c.id];
  // Refused before anything is stored: with a limit of 3 and 3 messages waiting, the fourth leaves
  // no row behind.
  if (lista.size() >= estado.limiteDaFila) co_return ResultadoEnvio::filaCheia;
  const bool ehAtual = estado.current && estado.current->id == c.id;
  Message m = estado._mensagemDoUsuario(c.id, texto, anexos,
                                         AppState::_maiorInstante(ehAtual ? estado.messages : lista));
  m.status = QStringLiteral("queued");
  // The row is written before the list in memory changes, so a write that throws leaves the queue
  // as it was.
  GUARDADO(eu, co_await estado.gravarMensagem(m));
  if (origem) _origens[m.id] = *origem;
  // Read afresh after the await: other work may have changed the queue during the write, and a
  // list copied earlier would undo that change.
  QList<Message> nova = _filas[c.id];
  nova << m;
  _filas[c.id] = nova;
  GUARDADO(eu, co_await estado._tituloProvisorio(c, texto));
  GUARDADO(eu, co_await estado.vizinhos.documentos.arquivarLocalmente(c.id));
  _substituirNaLista(m);
  estado.notifyListeners();
  co_return _filasParadas.count(c.id) ? ResultadoEnvio::enfileiradoEmPausa : ResultadoEnvio::enfileirado;
}

// Blank text and an unknown conversation both answer `vazio`. The open conversation is taken from
// memory, any other from the database. The drain is scheduled only for `enfileirado`; a paused
// queue just keeps the message.
QCoro::Task<ResultadoEnvio> MotorDeTurno::_enfileirarRecado(QString conversaId, QString texto,
                                                            OrigemDoRecado origem) {
  Guarda eu(this, ResultadoEnvio::indisponivel);
  const QString t = texto.trimmed();
  if (t.isEmpty()) co_return ResultadoEnvio::vazio;
  std::optional<Conversation> c;
  if (estado.current && estado.current->id == conversaId) {
    c = estado.current;
  } else {
    GUARDADO(eu, c = co_await estado.db.getConversation(conversaId));
  }
  if (!c) co_return ResultadoEnvio::vazio;
  GUARDADO(eu, const ResultadoEnvio r = co_await _enfileirar(*c, t, {}, origem));
  // An idle conversation answers the message at once, through its queue.
  if (r == ResultadoEnvio::enfileirado) _agendarFila();
  co_return r;
}

std::optional<OrigemDoRecado> MotorDeTurno::origemDe(const QString &mensagemId) const {
  auto it = _origens.find(mensagemId);
  if (it == _origens.end()) return std::nullopt;
  return it->second;
}

// Puts a message back at the front of its queue, marked "queued" again. Unlike `_enfileirar`, it
// does not apply the queue limit, and the id check keeps a message that is already waiting from
// being listed twice.
QCoro::Task<void> MotorDeTurno::_reenfileirarAguardandoVaga(Conversation c, Message m) {
  Guarda eu(this);
  if (estado.apagada(c.id)) co_return;
  if (!_filas.count(c.id)) _ordemDasFilas.push_back(c.id);
  m.status = QStringLiteral("queued");
  m.updatedAt = nowMs();
  GUARDADO(eu, co_await estado.gravarMensagem(m));
  QList<Message> lista = _filas[c.id];
  if (!ehDaLista(lista, m.id)) lista.insert(0, m);
  _filas[c.id] = lista;
  _substituirNaLista(m);
  GUARDADO(eu, co_await estado.vizinhos.documentos.arquivarLocalmente(c.id));
  estado.notifyListeners();
}

// Starts a drain in the background and returns without waiting for it. At most one drain runs at a
// time; `_drenando` marks it.
void MotorDeTurno::_agendarFila() {
  if (estado.encerrando) return;
  // A request during a pass gets one more sweep: a conversation the pass has
  // already passed may have become free meanwhile.
  if (_drenando) {
    _maisUmaPassada = true;
    return;
  }
  _drenagem = std::make_shared<Conclusao>();
  auto fim = _drenagem;
  // The engine and `fim` are passed as parameters because a coroutine copies its parameters into
  // its frame. Captures would stay in the temporary lambda object, which is gone once this
  // statement ends.
  [](MotorDeTurno *m, std::shared_ptr<Conclusao> fim) -> QCoro::Task<void> {
    QPointer<MotorDeTurno> eu(m);
    try {
      co_await m->_drenar();
    } catch (const std::exception &e) {
      console::escrever(QStringLiteral("fila"), QStringLiteral("a drenagem falhou: ") +
                                                    QString::fromUtf8(e.what()));
    }
    // Reached after a logged failure too, so whoever awaits `drenagem()` is released either way.
    // `fim` is shared, so this line does not touch the engine.
    fim->completar();
  }(this, fim);
}

// Waits for the drain scheduled last, and returns at once if none ever was. The local copy keeps
// that object alive even if a newer drain replaces `_drenagem` meanwhile.
QCoro::Task<void> MotorDeTurno::drenagem() {
  auto d = _drenagem;
  if (d) co_await d->esperar();
}

QCoro::Task<void> MotorDeTurno::_drenar() {
  Guarda eu(this);
  _drenando = true;
  // The destructor clears `_drenando` on each way out: break, co_return or exception. Left set, it
  // would make later calls of `_agendarFila` only ask for another pass that nobody runs. The
  // QPointer covers an engine destroyed while the drain was suspended.
  struct Fim {
    MotorDeTurno *m;
    QPointer<MotorDeTurno> vivo;
    ~Fim() {
      if (!vivo) return;
      m->_drenando = false;
      if (!m->estado._algoAndando()) m->vizinhos.pararServico();
    }
  } fim{this, QPointer<MotorDeTurno>(this)};
  // A pass hands over at most one message per conversation. Another pass follows if this one
  // started an answer or a request arrived meanwhile; the drain ends after a pass with neither.
  bool iniciou = true;
  while (iniciou || _maisUmaPassada) {
    iniciou = false;
    _maisUmaPassada = false;
    if (estado.encerrando) break;
    // A copy, because the loop erases emptied queues from `_ordemDasFilas` and other work may add
    // to it during the awaits.
    const std::vector<QString> ids = _ordemDasFilas;
    for (const QString &id : ids) {
      if (estado.encerrando) co_return;
      if (_filasParadas.count(id) || estado._conversaOcupada(id)) continue;
      auto it = _filas.find(id);
      if (it == _filas.end()) continue;
      // An emptied queue is cleared away here, on a later visit, and not at the moment its last
      // message is taken.
      if (it->second.isEmpty()) {
        _filas.erase(it);
        _ordemDasFilas.erase(std::remove(_ordemDasFilas.begin(), _ordemDasFilas.end(), id),
                             _ordemDasFilas.end());
        continue;
      }
      std::optional<Conversation> c;
      const bool ehAtual = estado.current && estado.current->id == id;
      if (ehAtual) {
        c = estado.current;
      } else {
        GUARDADO(eu, c = co_await estado.db.getConversation(id));
      }
      if (!c) continue;
      // Checked again: the reads above let other work run.
      if (_filasParadas.count(id) || estado._conversaOcupada(id) || filaDe(id).isEmpty() ||
          estado.vizinhos.tarefas.deveAguardarVagaDaMissao(*c))
        continue;
      // The head leaves the list before the first write, so an edit, move or removal running
      // during the awaits no longer finds it. The entry stays in `_filas` even when empty, which
      // keeps `_restaurarFila` from rebuilding the queue.
      QList<Message> lista = _filas[id];
      Message cabeca = lista.takeFirst();
      _filas[id] = lista;
      _origens.erase(cabeca.id);
      QList<Message> mensagens = estado.messages;
      if (!ehAtual) {
        GUARDADO(eu, mensagens = co_await estado.db.listMessages(id));
      }
      // The new time is worked out from the other messages only, leaving out the head's own
      // earlier time.
      QList<Message> outras;
      for (const Message &x : mensagens)
        if (x.id != cabeca.id) outras << x;
      cabeca.status = QStringLiteral("completed");
      cabeca.createdAt = AppState::_instanteDepoisDe(outras);
      cabeca.updatedAt = nowMs();
      // The error text is carried out of the handler because C++ does not allow co_await inside a
      // catch block, and giving the message back needs another write.
      std::optional<QString> falha;
      try {
        GUARDADO(eu, co_await estado.gravarMensagem(cabeca));
        if (estado.current && estado.current->id == id) {
          QList<Message> nova;
          for (const Message &x : estado.messages) nova << (x.id == cabeca.id ? cabeca : x);
          estado.messages = nova;
        }
        GUARDADO(eu, co_await estado._tituloProvisorio(*c, textoDe(cabeca)));
      } catch (const std::exception &e) {
        falha = QString::fromUtf8(e.what());
      }
      if (falha) {
        // A head that could not be handed over waits again, first in line,
        // and the queue stops on the error: never "completed" with no answer.
        cabeca.status = QStringLiteral("queued");
        QList<Message> l = _filas[id];
        l.insert(0, cabeca);
        _filas[id] = l;
        _substituirNaLista(cabeca);
        try {
          GUARDADO(eu, co_await estado.gravarMensagem(cabeca));
        } catch (const std::exception &e) {
          console::escrever(QStringLiteral("fila"), QStringLiteral("não foi possível devolver à fila: ") +
                                                        QString::fromUtf8(e.what()));
        }
        // Must follow the reinsertion above: `_pausarFila` ignores an empty queue, so a failed
        // last message would otherwise leave no stop.
        _pausarFila(id, MotivoDaParada::falhou, *falha);
        estado.notifyListeners();
        throw std::runtime_error(falha->toStdString());
      }
      estado.notifyListeners();
      // Not awaited: the pass goes on to the next conversation while this answer is produced.
      _generate(*c, cabeca);
      iniciou = true;
    }
  }
}

// The first reason wins: a queue already stopped keeps its motive and detail. `desativarFilaEm`
// differs, replacing whatever stop was there.
void MotorDeTurno::_pausarFila(const QString &conversaId, MotivoDaParada motivo,
                               const QString &detalhe) {
  if (filaDe(conversaId).isEmpty() || _filasParadas.count(conversaId)) return;
  _filasParadas[conversaId] = ParadaDaFila{detalhe, motivo};
}

void MotorDeTurno::desativarFilaEm(const QString &conversaId) {
  if (filaDe(conversaId).isEmpty()) return;
  _filasParadas[conversaId] = ParadaDaFila{QString(), MotivoDaParada::desativada};
  estado.notifyListeners();
}

// A paused queue goes on: the drain picks its head next.
void MotorDeTurno::_soltarFila(const QString &conversaId) {
  _filasParadas.erase(conversaId);
  estado.notifyListeners();
  _agendarFila();
}

QCoro::Task<void> MotorDeTurno::retomarFilaEm(std::optional<QString> conversaId) {
  if (!conversaId || filaDe(*conversaId).isEmpty()) co_return;
  _soltarFila(*conversaId);
}

// Resumes only queues stopped by a failure or by reopening. One stopped as `desativada` stays
// stopped when the server returns.
QCoro::Task<void> MotorDeTurno::_retomarFilaDepoisDeReligar(QString conversaId) {
  const auto p = filaParadaDe(conversaId);
  if (!p || (p->motivo != MotivoDaParada::falhou && p->motivo != MotivoDaParada::reaberta)) co_return;
  console::escrever(QStringLiteral("religador"),
                    QStringLiteral("servidor voltou; a fila de %1 continua").arg(conversaId));
  co_await retomarFilaEm(conversaId);
}

// Rebuilds the queue from the messages in memory, so `estado.messages` must already hold this
// conversation. A queue already known is left alone. The rebuilt one starts paused as `reaberta`,
// so nothing is sent until it is resumed.
void MotorDeTurno::_restaurarFila(const QString &conversaId) {
  if (conversaId.isEmpty() || _filas.count(conversaId)) return;
  QList<Message> l;
  for (const Message &m : estado.messages)
    if (m.conversationId == conversaId && m.naFila()) l << m;
  if (l.isEmpty()) return;
  _ordemDasFilas.push_back(conversaId);
  _filas[conversaId] = l;
  _pausarFila(conversaId, MotivoDaParada::reaberta, QString());
}

QCoro::Task<void> MotorDeTurno::_reordenarFila(Conversation c) {
  co_await _persistirOrdemDaFila(c.id);
}

// Gives the waiting messages new creation times that follow their place in the queue, after all
// the other messages of the conversation.
QCoro::Task<void> MotorDeTurno::_persistirOrdemDaFila(QString conversaId) {
  Guarda eu(this);
  const QList<Message> fila = filaDe(conversaId);
  if (fila.isEmpty()) co_return;
  const bool ehAtual = estado.current && estado.current->id == conversaId;
  QList<Message> todas = estado.messages;
  if (!ehAtual) {
    GUARDADO(eu, todas = co_await estado.db.listMessages(conversaId));
  }
  QList<Message> mantidas;
  for (const Message &m : todas)
    if (!ehDaLista(fila, m.id)) mantidas << m;
  QList<Message> nova;
  for (Message m : fila) {
    qint64 maior = 0;
    for (const Message &x : mantidas) maior = std::max(maior, x.createdAt);
    const qint64 agora = nowMs();
    // Keeps the times strictly rising even when the clock does not move. With the latest message
    // at 5000 and the clock at 9000, the first gets 9000 and the second, in the same millisecond,
    // 9001. With the clock behind at 4000 they get 5001 and 5002.
    m.createdAt = agora > maior ? agora : maior + 1;
    m.updatedAt = agora;
    GUARDADO(eu, co_await estado.gravarMensagem(m));
    mantidas << m;
    nova << m;
  }
  // The queue may have been forgotten during the writes; assigning without this check would bring
  // it back.
  if (_filas.count(conversaId)) _filas[conversaId] = nova;
  if (estado.current && estado.current->id == conversaId) estado.messages = mantidas;
}

QCoro::Task<bool> MotorDeTurno::removerDaFilaEm(QString conversaId, QString mensagemId) {
  Guarda eu(this, false);
  QList<Message> l = filaDe(conversaId);
  if (!ehDaLista(l, mensagemId)) co_return false;
  QList<Message> nova;
  for (const Message &m : l)
    if (m.id != mensagemId) nova << m;
  // Removing the last message drops the whole queue, its stop included, so a later message does
  // not start out paused.
  if (nova.isEmpty()) esquecerFilaDe(conversaId);
  else _filas[conversaId] = nova;
  _origens.erase(mensagemId);
  GUARDADO(eu, co_await estado.db.deleteMessage(mensagemId));
  if (estado.current && estado.current->id == conversaId) {
    QList<Message> lista;
    for (const Message &m : estado.messages)
      if (m.id != mensagemId) lista << m;
    estado.messages = lista;
  }
  estado.notifyListeners();
  co_return true;
}

QCoro::Task<bool> MotorDeTurno::moverMensagemDaFilaParaBaixo(QString conversaId, QString mensagemId) {
  Guarda eu(this, false);
  QList<Message> l = filaDe(conversaId);
  qsizetype i = -1;
  for (qsizetype k = 0; k < l.size(); ++k)
    if (l[k].id == mensagemId) i = k;
  // An unknown id and the last message both answer false. In A, B, C, moving A gives B, A, C.
  if (i < 0 || i + 1 >= l.size()) co_return false;
  l.swapItemsAt(i, i + 1);
  // Stored first because `_persistirOrdemDaFila` takes the order from `_filas`.
  _filas[conversaId] = l;
  GUARDADO(eu, co_await _persistirOrdemDaFila(conversaId));
  estado.notifyListeners();
  co_return true;
}

QCoro::Task<bool> MotorDeTurno::editarMensagemNaFila(QString conversaId, QString mensagemId,
                                                     QString texto) {
  Guarda eu(this, false);
  QList<Message> l = filaDe(conversaId);
  qsizetype i = -1;
  for (qsizetype k = 0; k < l.size(); ++k)
    if (l[k].id == mensagemId) i = k;
  if (i < 0) co_return false;
  const QString t = texto.trimmed();
  // The new text becomes a single part placed first, however many text parts there were; the other
  // parts keep their order. Blank text is accepted only if an attachment remains, so an edit
  // cannot leave an empty message.
  QList<ContentPart> anexos;
  for (const ContentPart &p : l[i].parts)
    if (p.type != u"text") anexos << p;
  if (t.isEmpty() && anexos.isEmpty()) co_return false;
  Message m = l[i];
  m.parts.clear();
  if (!t.isEmpty()) m.parts << ContentPart::text(t);
  m.parts << anexos;
  m.updatedAt = nowMs();
  GUARDADO(eu, co_await estado.gravarMensagem(m));
  l[i] = m;
  _filas[conversaId] = l;
  if (estado.current && estado.current->id == conversaId) {
    QList<Message> nova;
    for (const Message &x : estado.messages) nova << (x.id == m.id ? m : x);
    estado.messages = nova;
  }
  estado.notifyListeners();
  co_return true;
}

QCoro::Task<bool> MotorDeTurno::redirecionarMensagemDaFila(QString conversaId, QString mensagemId) {
  Guarda eu(this, false);
  QList<Message> l = filaDe(conversaId);
  qsizetype i = -1;
  for (qsizetype k = 0; k < l.size(); ++k)
    if (l[k].id == mensagemId) i = k;
  if (i < 0) co_return false;
  // The message goes to the front before the running answer is stopped, so the next drain finds it
  // as the head.
  if (i > 0) {
    l.move(i, 0);
    _filas[conversaId] = l;
  }
  GUARDADO(eu, co_await _persistirOrdemDaFila(conversaId));
  if (estado._conversaOcupada(conversaId)) {
    if (estado.conversaGerando(conversaId)) estado.stopEm(conversaId);
    GUARDADO(eu, const bool livre = co_await estado._esperarRespostaEncerrar(conversaId));
    // If the answer does not end, the message stays first in line but the queue is not released
    // here, and the caller gets false.
    if (!livre) {
      estado.notifyListeners();
      co_return false;
    }
  }
  // Lifts a pause as well: redirecting a message in a stopped queue sets that queue going again.
  _soltarFila(conversaId);
  co_return true;
}

void MotorDeTurno::esquecerFilaDe(const QString &conversaId) {
  // Origins are keyed by message id, so they have to be erased while the queue still lists its
  // messages.
  for (const Message &m : filaDe(conversaId)) _origens.erase(m.id);
  _filas.erase(conversaId);
  _filasParadas.erase(conversaId);
  _ordemDasFilas.erase(std::remove(_ordemDasFilas.begin(), _ordemDasFilas.end(), conversaId),
                       _ordemDasFilas.end());
}

void MotorDeTurno::esquecerFilas() {
  _filas.clear();
  _filasParadas.clear();
  _ordemDasFilas.clear();
}
