#pragma once

#include "data/base/json.h"

#include <QString>

// A web page cited by an answer.
struct WebSource {
  QString title{};
  QString link{};
  QString snippet{};
  QString siteName{};
  QString imageUrl{};
  QString publishedAt{};

  // Takes the other names search services use ("url", "publisher", "image",
  // "published_date") when ours are missing.
  static WebSource fromJson(const Json &j);
  Json toJson() const;

  bool operator==(const WebSource &) const = default;
};
