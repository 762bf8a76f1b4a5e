/*
 * Counts the stored memories, deletes them and syncs them with the signed-in account. A deletion
 * goes to the account first and to the local row second, so a memory the account still holds is
 * not lost from view here. Deleting and syncing both end in contarMemorias, which renews the total
 * and notifies the listeners. Bulk deletion and sync leave their failure text in avisoDaMemoria.
 */
#include "core/conversa/app_state.h"

#include "data/base/console.h"
#include "data/base/guarda.h"
#include "sync/memorias_da_conta.h"

QCoro::Task<void> AppState::contarMemorias() {
  Guarda eu(this);
  GUARDADO(eu, const int total = co_await db.countMemorias(contaDasConversas()));
  memorias = total;
  notifyListeners();
}

QCoro::Task<void> AppState::esquecerMemoria(Memoria m) {
  Guarda eu(this);
  // Signed out nothing goes to the account.
  if (m.remoteId && !m.remoteId->isEmpty() && syncProvider()) {
    GUARDADO(eu, co_await vizinhos.conta.apagarMemoriaNaConta(*m.remoteId));
  }
  // Reached only if the account call did not throw, so a failed one leaves the row and its
  // remoteId for another attempt.
  GUARDADO(eu, co_await db.deleteMemoria(m.id));
  GUARDADO(eu, co_await contarMemorias());
}

QCoro::Task<void> AppState::esquecerTudo() {
  Guarda eu(this);
  GUARDADO(eu, const QList<Memoria> todas = co_await db.listMemorias(contaDasConversas()));
  const bool naConta = syncProvider().has_value();
  bool falhou = false;
  for (Memoria m : todas) {
    if (naConta && m.remoteId && !m.remoteId->isEmpty()) {
      bool ok = true;
      try {
        GUARDADO(eu, co_await vizinhos.conta.apagarMemoriaNaConta(*m.remoteId));
      } catch (const std::exception &e) {
        // A catch handler cannot contain co_await, so the failure is only noted here and the row
        // is saved after the handler.
        ok = false;
        console::escrever(QStringLiteral("memoria"), QStringLiteral("não apaguei da conta: ") + QString::fromUtf8(e.what()));
      }
      if (!ok) {
        falhou = true;
        // The memory is kept and marked, and the loop goes on: of 5 with 1 failing, 4 are deleted
        // and 1 stays.
        m.syncState = QStringLiteral("error");
        GUARDADO(eu, co_await db.upsertMemoria(m));
        continue;
      }
    }
    GUARDADO(eu, co_await db.deleteMemoria(m.id));
  }
  if (falhou) avisoDaMemoria = QStringLiteral("Algumas lembranças não puderam ser apagadas da conta.");
  GUARDADO(eu, co_await contarMemorias());
}

QCoro::Task<int> AppState::sincronizarMemorias() {
  Guarda eu(this, 0);
  if (!syncProvider()) co_return 0;
  avisoDaMemoria.clear();
  int mudancas = 0;
  try {
    GUARDADO(eu, const int n = co_await vizinhos.conta.sincronizarMemorias());
    mudancas = n;
  } catch (const std::exception &e) {
    // MesclaInterrompida carries the number of changes made before the break, so a partial sync is
    // still reported. Other failures give 0.
    const auto *parcial = dynamic_cast<const MesclaInterrompida *>(&e);
    if (parcial) mudancas = parcial->mudancas;
    const QString erro = QString::fromUtf8(e.what());
    avisoDaMemoria = erroParaTela(erro);
    console::escrever(QStringLiteral("memoria"), QStringLiteral("sincronização de memória falhou: ") + erro);
  }
  GUARDADO(eu, co_await contarMemorias());
  co_return mudancas;
}
