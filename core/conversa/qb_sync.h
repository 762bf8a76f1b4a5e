#pragma once

#include "data/base/json.h"

#include <QCoroTask>
#include <QString>
#include <QUrl>
#include <chrono>
#include <optional>

// The client of the account's service, as far as the screens use it: the
// plan's usage, the conversation's read-only link, and the library's files
// on the account. The key goes only
// to the service's own origin, and in the clear only to this computer.
class QbSync {
public:
  QbSync(QString baseUrl, QString chave, std::chrono::milliseconds prazo = std::chrono::seconds(20));

  // GET "/qb/usage": the usage object. Throws LlmException with the status
  // of a refusal or the time-out sentence.
  QCoro::Task<Json> uso();
  // POST "/qb/conversations/<id>/share" with {"aberto": true}: the reply.
  QCoro::Task<Json> compartilhar(QString remoteId);
  // DELETE of the same link.
  QCoro::Task<void> descompartilhar(QString remoteId);
  // GET "/qb/link-preview?url=": the preview object the service made.
  QCoro::Task<Json> previaDeLink(QString endereco);

  // GET "/qb/storage": the account's cloud-storage use ("unlimited",
  // "used_bytes", "limit_bytes").
  QCoro::Task<Json> storage();
  // GET "/qb/conversations/<id>": the conversation as the service holds it.
  QCoro::Task<Json> get(QString remoteId);
  // GET "/qb/link?client_id=": the service's id of the conversation this
  // client calls `clientId`; none on a 404 or an empty answer, any other
  // failure reaches the caller.
  QCoro::Task<std::optional<QString>> vinculoConfirmado(QString clientId);
  // DELETE "/qb/conversations/<id>/media" with {"items": [{"message_id",
  // "index"}]}; "If-Match" when a revision is given.
  QCoro::Task<Json> deleteMedia(QString remoteId, Json itens, std::optional<qint64> revisao = std::nullopt);
  // PUT "/qb/conversations/<id>/files" with {"files", "message_id" (when
  // not empty), "target_role"}; "If-Match" when a revision is given.
  QCoro::Task<Json> attachFiles(QString remoteId, Json arquivos, QString papel, QString messageId = {},
                                std::optional<qint64> revisao = std::nullopt);

  // The SSH sessions the service keeps for the account, on the base's
  // scheme, host and port (its path dropped): GET "/ssh-nuvem/sessoes",
  // the sessions under "data"; POST "/ligar" with the connection and its key
  // (the service keeps the session and the key in the account's vault);
  // POST "/desligar" (it drops both); GET "/chave?conexao_id=" (the vault's
  // "chave_pem" and "senha_chave").
  QCoro::Task<Json> nuvemSessoes();
  QCoro::Task<Json> nuvemLigar(Json conexao);
  QCoro::Task<void> nuvemDesligar(QString conexaoId);
  QCoro::Task<Json> nuvemChave(QString conexaoId);
  // The executor-pairing mailbox ("/qb/executor-pairings/<id>…", ids as one
  // path segment each).
  QCoro::Task<Json> aceitarPareamentoExecutor(QString idAparelho, QString pareamentoId, QString segredo);
  QCoro::Task<void> concluirTarefaExecutor(QString pareamentoId, QString tarefaId, QString nonce, QString ciphertext,
                                           QString prova, bool falhou);
  QCoro::Task<void> revogarPareamentoExecutor(QString pareamentoId);
  // Any call under "/qb" (a path that begins with "/", its query encoded by
  // the caller); an answer that is not an object comes as {"data": answer}.
  QCoro::Task<Json> enviar(QByteArray metodo, QString caminho, std::optional<Json> corpo = std::nullopt);
  // The same with the whole path ("/qb/…", ids already encoded) and the
  // answer as it came.
  QCoro::Task<Json> pedir(QByteArray metodo, QString caminho, QByteArray corpo = {}) {
    return _pedir(std::move(metodo), std::move(caminho), std::move(corpo));
  }

  static inline const QString kDemorou =
      QStringLiteral("O servidor demorou demais para responder. Tente sincronizar novamente.");

private:
  QCoro::Task<Json> _pedir(QByteArray metodo, QString caminho, QByteArray corpo,
                           std::optional<qint64> revisao = std::nullopt);
  QCoro::Task<Json> _pedirEm(QUrl url, QByteArray metodo, QByteArray corpo, std::optional<qint64> revisao);
  QUrl _naOrigem(const QString &caminho) const;
  QString _base;
  QString _chave;
  std::chrono::milliseconds _prazo;
};
