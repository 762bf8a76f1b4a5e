#pragma once

#include "data/base/json.h"

#include <QString>
#include <QVariantMap>
#include <optional>

// One part of a message: text, image, document, generated video, remote
// file, deleted media or the person's rating of an answer.
struct ContentPart {
  // "text" of the stored form: the text of a text part, the id of a
  // generated video, the JSON of a rating, the text of a remote file.
  std::optional<QString> texto{};
  QString type = QStringLiteral("text");
  std::optional<QString> path{};
  std::optional<QString> mime{};
  std::optional<qint64> remoteIndex{};
  std::optional<QString> cloudId{};
  QString storage = QStringLiteral("local");
  bool sensitive = false;
  std::optional<QString> fonte{};
  std::optional<QString> nome{};
  std::optional<qint64> tamanho{};
  bool lido = false;
  // Why a document's text was not read (or "lido no servidor"), the job
  // information of a generated video, the reason of a remote file.
  std::optional<QString> motivo{};

  static ContentPart text(const QString &t);
  // The rating is "down" only for exactly "down", else "up"; the reason is
  // kept trimmed and only when not blank.
  static ContentPart responseFeedback(const QString &rating, const QString &reason = {});
  static ContentPart videoGerado(const Json &info, const std::optional<QString> &path = std::nullopt,
                                 bool sensitive = false);

  // Never fails: unknown types become text parts, damaged rating and video
  // information fall back to their defaults.
  static ContentPart fromJson(const Json &j);
  Json toJson() const;

  bool naNuvem() const;
  QString caminhoDoTexto() const;
  // The job information of a generated video (always holding "id"); an empty
  // object for any other type.
  Json infoDoVideo() const;

  bool operator==(const ContentPart &) const = default;
};
