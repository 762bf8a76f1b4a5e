// vexora-modelos-fake: the model stand-in as a program, for local runs.
//   vexora-modelos-fake [--porta N] [--base /prefixo] [--escala X] [fixture ...]
// Each chat request takes the next fixture named; after the last one, the
// first answers every further request.
#include "tools/modelos/servidor_de_modelos.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>

// Returns 2 when a fixture cannot be loaded and 1 when the port cannot be opened; otherwise it
// runs until the event loop ends. The fixtures are read before the server listens, so a wrong name
// stops the run before a client can connect.
int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  QCommandLineParser args;
  args.setApplicationDescription(QStringLiteral("Stand-in of OpenAI-compatible model endpoints"));
  args.addHelpOption();
  args.addOption({QStringLiteral("porta"), QStringLiteral("Port on 127.0.0.1 (0: any free)."),
                  QStringLiteral("porta"), QStringLiteral("0")});
  args.addOption({QStringLiteral("base"), QStringLiteral("Another path prefix for chat and models."),
                  QStringLiteral("base")});
  args.addOption({QStringLiteral("escala"), QStringLiteral("Multiplier of every scripted wait."),
                  QStringLiteral("escala"), QStringLiteral("1")});
  args.addPositionalArgument(QStringLiteral("fixtures"),
                             QStringLiteral("Fixture names or files, in answer order."));
  args.process(app);

  modelos::ServidorDeModelos servidor;
  servidor.definirEscalaDeTempo(args.value(QStringLiteral("escala")).toDouble());
  // The option may be repeated: values() gives one entry for each use, and an empty list when it
  // was left out.
  for (const QString &b : args.values(QStringLiteral("base"))) servidor.adicionarCaminhoBase(b);

  QStringList nomes = args.positionalArguments();
  if (nomes.isEmpty()) nomes << QStringLiteral("texto_simples");
  try {
    for (const QString &n : nomes) servidor.enfileirar(modelos::ServidorDeModelos::fixture(n));
    // Loaded a second time as the fallback: with fixtures a and b, chat requests get a, b, a, a
    // and so on.
    servidor.definirPadrao(QStringLiteral("chat"), modelos::ServidorDeModelos::fixture(nomes.first()));
  } catch (const std::exception &e) {
    std::fprintf(stderr, "[modelos] %s\n", e.what());
    return 2;
  }

  if (!servidor.iniciar(quint16(args.value(QStringLiteral("porta")).toUInt()))) {
    std::fprintf(stderr, "[modelos] nao consegui ouvir na porta %s\n",
                 qPrintable(args.value(QStringLiteral("porta"))));
    return 1;
  }
  QObject::connect(&servidor, &modelos::ServidorDeModelos::pedidoRecebido, &servidor,
                   [](const modelos::PedidoGravado &p) {
                     std::printf("[modelos] %s %s -> %s\n", p.metodo.constData(), p.alvo.constData(),
                                 qPrintable(p.rota));
                     // stdout is block-buffered when it goes to a pipe or a file, so without the
                     // flush a program reading it would see the line late.
                     std::fflush(stdout);
                   });
  // Printed only once iniciar() has succeeded, since with port 0 the port is not known before
  // that.
  std::printf("[modelos] ouvindo em %s\n", qPrintable(servidor.urlV1()));
  std::fflush(stdout);
  return app.exec();
}
