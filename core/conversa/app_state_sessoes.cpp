#include "core/conversa/app_state.h"

#include "core/conversa/traducao.h"
#include "data/base/console.h"

#include "data/base/guarda.h"

#include <QCoroTimer>
#include <QDebug>

SessaoDeConversa &AppState::_sessaoDe(const QString &conversaId) {
  auto &s = _sessoes[conversaId];
  if (!s) s = std::make_unique<SessaoDeConversa>();
  return *s;
}

SessaoDeConversa *AppState::sessao(const QString &conversaId) {
  auto it = _sessoes.find(conversaId);
  return it == _sessoes.end() ? nullptr : it->second.get();
}

SessaoDeConversa *AppState::_sessaoAtual() { return current ? sessao(current->id) : nullptr; }

bool AppState::streaming() {
  auto *s = _sessaoAtual();
  return s && s->gerando && !s->cancelada;
}

std::optional<QString> AppState::streamingMessageId() {
  auto *s = _sessaoAtual();
  return s ? s->mensagemId : std::nullopt;
}

bool AppState::conversaGerando(const QString &conversaId) {
  auto *s = sessao(conversaId);
  return s && s->gerando;
}

std::optional<QString> AppState::mensagemEmStreamingDe(const QString &conversaId) {
  auto *s = sessao(conversaId);
  return s ? s->mensagemId : std::nullopt;
}

std::shared_ptr<Message> AppState::mensagemViva(const QString &conversaId) {
  auto *s = sessao(conversaId);
  if (!s) return nullptr;
  if (s->atualizarViva) s->atualizarViva();
  return s->viva;
}

std::optional<ArquivoEmEscrita> AppState::escrevendoAgoraDe(const QString &conversaId) {
  auto *s = sessao(conversaId);
  if (!s || !s->ocupadaOuGerando()) return std::nullopt;
  return s->escrevendo;
}

std::optional<ArquivoEmEscrita> AppState::escrevendoAgora() {
  return current ? escrevendoAgoraDe(current->id) : std::nullopt;
}

QList<std::pair<qint64, QString>> AppState::ferramentasIntercaladasDe(const QString &conversaId) {
  QList<std::pair<qint64, QString>> r;
  auto *s = sessao(conversaId);
  if (!s || !s->ocupadaOuGerando()) return r;
  for (const auto &f : s->ferramentasAnunciadas) r << std::pair{f.aposTexto, f.rotulo};
  return r;
}

QList<std::pair<qint64, QString>> AppState::ferramentasIntercaladas() {
  return current ? ferramentasIntercaladasDe(current->id) : QList<std::pair<qint64, QString>>();
}

QStringList AppState::nomesDeFerramentasEmCursoDe(const QString &conversaId) {
  QStringList r;
  auto *s = sessao(conversaId);
  if (!s || !s->ocupadaOuGerando()) return r;
  for (const auto &f : s->ferramentasAnunciadas) r << f.ferramenta;
  return r;
}

bool AppState::_conversaOcupada(const QString &conversaId) {
  auto *s = sessao(conversaId);
  return s && s->ocupadaOuGerando();
}

bool AppState::_algoAndando() {
  for (const auto &[id, s] : _sessoes)
    if (s->ocupadaOuGerando()) return true;
  return vizinhos.motor.temFilaAndando();
}

void AppState::stop() {
  if (current) stopEm(current->id);
}

void AppState::stopEm(const QString &conversaId, bool pararMissao) {
  if (pararMissao) vizinhos.tarefas.pararMissao(conversaId, QStringLiteral("A pessoa interrompeu a missão."));
  auto *s = sessao(conversaId);
  if (!s) return;
  // The turn's final save writes what the partial path would have.
  s->persistenciaAgendada.reset();
  if (!s->gerando) return;
  s->cancelada = true;
  s->pinturaAgendada.reset();
  // A call still running will never report to this answer: it stays on it
  // as not confirmed instead of passing for a success.
  if (s->viva && !s->ferramentasAnunciadas.isEmpty())
    preservarFerramentasAnunciadas(*s->viva, s->ferramentasAnunciadas, false);
  if (s->conclusao) s->conclusao->completar();
  if (auto escuta = std::move(s->escuta)) {
    [](std::shared_ptr<EscutaDoStream> e) -> QCoro::Task<void> {
      try {
        co_await e->cancelar();
      } catch (...) {
      }
    }(escuta);
  }
  notifyListeners();
}

QCoro::Task<bool> AppState::_esperarRespostaEncerrar(QString conversaId) {
  Guarda eu(this, true);
  for (int i = 0; i < _tempos.esperasDaResposta; ++i) {
    auto *s = sessao(conversaId);
    if (!s || !s->ocupadaOuGerando()) break;
    GUARDADO(eu, co_await _pausa(_tempos.intervaloDaResposta));
  }
  co_return !_conversaOcupada(conversaId);
}

void AppState::_cancelarTemporizadoresDaSessao(SessaoDeConversa &s) {
  s.pinturaAgendada.reset();
  s.persistenciaAgendada.reset();
}

void AppState::_encerrarEstadoVisual(SessaoDeConversa &s) {
  s.pinturaAgendada.reset();
  s.gerando = false;
  s.mensagemId.reset();
  s.viva.reset();
  s.rotulosEmCurso.clear();
  s.ferramentasAnunciadas.clear();
  s.escrevendo.reset();
}

QCoro::Task<void> AppState::_failLast(Conversation conversa, QString erro) {
  Message m;
  m.id = newId();
  m.conversationId = conversa.id;
  m.role = QStringLiteral("assistant");
  m.parts << ContentPart::text(QString());
  m.status = QStringLiteral("failed");
  m.error = erro;
  m.createdAt = nowMs();
  m.updatedAt = m.createdAt;
  m.syncState = QStringLiteral("local");
  Guarda eu(this);
  GUARDADO(eu, co_await gravarMensagem(m));
  if (current && current->id == conversa.id) {
    QList<Message> nova = messages;
    nova << m;
    messages = nova;
  }
  notifyListeners();
}

QCoro::Task<void> AppState::_esquecerSessao(QString conversaId) {
  Guarda eu(this);
  SessaoDeConversa *s = sessao(conversaId);
  if (!s) co_return;
  s->cancelada = true;
  _cancelarTemporizadoresDaSessao(*s);
  if (s->conclusao) s->conclusao->completar();
  auto escuta = std::move(s->escuta);
  // The chain's state is shared: the copy outlives the session.
  const CadeiaDeTarefas cadeia = s->filaDePersistencia;
  if (escuta) {
    try {
      co_await escuta->cancelar();
    } catch (...) {
    }
  }
  if (!eu) co_return;
  co_await cadeia.esperar();
  if (!eu) co_return;
  _soltarSessao(conversaId);
}

void AppState::_soltarSessao(const QString &conversaId) {
  // A turn still finishing holds the session by address: it goes when the
  // turn ends.
  auto it = _sessoes.find(conversaId);
  if (it != _sessoes.end() && !it->second->ocupadaOuGerando()) _sessoes.erase(it);
}

// Saves and repaint.

void AppState::_schedulePaint(SessaoDeConversa &s) {
  if (s.pinturaAgendada) return;
  // The text that arrived meanwhile is folded into the answer by whoever
  // reads it (`mensagemViva`): a turn no screen shows costs no copy of its
  // whole text per repaint.
  s.pinturaAgendada = _temporizacao(_tempos.pintura, false, [this, &s] {
    s.pinturaAgendada.reset();
    notifyListeners();
  });
}

void AppState::_agendarPersistenciaParcial(SessaoDeConversa &s, std::shared_ptr<Message> m) {
  if (s.persistenciaAgendada) return;
  s.persistenciaAgendada =
      _temporizacao(_tempos.persistenciaParcial, false, [this, &s, m = std::move(m)] {
        auto manter = m;
        s.persistenciaAgendada.reset();
        _enfileirarPersistencia(s, *manter);
      });
}

void AppState::_enfileirarPersistencia(SessaoDeConversa &s, const Message &m) {
  if (s.atualizarViva) s.atualizarViva();
  // Saves that pile up behind a slow write collapse into the newest state:
  // the rows end the same, with one write instead of one per change.
  std::shared_ptr<Message> &esperando = *s.gravacaoEsperando;
  if (esperando && esperando->id == m.id) {
    *esperando = snapshotDaMensagem(m);
    return;
  }
  auto copia = std::make_shared<Message>(snapshotDaMensagem(m));
  esperando = copia;
  Guarda eu(this);
  s.filaDePersistencia.encadear([eu, copia, vaga = s.gravacaoEsperando]() -> QCoro::Task<void> {
    // A burst of changes (a round's tool results) lands in one write: the
    // copy keeps taking the newest state until the loop has gone round once.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    if (*vaga == copia) vaga->reset();
    // Emptied by a save-now that covers it.
    if (!eu || copia->id.isEmpty()) co_return;
    try {
      co_await eu->gravarMensagem(*copia);
    } catch (const std::exception &e) {
      console::escrever(QStringLiteral("stream-persistencia"), QStringLiteral("não foi possível gravar: ") + QString::fromUtf8(e.what()));
    }
  });
}

QCoro::Task<void> AppState::_persistirMensagemAgora(SessaoDeConversa &s, std::shared_ptr<Message> m) {
  // The write below covers the pending partial save and a queued save of
  // this message that has not started (writing that one first only made the
  // turn's end wait for one more write of the answer).
  s.persistenciaAgendada.reset();
  if (std::shared_ptr<Message> &esperando = *s.gravacaoEsperando; esperando && esperando->id == m->id) {
    *esperando = Message{};
    esperando.reset();
  }
  co_await s.filaDePersistencia.esperar();
  if (s.atualizarViva) s.atualizarViva();
  co_await gravarMensagem(*m);
}

QCoro::Task<void> AppState::drenarPersistenciaPendente() {
  for (auto &[id, s] : _sessoes) _cancelarTemporizadoresDaSessao(*s);
  const qint64 prazo = _tempos.agoraMs() + _tempos.prazoDaDrenagem.count();
  auto algumOcupado = [this] {
    for (auto &[id, s] : _sessoes)
      if (s->ocupadaOuGerando()) return true;
    return false;
  };
  while (algumOcupado() && _tempos.agoraMs() < prazo)
    co_await _pausa(_tempos.intervaloDoEncerramento);
  QList<CadeiaDeTarefas> cadeias;
  for (auto &[id, s] : _sessoes) cadeias << s->filaDePersistencia;
  for (const CadeiaDeTarefas &c : cadeias) co_await c.esperar();
}
