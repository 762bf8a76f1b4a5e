#pragma once

#include "data/base/json.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <stdexcept>

enum class ProviderKind { openai, anthropic, gemini };
enum class ProviderAccess { api, contaOficial };

ProviderKind kindFromString(const QString &nome);
ProviderAccess providerAccessFromString(const QString &nome);
// The stored name ("openai", "contaOficial").
QString nomeDe(ProviderKind k);
QString nomeDe(ProviderAccess a);
// The text form ("ProviderKind.openai").
QString paraTexto(ProviderKind k);
QString paraTexto(ProviderAccess a);

// Compaction threshold recommended for a preset id.
qint64 limiteDeResumoRecomendado(const std::optional<QString> &presetId);

// A stored profile that cannot be read: missing "id" or a value of the wrong type.
class PerfilIlegivel : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// One configured way to reach models. Its API key lives in the vault under
// "apikey_" + id, never here.
struct ProviderProfile {
  QString id;
  QString name;
  ProviderKind kind = ProviderKind::openai;
  QString baseUrl;
  QString model;
  QStringList models;
  std::optional<QString> presetId;
  std::optional<QString> docsUrl;
  std::optional<QString> keyUrl;
  std::optional<double> temperature;
  QString systemPrompt;
  bool supportsVision = true;
  bool builtin = false;
  bool guestAccess = false;
  bool qbSync = false;
  bool supportsWeb = false;
  bool supportsImageGeneration = false;
  Json modelInfo = Json::object();
  std::optional<bool> autoResumo;
  std::optional<qint64> resumoLimite;
  std::optional<QStringList> modelosVisiveis;
  bool fallbackCoding = false;
  ProviderAccess access = ProviderAccess::api;
  QString runtimeId;
  std::optional<qint64> voltasFerramenta;
  std::optional<qint64> minutosCicloFerramentas;

  // Throws PerfilIlegivel.
  static ProviderProfile fromJson(const Json &j);
  Json toJson() const;
  ProviderProfile copy() const;

  bool usaContaOficial() const { return access == ProviderAccess::contaOficial; }
  QStringList modelosParaMostrar() const;
  bool temFiltroDeModelos() const;
  qint64 limiteDeResumo() const;

  bool operator==(const ProviderProfile &o) const { return toJson() == o.toJson(); }
};
