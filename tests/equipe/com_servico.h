#pragma once

#include "core/conversa/app_state.h"
#include "data/banco/db.h"
#include "data/preferencias/cofre_seguro.h"
#include "data/preferencias/store.h"
#include "equipe/equipe_api.h"
#include "support/pastas_de_teste.h"
#include "support/rodar.h"
#include "tools/servico/equipe_falsa.h"
#include "tools/servico/servico_da_conta.h"

#include <memory>

// A real store and state over fresh folders, the account stand-in on the
// loopback, and the team service reading this state's account.
class ComServico : public ComPastas {
protected:
  void SetUp() override {
    ComPastas::SetUp();
    ASSERT_NE(servico.ouvir(), 0);
    store = std::make_unique<Store>(pastas.suporte, std::make_shared<CofreEmMemoria>());
    db = std::make_unique<Db>(pastas.suporte);
    estado = std::make_unique<AppState>(*store, *db);
    rodar(store->init());
    EquipeApi::estado() = estado.get();
    EquipeApi::esquecer();
  }
  void TearDown() override {
    EquipeApi::esquecer();
    EquipeApi::estado() = nullptr;
    AppState::chavesDaSessao.clear();
    if (!estado->encerrando) rodar(estado->encerrar());
    estado.reset();
    db.reset();
    store.reset();
    ComPastas::TearDown();
  }

  // An account of the stand-in; its key.
  QString conta(const QString &email, const QString &nome) {
    return servico.criarConta(email, QStringLiteral("senha"), nome);
  }
  // Signs this program in as the account of `chave` (as sign-in would leave it).
  void entrar(const QString &chave, const QString &base = {}) {
    ProviderProfile p;
    p.id = QStringLiteral("casa");
    p.name = QStringLiteral("Vexora");
    p.qbSync = true;
    p.baseUrl = base.isEmpty() ? servico.baseUrl() : base;
    estado->providers = {p};
    AppState::chavesDaSessao[p.id] = chave;
    Json a = Json::object();
    a["id"] = json::u8(servico.idDe(chave));
    estado->conta = QbAccount::fromJson(a);
    estado->notifyListeners();
  }
  void sair() {
    estado->conta.reset();
    estado->providers.clear();
    AppState::chavesDaSessao.clear();
    estado->notifyListeners();
  }
  EquipeFalsa &equipes() { return servico.equipe(); }

  ServicoDaConta servico;
  std::unique_ptr<Store> store;
  std::unique_ptr<Db> db;
  std::unique_ptr<AppState> estado;
};
