#pragma once
// The team benchmarks' person: signed in on the team stand-in.
#include "core/conversa/app_state.h"
#include "equipe/equipe_api.h"

// `estado` signed in as `pessoa` on the stand-in at `base` with `chave`, and
// the team client reading that state.
inline void entrarNaBancada(AppState &estado, const QString &base, const QString &chave, const QString &pessoa) {
  ProviderProfile p;
  p.id = QStringLiteral("casa");
  p.qbSync = true;
  p.baseUrl = base;
  estado.providers = {p};
  AppState::chavesDaSessao[p.id] = chave;
  Json conta = Json::object();
  conta["id"] = json::u8(pessoa);
  conta["email"] = "ana@exemplo.com";
  estado.conta = QbAccount::fromJson(conta);
  EquipeApi::estado() = &estado;
}
