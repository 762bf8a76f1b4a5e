#pragma once

#include "data/base/json.h"

#include <QCoroTask>
#include <QObject>
#include <QSet>
#include <QString>
#include <functional>
#include <stdexcept>

class AppState;
class Automacoes;
class CatalogoHooksVexora;
class CatalogoPluginsVexora;
class Mcp;

// What the skills page needs beyond its own module: app/ assigns them. Left
// unset, the services are the process's.
struct GanchosDasExtensoes {
  std::function<AppState &()> estado;
  std::function<Mcp &()> mcp;
  std::function<CatalogoHooksVexora &()> hooks;
  std::function<CatalogoPluginsVexora &()> plugins;
  std::function<Automacoes &()> automacoes;
  // The agent profiles, id and name, in their order: what a plugin may
  // name and an automation may run as. Unset, none.
  std::function<QList<std::pair<QString, QString>>()> perfis;
  // The system's file picker: the chosen paths, none when dismissed. Unset,
  // installing a plugin from a file is not offered.
  std::function<QCoro::Task<QStringList>(QString titulo)> escolherArquivos;

  // The account service: the skills catalogue, and the MCP sync's state and
  // start. Unset, the skills load says why it cannot run, and the header
  // says the sync is not in this version.
  struct Conta {
    std::function<QCoro::Task<Json>()> carregarHabilidades = []() -> QCoro::Task<Json> {
      throw std::runtime_error("As habilidades da conta ainda não estão disponíveis nesta versão.");
      co_return Json();
    };
    std::function<bool()> sincronizandoMcps = [] { return false; };
    std::function<QString()> erroDaSincronizacaoMcp = [] { return QString(); };
    // Empty: the sync is not built.
    std::function<void()> sincronizarMcps;
  } conta;
};

class ServicosDasExtensoes : public QObject {
  Q_OBJECT
  explicit ServicosDasExtensoes(QObject *parent = nullptr) : QObject(parent) {}

public:
  static ServicosDasExtensoes &instance();
  GanchosDasExtensoes ganchos;
  AppState &estado() const;
  Mcp &mcp() const;
  CatalogoHooksVexora &hooks() const;
  CatalogoPluginsVexora &plugins() const;
  Automacoes &automacoes() const;
  QList<std::pair<QString, QString>> perfis() const;

  // The account's sync state changed: open pages read it again.
  void notificar() { Q_EMIT mudou(); }

Q_SIGNALS:
  void mudou();
};
