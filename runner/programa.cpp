/*
 * Runs the single-instance guard ahead of the application, which starts only in a main, unguarded
 * or floating-window process.
 */
#include "runner/programa.h"

#include "app/app.h"
#include "runner/instancia_unica.h"

#include <QCoreApplication>

int rodarVexoraZade(int argc, char **argv) {
  vexoraCriarBinding(argc, argv);
  // arguments() needs the application object, so the binding is created first.
  const QStringList args = QCoreApplication::arguments().mid(1);
  InstanciaUnica guarda;
  if (!InstanciaUnica::ehProcessoFlutuante(args)) {
    if (guarda.tomar() == InstanciaUnica::Papel::segunda) {
      guarda.encaminhar(args);
      return 0;
    }
    QObject::connect(&guarda, &InstanciaUnica::pedidoRecebido, [](std::optional<QString> link) {
      vexoraLevantarJanela();
      if (link) vexoraAoReceberLink(link->toUtf8().constData());
    });
  }
  return vexoraMain(argc, argv);
}
