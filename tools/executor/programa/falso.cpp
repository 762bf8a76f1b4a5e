// vexora-executor-falso: the executor stand-in as a program, for local runs
// of the long-tasks page.
//   vexora-executor-falso [--porta N] [--token T]
// Plain HTTP on 127.0.0.1 (the catalogue accepts http only on this computer).
#include "tools/executor/executor_falso.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  QCommandLineParser args;
  args.setApplicationDescription(QStringLiteral("Stand-in of an external executor"));
  args.addHelpOption();
  args.addOption({QStringLiteral("porta"), QStringLiteral("Port on 127.0.0.1 (0: any free)."),
                  QStringLiteral("porta"), QStringLiteral("0")});
  args.addOption({QStringLiteral("token"), QStringLiteral("Bearer token every call must carry (empty: none)."),
                  QStringLiteral("token"), QStringLiteral("token-do-executor")});
  args.process(app);

  ExecutorFalso executor;
  executor.token = args.value(QStringLiteral("token")).toUtf8();
  if (!executor.ouvir(quint16(args.value(QStringLiteral("porta")).toUInt()))) {
    std::fprintf(stderr, "[executor] nao consegui ouvir na porta %s\n", qPrintable(args.value(QStringLiteral("porta"))));
    return 1;
  }
  QObject::connect(&executor, &ExecutorFalso::pedidoRecebido, &executor, [](const QString &metodo) {
    std::printf("[executor] %s\n", qPrintable(metodo));
    std::fflush(stdout);
  });
  std::printf("[executor] ouvindo em %s\n", qPrintable(executor.endpoint().toString()));
  std::fflush(stdout);
  return app.exec();
}
