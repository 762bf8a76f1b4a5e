#pragma once

// What the "Homologação Code" box under a provider's form shows: the stored
// certification of the model in the form, read against the environment as
// it is now.

#include "data/registros/provider_profile.h"

#include <QString>
#include <QVariantMap>
#include <optional>
#include <vector>

struct CelulaDaMatriz {
  QString prova;    // the proof's stored name
  QString rotulo;   // translated
  bool aprovado = false;
  QString dica;     // the proof's detail as stored, or "Não verificado"
  QString nomeAcessivel;
  bool operator==(const CelulaDaMatriz &) const = default;
};

struct MatrizCertificacaoCode {
  int aprovadas = 0;
  bool completa = false;
  QString quando; // "05/03/2025 · 14:07" in UTC; empty without a time
  std::vector<CelulaDaMatriz> celulas;

  QVariantMap paraQml() const;
};

// The model is the form's field when it is not blank, else the profile's;
// `versaoRuntime` is the installed tool's version for a vendor tool profile.
// Nothing when there is no model or no proof to show.
std::optional<MatrizCertificacaoCode> matrizCertificacaoCode(const ProviderProfile &perfil, const QString &campoModelo,
                                                             const QString &versaoRuntime);
// Two cells a row from this width of the box.
constexpr int kLarguraDeDuasColunas = 500;
