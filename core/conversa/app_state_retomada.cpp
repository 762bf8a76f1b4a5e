// The application state's part of durable resume: interrupted answers at
// start-up, resuming an answer's work from its journal, refusing, cancelling
// and braking. A resume never replays the old turn: the next turn of the
// conversation takes a copy of the interrupted record.
#include "core/conversa/app_state.h"

#include "core/conversa/retomada_duravel.h"
#include "core/conversa/traducao.h"
#include "data/base/console.h"
#include "data/base/guarda.h"

namespace {
// Moves an interrupted answer's work into a new turn, and puts it back if that turn does not
// start. retomarTarefa checks the mission, the conversation and the resume point, marks the source
// message as "transferida", saves it, and leaves a pending record for the conversation before
// starting the turn. Refusals are kept per conversation for recusaDaRetomada to read. Messages are
// edited as copies, and _colocarNoLugar shows a saved change in the open conversation.
const char *const kOutraRodada = "A tarefa longa já seguiu por outra rodada.";
const char *const kTerminando = "A conversa ainda está terminando a resposta anterior.";

bool etapaViva(const QString &etapa) {
  static const QStringList vivas{QStringLiteral("analisando"), QStringLiteral("planejando"),
                                 QStringLiteral("executando"), QStringLiteral("verificando"),
                                 QStringLiteral("revisando"),  QStringLiteral("recuperando")};
  return vivas.contains(etapa);
}

// Returns a copy: editing it changes neither the list nor the database until it is saved and put
// in place.
std::optional<Message> porId(const QList<Message> &lista, const QString &id) {
  for (const Message &m : lista)
    if (m.id == id) return m;
  return std::nullopt;
}
} // namespace

QCoro::Task<int> AppState::recuperarExecucoesInterrompidas() {
  const QList<Message> vivas = co_await db.listMessagesEmAndamento();
  const qint64 agora = nowMs();
  for (Message m : vivas) {
    prepararInterrupcao(m, agora);
    co_await db.upsertMessage(m);
  }
  if (!vivas.isEmpty())
    console::escrever(QStringLiteral("boot"), QStringLiteral("%1 resposta(s) interrompida(s) por um fechamento "
                                                             "inesperado")
                                                  .arg(vivas.size()));
  co_return int(vivas.size());
}

QCoro::Task<QList<Message>> AppState::_mensagensDe(QString conversaId) {
  if (current && current->id == conversaId) co_return messages;
  QList<Message> lista = co_await db.listMessages(conversaId);
  co_return lista;
}

// Does nothing when the message's conversation is not the open one, or when its id is not in the
// list: it replaces and does not add.
void AppState::_colocarNoLugar(const Message &m) {
  if (!current || current->id != m.conversationId) return;
  QList<Message> nova = messages;
  for (Message &x : nova)
    if (x.id == m.id) x = m;
  messages = nova;
}

// The result is always false, so a caller can store the reason and end with one co_return. The
// reason replaces any earlier one for this conversation.
bool AppState::_recusarRetomada(const QString &conversaId, const QString &motivo, bool transitoria) {
  recusasDeRetomada[conversaId] = RecusaDeRetomada{traduzir(motivo), transitoria};
  return false;
}

std::optional<RecusaDeRetomada> AppState::recusaDaRetomada(const QString &conversaId) const {
  const auto it = recusasDeRetomada.find(conversaId);
  if (it == recusasDeRetomada.end()) return std::nullopt;
  return it->second;
}

void AppState::_frearRetomadaRepetida(ExecucaoDaTarefa &e) {
  frearRetomadaRepetida(e, nowMs(), traduzir(textoDoFreioDeRetomada()));
}

// Returns true once the new turn holds the session, or after that turn ends when aguardarConclusao
// is set; a refusal returns false with its reason stored. Checks are repeated along the way
// because another turn or a newer mission round can slip in while the coroutine is suspended.
QCoro::Task<bool> AppState::retomarTarefa(QString conversaId, QString mensagemId, OpcoesDeRetomada o) {
  Guarda eu(this, false);
  // The mission may have moved on during any wait: asked again after each.
  auto ok = [this, conversaId, mensagemId, o] {
    if (vizinhos.tarefas.missaoConcluida(conversaId)) return false;
    if (o.cicloEsperado && o.missaoEsperadaId)
      return vizinhos.tarefas.missaoAindaEAMesma(conversaId, mensagemId, *o.cicloEsperado, *o.missaoEsperadaId);
    return true;
  };
  const QString outraRodada = QString::fromUtf8(kOutraRodada);
  const QString terminando = QString::fromUtf8(kTerminando);
  // A reason left by an earlier attempt would otherwise still be read after this one succeeds.
  recusasDeRetomada.erase(conversaId);
  if (!ok()) co_return _recusarRetomada(conversaId, outraRodada, true);
  if (_sessaoOcupada(conversaId)) co_return _recusarRetomada(conversaId, terminando, true);

  std::optional<Conversation> c;
  if (current && current->id == conversaId) c = current;
  else {
    GUARDADO(eu, c = co_await db.getConversation(conversaId));
  }
  if (!ok()) co_return _recusarRetomada(conversaId, outraRodada, true);
  if (!c) co_return _recusarRetomada(conversaId, QStringLiteral("A conversa desta tarefa não está mais neste aparelho."));
  if (!modoCodigoDe(c))
    co_return _recusarRetomada(conversaId, QStringLiteral("A conversa desta tarefa não está mais no modo Code."));
  if (vizinhos.tarefas.temMissaoLonga(conversaId) && !vizinhos.tarefas.vinculoDaMissaoContinuaIgual(*c)) {
    const QString mudou = QStringLiteral("O projeto ou executor desta missão mudou. Reconecte o destino original "
                                         "antes de retomar.");
    GUARDADO(eu, co_await vizinhos.tarefas.pausarMissao(conversaId, traduzir(mudou)));
    co_return _recusarRetomada(conversaId, mudou);
  }

  GUARDADO(eu, const QList<Message> lista = co_await _mensagensDe(conversaId));
  if (!ok()) co_return _recusarRetomada(conversaId, outraRodada, true);
  std::optional<Message> m = porId(lista, mensagemId);
  if (!m || !m->execucao)
    co_return _recusarRetomada(conversaId,
                               QStringLiteral("O ponto de retomada desta tarefa não foi encontrado na conversa."));
  ExecucaoDaTarefa &e = *m->execucao;
  if (!e.retomadaDisponivel) {
    // The work has already gone to a later turn, so this is told apart from a resume point that
    // was used up or cancelled.
    if (e.etapa == u"transferida") co_return _recusarRetomada(conversaId, outraRodada, true);
    co_return _recusarRetomada(conversaId, QStringLiteral("Este ponto de retomada já foi usado ou cancelado."));
  }
  // The brake works on the message through the reference e and may withdraw the resume point. That
  // is why the same flag is tested again below, and the changed message is saved before refusing.
  _frearRetomadaRepetida(e);
  if (!e.retomadaDisponivel) {
    GUARDADO(eu, co_await gravarMensagem(*m));
    _colocarNoLugar(*m);
    notifyListeners();
    co_return _recusarRetomada(conversaId, textoDoFreioDeRetomada());
  }

  const std::optional<ProviderProfile> perfil = provedorDaConversa(c);
  if (!perfil) co_return _recusarRetomada(conversaId, QStringLiteral("Nenhum motor configurado para continuar esta tarefa."));
  // A blank conversation model falls back to the profile's: "  " with a profile model of "m1"
  // gives "m1". Only when both are blank is the resume refused.
  const QString modelo = (c->model.trimmed().isEmpty() ? perfil->model : c->model).trimmed();
  if (modelo.isEmpty())
    co_return _recusarRetomada(conversaId, QStringLiteral("O motor desta conversa não tem um modelo escolhido."));
  if (!ok()) co_return _recusarRetomada(conversaId, outraRodada, true);
  if (_sessaoOcupada(conversaId)) co_return _recusarRetomada(conversaId, terminando, true);

  // The source hands its work over to the continuation; the undo puts it
  // back exactly as it was.
  const ExecucaoDaTarefa antes = e;
  const std::optional<QString> erroAntes = m->error;
  const qint64 atualizadaAntes = m->updatedAt;
  const qint64 agora = nowMs();
  // The continuation's copy is taken before e is marked "transferida"; taken later, it would be
  // built from the handed-over state.
  RetomadaPendente pendente{copiarParaRetomada(e, agora, mensagemId), mensagemId};
  e.etapa = QStringLiteral("transferida");
  e.retomadaDisponivel = false;
  e.pendencias = QStringList{traduzir("A execução continua no turno seguinte.")};
  e.atualizadaEm = agora;
  m->error.reset();
  m->updatedAt = agora;
  // Saved before the turn starts, so the stored source already counts as used while the
  // continuation runs.
  GUARDADO(eu, co_await gravarMensagem(*m));

  // Holds m as it stands after the changes above and restores the stage, error and time from
  // before them. The pending record is erased only if it belongs to this message. The refusal is
  // stored as transitory, since the resume point is open again.
  auto desfazer = [this, conversaId, mensagemId, m, antes, erroAntes, atualizadaAntes,
                   eu](QString motivo) -> QCoro::Task<bool> {
    const auto it = retomadasPendentes.find(conversaId);
    if (it != retomadasPendentes.end() && it->second.mensagemId == mensagemId) retomadasPendentes.erase(it);
    Message volta = *m;
    volta.execucao = antes;
    volta.execucao->retomadaDisponivel = true;
    volta.error = erroAntes;
    volta.updatedAt = atualizadaAntes;
    co_await gravarMensagem(volta);
    if (!eu) co_return false;
    _colocarNoLugar(volta);
    notifyListeners();
    co_return _recusarRetomada(conversaId, motivo, true);
  };
  if (!ok()) {
    GUARDADO(eu, const bool r = co_await desfazer(outraRodada));
    co_return r;
  }
  if (!_sessaoOcupada(conversaId)) {
    // Must be in place before gerarTurno, because the next turn takes its copy of the interrupted
    // record from here.
    retomadasPendentes[conversaId] = std::move(pendente);
    vizinhos.motor.soltarFila(conversaId);
    _colocarNoLugar(*m);
    Conversation conversa = current && current->id == conversaId ? *current : *c;
    QCoro::Task<void> turno = vizinhos.motor.gerarTurno(conversa, std::nullopt);
    // The turn starts running at the call, before it is awaited, so a busy session here means it
    // took hold. A free one means it did not, and the hand-over is undone below.
    if (_sessaoOcupada(conversaId)) {
      if (o.aguardarConclusao) {
        co_await std::move(turno);
      } else {
        // The task is passed as a parameter, so the new coroutine's frame owns it after this
        // method returns. Nobody awaits that coroutine, hence the catch that logs a failure.
        [](QCoro::Task<void> turno) -> QCoro::Task<void> {
          try {
            co_await std::move(turno);
          } catch (const std::exception &x) {
            console::escrever(QStringLiteral("missao"),
                              QStringLiteral("retomada em segundo plano falhou: ") + QString::fromUtf8(x.what()));
          }
        }(std::move(turno));
      }
      co_return true;
    }
    GUARDADO(eu, co_await std::move(turno));
  }
  GUARDADO(eu, const bool r = co_await desfazer(terminando));
  co_return r;
}

QCoro::Task<void> AppState::_encerrarEtapaViva(QString conversaId, QString mensagemId) {
  Guarda eu(this);
  GUARDADO(eu, const QList<Message> lista = co_await _mensagensDe(conversaId));
  std::optional<Message> m = porId(lista, mensagemId);
  // A busy session means the answer is still being worked on, so its stage is left alone; a stage
  // outside etapaViva needs no closing.
  if (!m || !m->execucao || !etapaViva(m->execucao->etapa) || _sessaoOcupada(conversaId)) co_return;
  m->execucao->etapa = QStringLiteral("interrompida");
  m->execucao->atualizadaEm = nowMs();
  GUARDADO(eu, co_await gravarMensagem(*m));
  _colocarNoLugar(*m);
  notifyListeners();
}

QCoro::Task<bool> AppState::cancelarRetomada(QString conversaId, QString mensagemId) {
  Guarda eu(this, false);
  GUARDADO(eu, const QList<Message> lista = co_await _mensagensDe(conversaId));
  std::optional<Message> m = porId(lista, mensagemId);
  // Only a resume point still open can be cancelled; a missing message, or a point already used or
  // cancelled, gives false and changes nothing.
  if (!m || !m->execucao || !m->execucao->retomadaDisponivel) co_return false;
  const QString texto = traduzir("Retomada cancelada pela pessoa.");
  const qint64 agora = nowMs();
  ExecucaoDaTarefa &e = *m->execucao;
  e.etapa = QStringLiteral("cancelada");
  e.retomadaDisponivel = false;
  e.pendencias = QStringList{texto};
  e.atualizadaEm = agora;
  m->status = QStringLiteral("cancelled");
  m->error = texto;
  m->updatedAt = agora;
  GUARDADO(eu, co_await gravarMensagem(*m));
  retomadasPendentes.erase(conversaId);
  _colocarNoLugar(*m);
  notifyListeners();
  co_return true;
}
