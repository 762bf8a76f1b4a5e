/*
 * Reconciles a device's memories with the account's copy in three passes over one snapshot of the
 * account's list. The first settles local rows that already carry a remote id, the second brings
 * in account entries no row is linked to, and the third sends up what is still unlinked. The map
 * "atual" follows the local rows through the first two passes, so the second sees what the first
 * linked or removed. After an upload the service's answer is copied onto the row and then stored,
 * which keeps ids and revisions in step.
 */
#include "sync/memorias_da_conta.h"

#include "data/banco/db.h"
#include "llm/llm_exception.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QUuid>

RelogioDaMescla relogioDaMesclaDoSistema() {
  return {[] { return QDateTime::currentMSecsSinceEpoch(); },
          [] { return QUuid::createUuid().toString(QUuid::WithoutBraces); }};
}

namespace {

// Holds text or switches the account has not received yet; such a row is uploaded by the merge,
// not overwritten.
bool pendente(const Memoria &m) { return m.syncState == u"local" || m.syncState == u"dirty"; }
bool ligada(const Memoria &m) { return m.remoteId && !m.remoteId->isEmpty(); }
// Times are left out: a row whose account copy differs only in createdAt or updatedAt is rewritten
// but not counted as a change.
bool mudouNaConta(const Memoria &m, const QbMemory &r) {
  return m.texto != r.texto || m.ativa != r.ativa || m.automatica != r.automatica || m.origem != r.origem ||
         m.remoteRevision != r.revisao;
}

} // namespace

void aplicarMemoriaRemota(Memoria &m, const QbMemory &r) {
  m.texto = r.texto;
  m.remoteId = r.id;
  m.origem = r.origem;
  m.ativa = r.ativa;
  m.automatica = r.automatica;
  m.remoteRevision = r.revisao;
  m.syncState = QStringLiteral("synced");
  // Zero stands for a time the account did not give, so the local one is kept.
  if (r.createdAt != 0) m.createdAt = r.createdAt;
  if (r.updatedAt != 0) m.updatedAt = r.updatedAt;
}

// Writes nothing locally: the caller must apply the returned copy and store it, or the row keeps
// its old id and revision.
QCoro::Task<QbMemory> enviarMemoria(QbSync &qb, Memoria m) {
  if (!ligada(m)) {
    auto criacao = qb.criarMemoria(m.ativa, m.automatica, m.origem, m.texto);
    QbMemory r = co_await criacao;
    co_return r;
  }
  try {
    auto envio = qb.atualizarMemoria(m.ativa, m.automatica, *m.remoteId, m.origem, m.remoteRevision, m.texto);
    QbMemory r = co_await envio;
    co_return r;
  } catch (const LlmException &e) {
    // Only a revision conflict goes on to the retry, which sits after the handler because co_await
    // is not allowed inside a catch block.
    if (e.status != 409) throw;
  }
  // The other device's write moved the revision: this device's copy wins
  // once, against the revision the account holds now.
  auto leitura = qb.memorias();
  const QList<QbMemory> todas = co_await leitura;
  std::optional<qint64> revisao;
  for (const QbMemory &x : todas)
    if (x.id == *m.remoteId) revisao = x.revisao;
  // The memory is no longer in the account's list, so there is no revision to retry against and
  // the conflict goes to the caller.
  if (!revisao) throw LlmException(QbSync::kConflito, 409);
  auto repeticao = qb.atualizarMemoria(m.ativa, m.automatica, *m.remoteId, m.origem, *revisao, m.texto);
  QbMemory r = co_await repeticao;
  co_return r;
}

QCoro::Task<int> mesclarMemorias(Db &db, QbSync &qb, QString conta, RelogioDaMescla relogio) {
  int contagem = 0;
  try {
    auto leituraRemota = qb.memorias();
    const QList<QbMemory> remotas = co_await leituraRemota;
    QHash<QString, qsizetype> remotaPorId;
    for (qsizetype i = 0; i < remotas.size(); ++i) remotaPorId.insert(remotas[i].id, i);

    auto leituraLocal = db.listMemorias(conta);
    const QList<Memoria> locais = co_await leituraLocal;
    // The index keeps, for each key, the least recently updated memory: the
    // list is newest first and a later one overwrites.
    QHash<QString, Memoria> atual;
    QHash<QString, QString> porChave;
    for (const Memoria &m : locais) {
      atual.insert(m.id, m);
      porChave.insert(Memoria::chave(m.texto), m.id);
    }

    for (const Memoria &lida : locais) {
      if (!ligada(lida)) continue;
      Memoria m = lida;
      const auto onde = remotaPorId.constFind(*m.remoteId);
      if (onde == remotaPorId.cend()) {
        // Unchanged here and gone from the account means it was deleted elsewhere, so the local
        // row goes too.
        if (!pendente(m)) {
          auto apagar = db.deleteMemoria(m.id);
          co_await apagar;
          atual.remove(m.id);
        } else {
          // Changed here after another device deleted it: it is created anew.
          m.remoteId.reset();
          // With the remote id cleared, enviarMemoria takes its creation branch instead of
          // updating an id the account no longer has.
          m.remoteRevision = 0;
          auto envio = enviarMemoria(qb, m);
          const QbMemory r = co_await envio;
          aplicarMemoriaRemota(m, r);
          auto gravar = db.upsertMemoria(m);
          co_await gravar;
          atual.insert(m.id, m);
        }
        ++contagem;
        continue;
      }
      // A change that crossed either way is counted, so the page does not
      // call a merge that moved an edited text "already up to date".
      if (!pendente(m)) {
        const QbMemory &r = remotas[*onde];
        // Must be compared before the next line copies the account's values over the row, after
        // which no difference would be left.
        if (mudouNaConta(m, r)) ++contagem;
        aplicarMemoriaRemota(m, r);
      } else {
        auto envio = enviarMemoria(qb, m);
        const QbMemory r = co_await envio;
        aplicarMemoriaRemota(m, r);
        ++contagem;
      }
      auto gravar = db.upsertMemoria(m);
      co_await gravar;
      atual.insert(m.id, m);
    }

    // The remote ids the database holds after the first pass.
    QSet<QString> idsLigados;
    for (const Memoria &m : std::as_const(atual))
      if (ligada(m)) idsLigados.insert(*m.remoteId);

    for (const QbMemory &r : remotas) {
      if (idsLigados.contains(r.id)) continue;
      const QString chave = Memoria::chave(r.texto);
      const auto achado = porChave.constFind(chave);
      // The key may lead to a row the first pass deleted; it is then missing from "atual" and
      // counts as no match.
      const auto local = achado == porChave.cend() ? atual.cend() : atual.constFind(*achado);
      // A linked row is not taken over. If the account holds two entries with the same text, the
      // first adopts the unlinked local row and the second gets a row of its own.
      if (local == atual.cend() || ligada(*local)) {
        const qint64 agora = relogio.agoraMs();
        Memoria nova;
        nova.id = relogio.novoId();
        nova.texto = r.texto;
        nova.remoteId = r.id;
        nova.origem = r.origem;
        nova.ativa = r.ativa;
        nova.automatica = r.automatica;
        nova.remoteRevision = r.revisao;
        nova.syncState = QStringLiteral("synced");
        nova.conta = conta;
        nova.createdAt = r.createdAt != 0 ? r.createdAt : agora;
        nova.updatedAt = r.updatedAt != 0 ? r.updatedAt : agora;
        auto gravar = db.upsertMemoria(nova);
        co_await gravar;
        atual.insert(nova.id, nova);
      } else {
        // The same fact typed on two devices before either was linked: this
        // device's text and switches win.
        Memoria m = *local;
        // Id and revision are set before sending, so enviarMemoria updates the existing entry
        // rather than creating a second one.
        m.remoteId = r.id;
        m.remoteRevision = r.revisao;
        m.syncState = QStringLiteral("dirty");
        auto envio = enviarMemoria(qb, m);
        const QbMemory enviada = co_await envio;
        aplicarMemoriaRemota(m, enviada);
        auto gravar = db.upsertMemoria(m);
        co_await gravar;
        atual.insert(m.id, m);
      }
      idsLigados.insert(r.id);
      ++contagem;
    }

    auto releitura = db.listMemorias(conta);
    const QList<Memoria> agora = co_await releitura;
    // Rows stored by the earlier passes come back linked and are skipped; those left have no
    // counterpart in the account and are created there.
    for (Memoria m : agora) {
      if (ligada(m)) continue;
      auto envio = enviarMemoria(qb, m);
      const QbMemory r = co_await envio;
      aplicarMemoriaRemota(m, r);
      auto gravar = db.upsertMemoria(m);
      co_await gravar;
      ++contagem;
    }
  } catch (const MesclaInterrompida &) {
    // This type is itself a std::exception, so it needs its own handler first, or the next one
    // would wrap it again with another count.
    throw;
  } catch (const std::exception &e) {
    throw MesclaInterrompida(e.what(), contagem);
  }
  co_return contagem;
}
