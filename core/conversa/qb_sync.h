#pragma once

#include "data/base/json.h"

#include <QCoroTask>
#include <QString>
#include <QUrl>
#include <chrono>
#include <optional>

// The client of the account's service, as far as the chat page uses it:
// the plan's usage and the conversation's read-only link. The key goes only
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

  // DELETE "/qb/conversations/<id>/media" with {"items": [{"message_id",
  // "index"}]}; "If-Match" when a revision is given.
  QCoro::Task<Json> deleteMedia(QString remoteId, Json itens, std::optional<qint64> revisao = std::nullopt);
  // PUT "/qb/conversations/<id>/files" with {"files", "message_id" (when
  // not empty), "target_role"}; "If-Match" when a revision is given.
  QCoro::Task<Json> attachFiles(QString remoteId, Json arquivos, QString papel, QString messageId = {},
                                std::optional<qint64> revisao = std::nullopt);

  static inline const QString kDemorou =
      QStringLiteral("O servidor demorou demais para responder. Tente sincronizar novamente.");

private:
  QCoro::Task<Json> _pedir(QByteArray metodo, QString caminho, QByteArray corpo,
                           std::optional<qint64> revisao = std::nullopt);
  QString _base;
  QString _chave;
  std::chrono::milliseconds _prazo;
};
