#pragma once

#include "data/registros/provider_profile.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// A ready-made provider from which the provider screens create a profile.
struct Preset {
  QString id;
  QString name;
  ProviderKind kind = ProviderKind::openai;
  QString baseUrl;
  QString model;
  std::optional<QString> keyUrl;
  QString hint; // Portuguese; translated at display time
  bool featured = false;
  ProviderAccess access = ProviderAccess::api;
  QString runtimeId;
  QStringList models;

  ProviderProfile toProfile(const QString &novoId) const;

  // The house service's addresses are a setting of the service client; it
  // sets them here before the presets are read.
  static void definirCasa(const QString &baseDoModelo, const QString &paginaDaConta);
  // The house service's domain (its model host without a leading "api."):
  // the transports recognise the house servers by it.
  static QString dominioDaCasa();
};

// The 23 built-in presets in picker order; the last one is the custom endpoint.
const QList<Preset> &presets();
const Preset *presetById(const std::optional<QString> &id);
