/*
 * Gives each test its own MCP service over a temporary folder, along with helpers that build
 * server commands and wait for results. The fixture stacks a store, the permission gates and the
 * service, each built on the one before, so they are opened in that order and released in reverse.
 * The vault outlives a simulated restart, which lets a test see what was really stored. Calls that
 * finish later are run to their end through rodar, so test bodies read as plain sequences.
 */
#pragma once

#include "core/extensoes/mcp.h"
#include "core/ferramentas/permissoes.h"
#include "data/preferencias/cofre_seguro.h"
#include "data/preferencias/store.h"
#include "support/pastas_de_teste.h"
#include "support/rodar.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTest>
#include <memory>

inline QString pastaNpmMcp() { return aoLadoDoTeste(VEXORA_MCP_NPM); }
inline QString arquivoDoTeste(const char *nome) { return QDir(aoLadoDoTeste(VEXORA_MCP_TESTES)).filePath(QString::fromUtf8(nome)); }
// findExecutable searches the PATH and returns empty text when it finds nothing.
inline bool temNode() { return !QStandardPaths::findExecutable(QStringLiteral("node")).isEmpty(); }
inline QString citar(const QString &s) { return QLatin1Char('\'') + s + QLatin1Char('\''); }

// A reference server from npm run by node, as a stored command.
inline QString comandoNpm(const char *pacote, const QString &resto = {}) {
  // With "server-x" and "--a" the result is node
  // '<folder>/node_modules/@modelcontextprotocol/server-x/dist/index.js' --a. The path is quoted,
  // but resto is added as it stands and may therefore carry several arguments.
  const QString js = QDir(pastaNpmMcp()).filePath(QStringLiteral("node_modules/@modelcontextprotocol/") +
                                                  QString::fromUtf8(pacote) + QStringLiteral("/dist/index.js"));
  return QStringLiteral("node ") + citar(js) + (resto.isEmpty() ? QString() : QLatin1Char(' ') + resto);
}
inline QString comandoSubstituto(const char *modo) {
  return QStringLiteral("python3 ") + citar(arquivoDoTeste("substituto_stdio.py")) + QLatin1Char(' ') +
         QString::fromUtf8(modo);
}

// A fresh store over an in-memory vault, the permission gates with MCP
// allowed, and a fresh MCP service.
class ComMcp : public ComPastas {
protected:
  void SetUp() override {
    ComPastas::SetUp();
    // Created here and not in abrir(), so that reopening the store finds the same vault.
    cofre = std::make_shared<CofreEmMemoria>();
    abrir();
  }
  // Permissoes and Mcp are built from references to the objects before them, so the order is
  // fixed. Stored MCP servers are not loaded here: reiniciar() does that itself.
  void abrir() {
    store = std::make_unique<Store>(pastas.suporte, cofre);
    rodar(store->init());
    permissoes = std::make_unique<Permissoes>(*store);
    permissoes->carregar();
    rodar(permissoes->definir(Capacidade::mcp, Permissao::permitir));
    mcp = std::make_unique<Mcp>(*store, *permissoes);
    // Keeps just the latest text handed over, in retrato. The callback captures the fixture, which
    // outlives the service.
    mcp->gravarRetrato = [this](QString t) { retrato = t; };
  }
  // Sessions close while the service still exists, then the objects go in reverse order of use,
  // and pending writes finish before the store is dropped. The null checks cover a SetUp that
  // stopped partway.
  void TearDown() override {
    if (mcp) rodar(mcp->fecharTodos());
    mcp.reset();
    permissoes.reset();
    if (store) rodar(store->gravado());
    store.reset();
    ComPastas::TearDown();
  }
  // The service again over the same folder and vault, as after a restart.
  void reiniciar() {
    rodar(mcp->fecharTodos());
    mcp.reset();
    permissoes.reset();
    rodar(store->gravado());
    store.reset();
    abrir();
    mcp->carregar();
  }
  ServidorMcp local(const QString &nome, const QString &comando) {
    ServidorMcp s;
    s.nome = nome;
    s.comando = comando;
    return s;
  }
  // The slug must exist, because the lookup is dereferenced unchecked. esperarEstado() tests for
  // it first and treats an absent server as not there yet.
  EstadoMcp estado(const QString &slug) { return mcp->estadoDe(*mcp->porSlug(slug)); }
  bool esperarEstado(const QString &slug, EstadoMcp e, int ms = 20000) {
    return QTest::qWaitFor([&] { return mcp->porSlug(slug) && estado(slug) == e; }, ms);
  }
  ResultadoMcp chamar(const QString &nome, Json args = Json::object(), const QString &conversa = {}) {
    return rodar(mcp->executar(nome, std::move(args), conversa));
  }
  // Turns a thrown failure into its message. A call that succeeds gives "(sem falha)", which
  // cannot be mistaken for a failure with empty text.
  QString falhaDe(const QString &nome, Json args = Json::object(), const QString &conversa = {}) {
    try {
      (void)rodar(mcp->executar(nome, std::move(args), conversa));
    } catch (const std::exception &e) {
      return QString::fromUtf8(e.what());
    }
    return QStringLiteral("(sem falha)");
  }

  // Members are destroyed from last to first, so this order also releases the service before what
  // it refers to.
  std::shared_ptr<CofreEmMemoria> cofre;
  std::unique_ptr<Store> store;
  std::unique_ptr<Permissoes> permissoes;
  std::unique_ptr<Mcp> mcp;
  QString retrato;
};

// GTEST_SKIP returns from the function it is written in, so this belongs directly in a test body.
#define PRECISA_DE_NODE()                                                                          \
  if (!temNode()) GTEST_SKIP() << "node ausente: rode scripts/setup para os servidores MCP de referência"
