#pragma once

#include "data/json.h"

#include <QString>

// A web page cited by an answer. Kept here until the shared message records
// carry it; the fields and the JSON reading are the same.
struct WebSource {
  QString title;
  QString link;
  QString snippet;
  QString siteName;
  QString imageUrl;
  QString publishedAt;

  static WebSource fromJson(const Json &j);
  Json toJson() const;
  bool operator==(const WebSource &) const = default;
};
