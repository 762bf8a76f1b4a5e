#include "runner/programa.h"

#include "app/app.h"
#include "runner/windows/inicio.h"
#include "runner/windows/qt/hospedeiro_qt.h"

// Windows: COM in a single-threaded apartment, the argument list, the
// floating-window test and the single-instance mutex come first (a second
// launch hands its link to the main window and ends with 0); then the
// application runs in its own Qt Quick window, which the host marks and
// serves.
int rodarVexoraZade(int argc, char **argv) {
  vexora::win::InicioDoRunner inicio;
  using Papel = vexora::win::InicioDoRunner::Papel;
  if (inicio.papel() == Papel::segunda) return 0;
  vexoraCriarBinding(argc, argv);
  HospedeiroWindows hospedeiro(inicio.papel() == Papel::principal);
  vexoraInstalarControleAparelho(&chamarControleAparelho);
  return vexoraMain(argc, argv);
}
