#pragma once

#include "data/registros/acao_da_ia.h"
#include "data/registros/content_part.h"
#include "data/registros/execucao_da_tarefa.h"
#include "data/banco/linha.h"
#include "data/registros/web_source.h"

#include <QList>
#include <QString>
#include <optional>

// One chat message, as one row of the "messages" table. Times are epoch
// milliseconds.
struct Message {
  QString id{};
  QString conversationId{};
  std::optional<QString> parentId{};
  // "user", "assistant", "system" or "summary".
  QString role{};
  QList<ContentPart> parts{};
  QString reasoning{};
  // "queued", "streaming", "completed", "failed", "cancelled" or "blocked".
  QString status = QStringLiteral("completed");
  QString model{};
  std::optional<QString> error{};
  std::optional<qint64> tokensIn{};
  std::optional<qint64> tokensOut{};
  QList<WebSource> sources{};
  QList<AcaoDaIa> acoes{};
  std::optional<ExecucaoDaTarefa> execucao{};
  bool compacted = false;
  std::optional<qint64> duracaoMs{};
  qint64 createdAt = 0;
  qint64 updatedAt = 0;
  // "local" (not yet on the account) or "synced".
  QString syncState = QStringLiteral("local");

  // Reads damaged columns with their defaults; throws ErroDeTipo only when
  // "id" or "conversation_id" is missing or not text.
  static Message fromRow(const Linha &linha);
  Linha toRow() const;

  QString text() const;
  QList<ContentPart> images() const;
  QList<ContentPart> docs() const;
  bool naFila() const { return status == u"queued"; }
  // "up", "down" or empty.
  QString avaliacaoResposta() const;
  QString motivoAvaliacaoResposta() const;

  bool operator==(const Message &) const = default;
};
