#pragma once

// The account's other data on this device: the MCP definitions through
// their queue, the automations of every device, the house tool server and
// the house cloud machine. Each run builds its own service client.

#include "data/base/json.h"

#include <QCoroTask>
#include <QString>
#include <chrono>
#include <functional>
#include <optional>

class Store;
class Mcp;
class Automacoes;
class CatalogoExecutoresExternos;
class QbSync;

// What a run needs of the account: the sync provider's address and key and
// the loaded account's id. None while signed out or with no account loaded.
struct AcessoDaConta {
  QString baseUrl;
  QString chave;
  QString contaId;
};

struct ResultadoDaNuvem {
  QString motivo;
  bool ok = false;
};

class SincroniaDaConta {
public:
  SincroniaDaConta(Store &store, Mcp &mcp, Automacoes &automacoes, CatalogoExecutoresExternos &executores);

  std::function<QCoro::Task<std::optional<AcessoDaConta>>()> acesso = []() -> QCoro::Task<std::optional<AcessoDaConta>> {
    co_return std::nullopt;
  };
  std::function<void()> notificar = [] {};
  // A failure's text as a person reads it.
  std::function<QString(QString)> paraTela = [](QString t) { return t; };
  std::function<QString(QString)> traduzir = [](QString t) { return t; };
  // The house tool endpoint for an account base (its origin + "/mcp/casa").
  std::function<QString(QString baseUrl)> enderecoDaCasa;
  std::function<qint64()> agoraUs;
  std::chrono::milliseconds prazo = std::chrono::seconds(20);

  // MCP definitions.
  bool sincronizandoMcps = false;
  QString erroDosMcps;
  QCoro::Task<void> sincronizarMcps();
  // A change the MCP service refused for a full queue.
  void recusarPorFilaCheia(QString frase);

  // The house tool server: one, with the current key.
  QCoro::Task<void> ligarServidorDaCasa(bool forcarCatalogo = false);

  // Automations.
  bool sincronizandoAutomacoes = false;
  QCoro::Task<void> sincronizarAutomacoes();

  // The house cloud machine as an external executor.
  QCoro::Task<ResultadoDaNuvem> conectarNuvemDaCasa();

  // A record of the account's list as this device may keep it: a command
  // never comes from the account (such a record becomes a local reference);
  // none for one without a slug. Throws for what is not an object.
  static std::optional<Json> servidorDaConta(const Json &j);

  static constexpr int kEntradasPorRodada = 100;

private:
  QCoro::Task<bool> _rodarMcps(AcessoDaConta a);

  Store &_store;
  Mcp &_mcp;
  Automacoes &_automacoes;
  CatalogoExecutoresExternos &_executores;
};
