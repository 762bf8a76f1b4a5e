/*
 * Declares the two ends that tie Db to the channel: a writer that carries out decoded actions on
 * the main window's database, and a function through which a floating window sends its own.
 * executorDoDb creates its writer itself, so a caller needs to supply just the Db.
 */
#pragma once

#include "data/canal/acoes_banco_ipc.h"
#include "data/banco/db.h"

// The main window's database as the channel's writer.
class EscritorDoBancoDb : public EscritorDoBanco {
public:
  // Keeps a reference and takes no ownership, so the Db must outlive this writer and the tasks it
  // returns.
  explicit EscritorDoBancoDb(Db &db) : _db(db) {}

  // Rows arrive as JSON maps here and in the other methods that take a row or messages; they
  // become typed objects before Db sees them.
  QCoro::Task<void> upsertMemoria(Json row) override;
  QCoro::Task<void> deleteMemoria(QString id) override;
  QCoro::Task<void> limparMemorias() override;
  QCoro::Task<void> marcarCompactadas(QString conversationId, qint64 ate) override;
  QCoro::Task<void> marcarCompactadasPorId(QString conversationId, QStringList ids) override;
  QCoro::Task<qint64> adotarSemDono(QString conta) override;
  QCoro::Task<qint64> transferirMemorias(QString de, QString para) override;
  QCoro::Task<void> upsertConversation(Json row) override;
  QCoro::Task<void> touchConversation(QString id, std::optional<qint64> at) override;
  QCoro::Task<void> deleteConversation(QString id) override;
  QCoro::Task<void> deleteAllConversations() override;
  QCoro::Task<void> upsertMessage(Json row) override;
  QCoro::Task<void> deleteMessage(QString id) override;
  QCoro::Task<void> deleteFrom(QString conversationId, qint64 createdAt) override;
  QCoro::Task<void> replaceMessages(QString conversationId, std::vector<Json> messages) override;
  QCoro::Task<void> replaceConversationSnapshot(Json row, std::vector<Json> messages) override;
  QCoro::Task<void> juntarConversas(Json row, QString sai, std::vector<Json> messages) override;
  QCoro::Task<QStringList> excluirMidiasDaBiblioteca(std::vector<ItemDaBibliotecaIpc> itens) override;
  // An empty cloudId means that there is none.
  QCoro::Task<void> atualizarStorageDaBiblioteca(ItemDaBibliotecaIpc item, std::optional<qint64> remoteIndex,
                                                 QString storage, QString cloudId) override;

private:
  Db &_db;
};

// The executor of the channel over `db`: a reader window's
// database refuses to become the writer.
ExecutorBancoIpc executorDoDb(Db &db);

// What a floating window's database writes through (Db.usarEscritorRemoto).
EscritorRemoto escritorRemotoPara(EndpointBancoIpc endpoint);
