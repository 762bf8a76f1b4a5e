#pragma once

#include "data/canal/banco_ipc.h"

#include <QStringList>
#include <optional>
#include <vector>

// One media item of the library as the channel carries it; the other fields
// of a library entry take their neutral values on the main window's side.
struct ItemDaBibliotecaIpc {
  QString mensagemId;
  qint64 indice = 0;
  qint64 indiceRemoto = -1;
  QString caminho;
  QString mime;
  QString nome;
  qint64 tamanho = 0;
};

// The database's write operations that a floating window sends through the
// channel. The main window's database implements them for real; a floating
// window's database forwards them with EscritorRemoto. Rows are the same
// maps the database stores.
class EscritorDoBanco {
public:
  virtual ~EscritorDoBanco() = default;
  virtual QCoro::Task<void> upsertMemoria(Json row) = 0;
  virtual QCoro::Task<void> deleteMemoria(QString id) = 0;
  virtual QCoro::Task<void> limparMemorias() = 0;
  virtual QCoro::Task<void> marcarCompactadas(QString conversationId, qint64 ate) = 0;
  virtual QCoro::Task<void> marcarCompactadasPorId(QString conversationId, QStringList ids) = 0;
  virtual QCoro::Task<qint64> adotarSemDono(QString conta) = 0;
  virtual QCoro::Task<qint64> transferirMemorias(QString de, QString para) = 0;
  virtual QCoro::Task<void> upsertConversation(Json row) = 0;
  virtual QCoro::Task<void> touchConversation(QString id, std::optional<qint64> at) = 0;
  virtual QCoro::Task<void> deleteConversation(QString id) = 0;
  virtual QCoro::Task<void> deleteAllConversations() = 0;
  virtual QCoro::Task<void> upsertMessage(Json row) = 0;
  virtual QCoro::Task<void> deleteMessage(QString id) = 0;
  virtual QCoro::Task<void> deleteFrom(QString conversationId, qint64 createdAt) = 0;
  virtual QCoro::Task<void> replaceMessages(QString conversationId, std::vector<Json> messages) = 0;
  virtual QCoro::Task<void> replaceConversationSnapshot(Json row, std::vector<Json> messages) = 0;
  virtual QCoro::Task<void> juntarConversas(Json row, QString sai, std::vector<Json> messages) = 0;
  virtual QCoro::Task<QStringList> excluirMidiasDaBiblioteca(std::vector<ItemDaBibliotecaIpc> itens) = 0;
  virtual QCoro::Task<void> atualizarStorageDaBiblioteca(ItemDaBibliotecaIpc item,
                                                         std::optional<qint64> remoteIndex,
                                                         QString storage, QString cloudId) = 0;
};

// The main window's executor: decodes one action's data and runs it on the
// given writer. Unknown actions and malformed numbers fail.
QCoro::Task<Json> executarAcaoIpc(EscritorDoBanco &escritor, QString acao, Json dados);

// An executor bound to a writer that outlives the channel.
ExecutorBancoIpc executorPara(EscritorDoBanco &escritor);
