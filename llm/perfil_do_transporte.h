#pragma once

#include "data/base/json.h"

#include <QString>

// The few facts of a provider profile that the transports read. Built from the
// profile's own JSON form, so any stored profile converts without loss of
// what matters here; `modelInfo` is written back by a model listing.
struct PerfilDoTransporte {
  QString id;
  QString kind = QStringLiteral("openai");   // "openai", "anthropic", "gemini"
  QString access = QStringLiteral("api");    // "api" or "contaOficial"
  QString baseUrl;
  bool builtin = false;
  QString presetId;
  QString runtimeId;
  Json modelInfo = Json::object();

  static PerfilDoTransporte deJson(const Json &perfil);
};
