#pragma once

// A signed-in person's skills over the service stand-in: a real store,
// database and MCP service, the account's calls made to the stand-in, a
// recording browser and the follows' clock in the test's hand.

#include "core/conversa/app_state.h"
#include "core/extensoes/mcp.h"
#include "core/ferramentas/permissoes.h"
#include "data/banco/db.h"
#include "data/preferencias/cofre_seguro.h"
#include "data/preferencias/store.h"
#include "support/pastas_de_teste.h"
#include "support/rodar.h"
#include "tools/servico/servico_falso.h"
#include "ui/conta_de_teste.h"
#include "ui/extensoes/habilidades_page.h"
#include "ui/extensoes/servicos_das_extensoes.h"

#include <QCoroTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

class ComConta : public ComPastas {
protected:
  void SetUp() override {
    ComPastas::SetUp();
    cofre = std::make_shared<CofreEmMemoria>();
    store = std::make_unique<Store>(pastas.suporte, cofre);
    rodar(store->init());
    db = std::make_unique<Db>(pastas.suporte);
    estado = std::make_unique<AppState>(*store, *db);
    permissoes = std::make_unique<Permissoes>(*store);
    permissoes->carregar();
    mcp = std::make_unique<Mcp>(*store, *permissoes);
    mcp->gravarRetrato = [](QString) {};
    ASSERT_NE(servico.ouvir(), 0);
    servico.conexoes.chave = kChave;

    GanchosDasExtensoes &x = ServicosDasExtensoes::instance().ganchos;
    // Starts from empty hooks, so that nothing an earlier test installed stays behind in the
    // shared instance.
    x = GanchosDasExtensoes();
    x.estado = [this]() -> AppState & { return *estado; };
    x.mcp = [this]() -> Mcp & { return *mcp; };
    x.conta = conta_de_teste::conta(servico.baseUrl() + QStringLiteral("/v1"), QString::fromLatin1(kChave),
                                    [this] { ++recargasDaCasa; });
    x.vizinhos.recarregarMensagens = [this] { ++recargasDasMensagens; };
    x.abrirEndereco = [this](const QUrl &u) {
      abertos << u.toString();
      return navegadorAbre;
    };
    x.agoraMs = [this] { return relogio; };
    // A pause costs no real time: 2000 ms moves `relogio` from 1'000'000 to 1'002'000, and the
    // zero sleep only gives the event loop a turn.
    x.pausa = [this](std::chrono::milliseconds ms) -> QCoro::Task<void> {
      relogio += ms.count();
      co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    };
  }
  void TearDown() override {
    // The lambdas capture this fixture, so they leave the shared instance before its members go.
    ServicosDasExtensoes::instance().ganchos = GanchosDasExtensoes();
    HabilidadesPageState::ultimoCatalogo().esvaziar();
    if (mcp) rodar(mcp->fecharTodos());
    if (store) rodar(store->gravado());
    ComPastas::TearDown();
  }

  // The account on `base` (the stand-in's when empty).
  void entrar(QString base = {}) {
    ProviderProfile p;
    p.id = QStringLiteral("vexora");
    p.name = QStringLiteral("Vexora");
    p.presetId = QStringLiteral("vexora");
    p.baseUrl = base.isEmpty() ? servico.baseUrl() + QStringLiteral("/v1") : base;
    p.model = QStringLiteral("vexora-1");
    p.qbSync = true;
    rodar(estado->saveProvider(p));
  }

  static constexpr const char *kChave = "k-1";
  std::shared_ptr<CofreEmMemoria> cofre;
  std::unique_ptr<Store> store;
  std::unique_ptr<Db> db;
  std::unique_ptr<AppState> estado;
  std::unique_ptr<Permissoes> permissoes;
  std::unique_ptr<Mcp> mcp;
  ServicoFalso servico;
  QStringList abertos;
  // What the recording browser answers; the address lands in `abertos` either way.
  bool navegadorAbre = true;
  int recargasDaCasa = 0;
  int recargasDasMensagens = 0;
  qint64 relogio = 1'000'000;
};
