#pragma once

#include "data/base/json.h"

#include <QString>
#include <QStringList>

// The few facts of a provider profile that the transports read. Built from the
// profile's own JSON form, so any stored profile converts without loss of
// what matters here; `model` and `modelInfo` are written back by a model listing.
struct PerfilDoTransporte {
  QString id;
  QString kind = QStringLiteral("openai");   // "openai", "anthropic", "gemini"
  QString access = QStringLiteral("api");    // "api" or "contaOficial"
  QString baseUrl;
  bool builtin = false;
  QString presetId;
  QString runtimeId;
  // The chosen model and the stored list: a vendor tool's listing adopts its
  // account's default model and falls back on the stored ones.
  QString model;
  QStringList models;
  Json modelInfo = Json::object();

  static PerfilDoTransporte deJson(const Json &perfil);
};
