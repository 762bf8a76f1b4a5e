/*
 * Connects the channel's actions to the real Db, and a floating window's writes to the channel. On
 * the main window's side, executorDoDb hands each action to executarAcaoIpc, which calls
 * EscritorDoBancoDb; that rebuilds typed objects from the JSON rows and forwards them to Db. On
 * the other side, escritorRemotoPara wraps a ClienteBancoIpc that sends the action away and
 * returns its result.
 */
#include "data/canal/db_ipc.h"

#include "data/base/erros.h"
#include "data/banco/linha.h"

#include <memory>

namespace {

// Each row passes through Linha before Message reads it, and the messages keep the order in which
// they were sent.
QList<Message> mensagensDe(const std::vector<Json> &linhas) {
  QList<Message> out;
  for (const Json &l : linhas) out << Message::fromRow(Linha::deJson(l));
  return out;
}

ItemDaBiblioteca entradaDe(const ItemDaBibliotecaIpc &i) {
  ItemDaBiblioteca e;
  e.mensagemId = i.mensagemId;
  e.indice = int(i.indice);
  e.indiceRemoto = int(i.indiceRemoto);
  // The entry's id is not sent but rebuilt from the message and the index: message "m1" with index
  // 2 gives "m1:2".
  e.id = i.mensagemId + QLatin1Char(':') + QString::number(i.indice);
  e.caminho = i.caminho;
  e.mime = i.mime;
  e.nome = i.nome;
  e.tamanho = i.tamanho;
  return e;
}

} // namespace

QCoro::Task<void> EscritorDoBancoDb::upsertMemoria(Json row) {
  return _db.upsertMemoria(Memoria::fromRow(Linha::deJson(row)));
}
QCoro::Task<void> EscritorDoBancoDb::deleteMemoria(QString id) { return _db.deleteMemoria(id); }
QCoro::Task<void> EscritorDoBancoDb::limparMemorias() { return _db.limparMemorias(); }
QCoro::Task<void> EscritorDoBancoDb::marcarCompactadas(QString c, qint64 ate) { return _db.marcarCompactadas(c, ate); }
QCoro::Task<void> EscritorDoBancoDb::marcarCompactadasPorId(QString c, QStringList ids) {
  return _db.marcarCompactadasPorId(c, ids);
}
// Awaiting here, rather than returning Db's task, converts its result to the qint64 that the
// interface promises.
QCoro::Task<qint64> EscritorDoBancoDb::adotarSemDono(QString conta) { co_return co_await _db.adotarSemDono(conta); }
QCoro::Task<qint64> EscritorDoBancoDb::transferirMemorias(QString de, QString para) {
  co_return co_await _db.transferirMemorias(de, para);
}
QCoro::Task<void> EscritorDoBancoDb::upsertConversation(Json row) {
  return _db.upsertConversation(Conversation::fromRow(Linha::deJson(row)));
}
QCoro::Task<void> EscritorDoBancoDb::touchConversation(QString id, std::optional<qint64> at) {
  return _db.touchConversation(id, at);
}
QCoro::Task<void> EscritorDoBancoDb::deleteConversation(QString id) { return _db.deleteConversation(id); }
QCoro::Task<void> EscritorDoBancoDb::deleteAllConversations() { return _db.deleteAllConversations(); }
QCoro::Task<void> EscritorDoBancoDb::upsertMessage(Json row) {
  return _db.upsertMessage(Message::fromRow(Linha::deJson(row)));
}
QCoro::Task<void> EscritorDoBancoDb::deleteMessage(QString id) { return _db.deleteMessage(id); }
QCoro::Task<void> EscritorDoBancoDb::deleteFrom(QString c, qint64 createdAt) { return _db.deleteFrom(c, createdAt); }
QCoro::Task<void> EscritorDoBancoDb::replaceMessages(QString c, std::vector<Json> messages) {
  return _db.replaceMessages(c, mensagensDe(messages));
}
QCoro::Task<void> EscritorDoBancoDb::replaceConversationSnapshot(Json row, std::vector<Json> messages) {
  return _db.replaceConversationSnapshot(Conversation::fromRow(Linha::deJson(row)), mensagensDe(messages));
}
QCoro::Task<void> EscritorDoBancoDb::juntarConversas(Json row, QString sai, std::vector<Json> messages) {
  return _db.juntarConversas(Conversation::fromRow(Linha::deJson(row)), sai, mensagensDe(messages));
}
QCoro::Task<QStringList> EscritorDoBancoDb::excluirMidiasDaBiblioteca(std::vector<ItemDaBibliotecaIpc> itens) {
  QList<ItemDaBiblioteca> entradas;
  for (const auto &i : itens) entradas << entradaDe(i);
  return _db.excluirMidiasDaBiblioteca(entradas);
}
QCoro::Task<void> EscritorDoBancoDb::atualizarStorageDaBiblioteca(ItemDaBibliotecaIpc item,
                                                                 std::optional<qint64> remoteIndex,
                                                                 QString storage, QString cloudId) {
  // A "cloud_id" that was missing, null or empty arrives here as empty text, and each of these
  // reaches Db as no value; "storage" is passed on even when empty.
  return _db.atualizarStorageDaBiblioteca(entradaDe(item), remoteIndex, storage,
                                          cloudId.isEmpty() ? std::nullopt : std::optional<QString>(cloudId));
}

ExecutorBancoIpc executorDoDb(Db &db) {
  // The closure shares ownership of this writer, so it lives as long as some copy of the executor
  // does. The Db is only referenced and must outlive them all.
  auto escritor = std::make_shared<EscritorDoBancoDb>(db);
  return [&db, escritor](QString acao, Json dados) -> QCoro::Task<Json> {
    // Tested on each action, not when the executor is built. The throw happens inside the task, so
    // the server answers it as a failure and the client sees an ErroBancoIpc.
    if (db.leitora()) throw ErroDeEstado(QStringLiteral("Uma janela leitora nao pode virar escritora IPC."));
    co_return co_await executarAcaoIpc(*escritor, std::move(acao), std::move(dados));
  };
}

EscritorRemoto escritorRemotoPara(EndpointBancoIpc endpoint) {
  // Copies of the returned function share this client. Each call opens its own connection, so
  // calls that overlap do not mix their answers.
  auto cliente = std::make_shared<ClienteBancoIpc>(std::move(endpoint));
  return [cliente](QString acao, Json dados) { return cliente->executar(std::move(acao), std::move(dados)); };
}
