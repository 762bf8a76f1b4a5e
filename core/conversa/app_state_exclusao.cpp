// Deleting conversations and emptying folders, and the guarded writes that
// keep a deleted conversation deleted.
#include "core/conversa/app_state.h"

#include "core/conversa/traducao.h"
#include "data/base/console.h"
#include "data/base/guarda.h"
#include "llm/llm_exception.h"
#include "sync/regras_do_espaco.h"

// For a deleted id the write is dropped without telling the caller, so a late turn cannot bring
// the row back.
QCoro::Task<void> AppState::gravarConversa(Conversation c) {
  if (apagada(c.id)) co_return;
  co_await db.upsertConversation(std::move(c));
}

QCoro::Task<void> AppState::gravarMensagem(Message m) {
  // Tests the conversation's id, not the message's own.
  if (apagada(m.conversationId)) co_return;
  co_await db.upsertMessage(std::move(m));
}

// The order matters: account, tombstone, write block, stopping the turn, then the session, the
// terminal and the rows. Returns false when there was nothing to delete or the account refused.
QCoro::Task<bool> AppState::deleteConversation(QString id, bool noServidor, QString remoteTombstone) {
  Guarda eu(this, false);
  if (id.isEmpty()) co_return false;
  GUARDADO(eu, const std::optional<Conversation> guardada = co_await db.getConversation(id));
  const bool existe = guardada.has_value();
  // A session with no stored row still goes through the cleanup; the account and tombstone steps
  // are then skipped.
  if (!existe && !sessao(id)) co_return false;
  if (noServidor && guardada) {
    GUARDADO(eu, const std::optional<QString> recusa = co_await _apagarNaConta(*guardada));
    // A refusal returns before anything local is touched, so the conversation stays whole and can
    // be deleted later.
    if (recusa) {
      erroSync = recusa;
      notifyListeners();
      co_return false;
    }
  }
  // Written before the rows go, so a deletion cut short midway is already known to the pulls,
  // which skip ids with a tombstone.
  if (guardada && guardada->sincroniza) {
    GUARDADO(eu, co_await _marcarConversaApagada(*guardada, remoteTombstone));
  }
  // From here on no write of the state or its engine reaches the rows,
  // whatever the running turn is still doing.
  _apagadas.insert(id);
  vizinhos.motor.esquecerFila(id);
  _resumos.remove(id);
  _avisosDoMotor.remove(id);
  _modoEscolhido.remove(id);
  if (current && current->id == id) {
    // Stopped while the conversation is still the current one, before its messages are emptied.
    stopEm(id);
    current.reset();
    messages = {};
    GUARDADO(eu, co_await store.setActiveConversation(std::nullopt));
  } else if (conversaGerando(id)) {
    stopEm(id);
  }
  // Lets the screens drop it before the slower cleanup; the second notice follows the refreshed
  // list.
  notifyListeners();
  GUARDADO(eu, co_await _esquecerSessao(id));
  GUARDADO(eu, co_await vizinhos.terminais.descartarTerminal(id));
  vizinhos.terminais.descartarNavegador(id);
  GUARDADO(eu, co_await db.deleteConversation(id));
  console::escrever(QStringLiteral("conversa"), QStringLiteral("apagada ") + id);
  GUARDADO(eu, co_await vizinhos.conta.refreshConversations());
  notifyListeners();
  co_return true;
}

// Clears the folder of each conversation in it, deleting none, and returns how many were changed;
// a blank name gives 0.
QCoro::Task<int> AppState::tirarConversasDaPasta(QString pasta) {
  Guarda eu(this, 0);
  pasta = pasta.trimmed();
  if (pasta.isEmpty()) co_return 0;
  FiltroDeConversas f;
  f.projetos = QStringList{pasta};
  GUARDADO(eu, const QList<Conversation> dentro = co_await db.listConversations(f));
  int tiradas = 0;
  for (const Conversation &lida : dentro) {
    if (apagada(lida.id)) continue;
    // The list read above may be older than the rows by now (a turn or a
    // title wrote meanwhile): each one is read again just before its write.
    std::optional<Conversation> c;
    const bool aberta = current && current->id == lida.id;
    if (aberta) {
      // The open conversation is taken from memory rather than from its row.
      c = current;
    } else {
      GUARDADO(eu, c = co_await db.getConversation(lida.id));
    }
    // Tested again after the await: meanwhile it may have been deleted or moved to another folder.
    if (!c || c->projeto != pasta || apagada(c->id)) continue;
    c->projeto.clear();
    c->updatedAt = nowMs();
    // Asked anew, as it may have been opened during the read. The copy in memory must change too,
    // or its next save would write the old folder back.
    if (current && current->id == c->id) {
      current->projeto.clear();
      current->updatedAt = c->updatedAt;
    }
    GUARDADO(eu, co_await gravarConversa(*c));
    ++tiradas;
  }
  GUARDADO(eu, co_await vizinhos.conta.refreshConversations());
  notifyListeners();
  co_return tiradas;
}

// The account deletes it first; the sentence to show when it did not
// confirm. A 404 or 410 means the account no longer holds it: that is the
// deletion done, or the person could never delete it everywhere.
QCoro::Task<std::optional<QString>> AppState::_apagarNaConta(Conversation c) {
  Guarda eu(this, std::optional<QString>());
  const auto perfil = syncProvider();
  // A returned text means refusal and stops the local deletion; nullopt lets it proceed.
  if (!perfil) co_return traduzir("Não apaguei: conecte a conta para confirmar a exclusão em todos os aparelhos.");
  const QString prefixo = traduzir("Não apaguei: a conta não confirmou a exclusão. ");
  int status = 0;
  QString falha;
  try {
    GUARDADO(eu, const QString chave = co_await keyOf(perfil->id));
    QbSync cliente(perfil->baseUrl, chave, std::chrono::seconds(20));
    const QString proprio = c.remoteId.value_or(QString()).trimmed();
    std::optional<QString> remoto;
    if (!proprio.isEmpty()) {
      remoto = proprio;
    } else {
      // With no remote id in the row, the account is asked whether it holds a link to the local
      // id.
      GUARDADO(eu, const std::optional<QString> achado = co_await cliente.vinculoConfirmado(c.id));
      remoto = achado;
    }
    // No link means there is nothing to delete there.
    if (!remoto || remoto->isEmpty()) co_return std::nullopt;
    std::optional<qint64> revisao;
    // The local revision belongs to the row's own remote id; an id found by lookup is sent without
    // one.
    if (*remoto == proprio && c.revision >= 1) revisao = c.revision;
    bool conflito = false;
    try {
      GUARDADO(eu, co_await cliente.delete_(*remoto, revisao));
    } catch (const LlmException &e) {
      // A conflict gets one retry with the account's current revision: sent 4, got 409, read 6,
      // delete with 6. The flag carries it out of the handler, where co_await is not allowed. A
      // second 409 reaches the outer handler.
      if (e.status != 409) throw;
      conflito = true;
    }
    if (conflito) {
      GUARDADO(eu, const QbConversation atual = co_await cliente.get(*remoto));
      GUARDADO(eu, co_await cliente.delete_(*remoto, atual.revision >= 1 ? std::optional<qint64>(atual.revision) : std::nullopt));
    }
  } catch (const LlmException &e) {
    status = e.status.value_or(0);
    falha = e.mensagem;
    // Without a status the prefix is added here and the text returned as it is; with one it is
    // added at the return, so it appears once.
    if (status == 0) falha = prefixo + e.mensagem;
  } catch (const std::exception &e) {
    falha = prefixo + QString::fromUtf8(e.what());
  }
  if (falha.isEmpty() || status == 404 || status == 410) co_return std::nullopt;
  if (status == 409) co_return traduzir("Essa conversa mudou em outro aparelho. Sincronize e tente de novo.");
  if (status != 0) co_return prefixo + falha;
  co_return falha;
}

QCoro::Task<void> AppState::_marcarConversaApagada(Conversation c, QString remoteTombstone) {
  // The id given by the caller wins: a row matched by its local id may hold no remote id yet.
  const QString remoto = !remoteTombstone.isEmpty() ? remoteTombstone : c.remoteId.value_or(QString());
  co_await _guardarLapides(c.id, remoto);
}

QCoro::Task<void> AppState::_guardarLapides(QString localId, QString remoteId, qint64 deletedAt) {
  co_await store.setConversasApagadas(
      espaco::guardarLapides(store.conversasApagadas(), localId, remoteId, deletedAt, _agoraSeg()));
}

bool AppState::_conversaRemotaFoiApagada(const QbConversation &c) {
  // Both ids are passed, so a tombstone can match on the account's id or on the local one.
  return espaco::conversaRemotaFoiApagada(store.conversasApagadas(), c.id, c.clientId);
}

bool AppState::_idRemotoFoiApagado(const QString &remoteId) {
  return espaco::idRemotoFoiApagado(store.conversasApagadas(), remoteId);
}

QCoro::Task<bool> AppState::aplicarExclusaoRemota(QbDeletedConversation apagada) {
  Guarda eu(this, false);
  if (apagada.id.isEmpty()) co_return false;
  GUARDADO(eu, std::optional<Conversation> local = co_await db.byRemoteId(apagada.id));
  // Falls back to the local id for a conversation whose row was not linked to the account's id.
  if (!local && !apagada.clientId.isEmpty()) {
    GUARDADO(eu, local = co_await db.getConversation(apagada.clientId));
  }
  if (!local) {
    // The tombstone is kept even with no row here, so a later pull of this id is skipped.
    GUARDADO(eu, co_await _guardarLapides(apagada.clientId, apagada.id, apagada.deletedAt));
    co_return false;
  }
  // A conversation that does not sync is kept, whatever the account deleted.
  if (!local->sincroniza) co_return false;
  // Passes false because the account has already deleted it; asking again would be pointless.
  GUARDADO(eu, const bool feito = co_await deleteConversation(local->id, false, apagada.id));
  co_return feito;
}
