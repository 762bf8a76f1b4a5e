// Memory operations of Db, and the hand-over of owner-less rows.
#include "data/banco/db.h"

#include <QCoroFuture>
#include <SQLiteCpp/Transaction.h>

namespace {
// Reads the column aliased n from the first row. No row, no such column or a value that is not an
// integer all give 0.
int contagem(const std::vector<Linha> &l) {
  if (l.empty()) return 0;
  const ValorDaColuna *v = l.front().valor(u"n");
  const auto *n = v ? std::get_if<qint64>(v) : nullptr;
  return n ? int(*n) : 0;
}

// A reply from which no integer can be read counts as 0.
int numeroDaResposta(const Json &r) { return json::comoInt(r).value_or(0); }
} // namespace

// Counts inactive memories too. Like the other reads here, it does not test leitora() and queries
// its own connection in either mode.
QCoro::Task<int> Db::countMemorias(QString conta) {
  auto aberto = db();
  co_await aberto;
  auto f = naConexao([this, conta](SQLite::Database &) {
    return contagem(consultar("SELECT COUNT(*) AS n FROM memories WHERE conta = ?", {conta}));
  });
  co_return co_await f;
}

QCoro::Task<QList<Memoria>> Db::listMemorias(QString conta, bool somenteAtivas) {
  auto aberto = db();
  co_await aberto;
  auto f = naConexao([this, conta, somenteAtivas](SQLite::Database &) {
    QList<Memoria> r;
    for (const Linha &l :
         consultar(somenteAtivas ? "SELECT * FROM memories WHERE conta = ? AND ativa = 1 "
                                   "ORDER BY updated_at DESC"
                                 : "SELECT * FROM memories WHERE conta = ? ORDER BY updated_at DESC",
                   {conta}))
      r << Memoria::fromRow(l);
    return r;
  });
  co_return co_await f;
}

// The table does not make remote_id unique, so LIMIT 1 picks one row if an account holds
// duplicates; which one is not defined.
QCoro::Task<std::optional<Memoria>> Db::memoriaPorRemoto(QString remoteId, QString conta) {
  auto aberto = db();
  co_await aberto;
  auto f = naConexao([this, remoteId, conta](SQLite::Database &) -> std::optional<Memoria> {
    const auto l =
        consultar("SELECT * FROM memories WHERE remote_id = ? AND conta = ? LIMIT 1", {remoteId, conta});
    if (l.empty()) return std::nullopt;
    return Memoria::fromRow(l.front());
  });
  co_return co_await f;
}

QCoro::Task<void> Db::upsertMemoria(Memoria m) {
  auto aberto = db();
  co_await aberto;
  // A read-only instance sends the whole row through encaminhar and writes nothing itself; the
  // other writes below branch the same way.
  if (leitora()) {
    auto envio = encaminhar("upsert_memoria", Json{{"row", m.toRow().paraJson()}});
    co_await envio;
    co_return;
  }
  // true selects INSERT OR REPLACE: a row with the same id is deleted and written anew, so a
  // column missing from toRow() would fall back to its default instead of keeping its value.
  auto f = naConexao([this, linha = m.toRow()](SQLite::Database &) {
    inserir("memories", linha, true);
  });
  co_await f;
}

QCoro::Task<void> Db::deleteMemoria(QString id) {
  auto aberto = db();
  co_await aberto;
  if (leitora()) {
    auto envio = encaminhar("delete_memoria", Json{{"id", json::u8(id)}});
    co_await envio;
    co_return;
  }
  // An unknown id deletes nothing and raises no error.
  auto f = naConexao([this, id](SQLite::Database &) {
    executar("DELETE FROM memories WHERE id = ?", {id});
  });
  co_await f;
}

// Empties the table for all accounts, rows without an owner included.
QCoro::Task<void> Db::limparMemorias() {
  auto aberto = db();
  co_await aberto;
  if (leitora()) {
    auto envio = encaminhar("limpar_memorias");
    co_await envio;
    co_return;
  }
  auto f = naConexao([this](SQLite::Database &) { executar("DELETE FROM memories"); });
  co_await f;
}

// Gives memories and conversations with an empty conta to this account, but returns the number of
// conversations alone: 3 memories and 2 conversations give 2.
QCoro::Task<int> Db::adotarSemDono(QString conta) {
  if (conta.isEmpty()) co_return 0;
  auto aberto = db();
  co_await aberto;
  if (leitora()) {
    auto envio = encaminhar("adotar_sem_dono", Json{{"conta", json::u8(conta)}});
    const Json r = co_await envio;
    co_return numeroDaResposta(r);
  }
  auto f = naConexao([this, conta](SQLite::Database &c) {
    // IMMEDIATE takes the write lock at the start, and both updates commit together; an exception
    // before commit rolls both back.
    SQLite::Transaction t(c, SQLite::TransactionBehavior::IMMEDIATE);
    executar("UPDATE memories SET conta = ? WHERE conta = ''", {conta});
    const int conversas = executar("UPDATE conversations SET conta = ? WHERE conta = ''", {conta});
    t.commit();
    return conversas;
  });
  co_return co_await f;
}

QCoro::Task<int> Db::transferirMemorias(QString de, QString para) {
  // Equal accounts must stop here: the UPDATE would otherwise cut the account's own memories from
  // their remote ids. Rows without an owner are left to adotarSemDono.
  if (de.isEmpty() || para.isEmpty() || de == para) co_return 0;
  auto aberto = db();
  co_await aberto;
  if (leitora()) {
    auto envio =
        encaminhar("transferir_memorias", Json{{"de", json::u8(de)}, {"para", json::u8(para)}});
    const Json r = co_await envio;
    co_return numeroDaResposta(r);
  }
  // Returns the number of memories moved, inactive ones included. The parameters follow the
  // placeholders, so the new account comes first.
  auto f = naConexao([this, de, para](SQLite::Database &) {
    // They become facts of the new account that the service does not have yet.
    return executar("UPDATE memories SET conta = ?, remote_id = NULL, remote_revision = 0, "
                    "sync_state = 'local' WHERE conta = ?",
                    {para, de});
  });
  co_return co_await f;
}
