// The conformance suite's client driver, built from the program's own MCP
// client: it gets the server's address last, connects, lists the tools and
// calls "add_numbers" when the server has it.

#include "core/extensoes/mcp.h"
#include "core/ferramentas/permissoes.h"
#include "data/preferencias/cofre_seguro.h"
#include "data/preferencias/store.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QTemporaryDir>
#include <cstdio>

namespace {

// Runs one pass against an MCP server and turns the outcome into the exit code: 1 when connecting
// fails or an exception is caught, 2 when no address is given, 0 otherwise. conduzir() does the
// work as a coroutine on a store in a temporary folder, and main runs the event loop until it
// ends.
QCoro::Task<int> conduzir(QString url) {
  QTemporaryDir pasta;
  Store store(pasta.path(), std::make_shared<CofreEmMemoria>());
  co_await store.init();
  Permissoes permissoes(store);
  permissoes.carregar();
  // Granted ahead of adding the server and calling its tool, both of which go through an Mcp built
  // on these permissions.
  co_await permissoes.definir(Capacidade::mcp, Permissao::permitir);
  Mcp mcp(store, permissoes);
  mcp.gravarRetrato = [](QString) {};
  ServidorMcp s;
  s.nome = QStringLiteral("conformidade");
  s.url = url;
  int rc = 0;
  try {
    const std::optional<QString> erro = co_await mcp.adicionar(s, true);
    if (erro) {
      std::fprintf(stderr, "conexão falhou: %s\n", qPrintable(*erro));
      rc = 1;
    } else {
      bool temSoma = false;
      for (const FerramentaMcp &f : mcp.ferramentasDe(*mcp.porSlug(s.slug()))) {
        std::printf("ferramenta %s\n", qPrintable(f.nome));
        temSoma = temSoma || f.nome == u"add_numbers";
      }
      if (temSoma) {
        Json argumentos = Json::object();
        argumentos["a"] = 5;
        argumentos["b"] = 3;
        const ResultadoMcp r =
            co_await mcp.executar(QStringLiteral("mcp__conformidade__add_numbers"), argumentos, QString());
        std::printf("add_numbers: %s\n", qPrintable(r.texto));
      }
    }
  } catch (const std::exception &e) {
    std::fprintf(stderr, "falhou: %s\n", e.what());
    rc = 1;
  }
  // Placed after the try block because a catch handler cannot co_await, and because success and
  // failure both pass here.
  co_await mcp.fecharTodos();
  co_return rc;
}

} // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "uso: %s <endereço do servidor MCP>\n", argv[0]);
    return 2;
  }
  // Holds 1 until the coroutine delivers its own code.
  int rc = 1;
  QCoro::connect(conduzir(QString::fromLocal8Bit(argv[argc - 1])), &app, [&](int r) {
    rc = r;
    app.quit();
  });
  app.exec();
  std::fflush(stdout);
  return rc;
}
