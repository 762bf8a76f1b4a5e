// Deleting conversations and emptying folders, and the guarded writes that
// keep a deleted conversation deleted.
#include "core/conversa/app_state.h"

#include "data/base/console.h"
#include "data/base/guarda.h"

QCoro::Task<void> AppState::gravarConversa(Conversation c) {
  if (apagada(c.id)) co_return;
  co_await db.upsertConversation(std::move(c));
}

QCoro::Task<void> AppState::gravarMensagem(Message m) {
  if (apagada(m.conversationId)) co_return;
  co_await db.upsertMessage(std::move(m));
}

QCoro::Task<bool> AppState::deleteConversation(QString id) {
  Guarda eu(this, false);
  if (id.isEmpty()) co_return false;
  GUARDADO(eu, const bool existe = co_await db.conversationExists(id));
  if (!existe && !sessao(id)) co_return false;
  // From here on no write of the state or its engine reaches the rows,
  // whatever the running turn is still doing.
  _apagadas.insert(id);
  vizinhos.motor.esquecerFila(id);
  _resumos.remove(id);
  _avisosDoMotor.remove(id);
  _modoEscolhido.remove(id);
  if (current && current->id == id) {
    stopEm(id);
    current.reset();
    messages = {};
    GUARDADO(eu, co_await store.setActiveConversation(std::nullopt));
  } else if (conversaGerando(id)) {
    stopEm(id);
  }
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
      c = current;
    } else {
      GUARDADO(eu, c = co_await db.getConversation(lida.id));
    }
    if (!c || c->projeto != pasta || apagada(c->id)) continue;
    c->projeto.clear();
    c->updatedAt = nowMs();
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
