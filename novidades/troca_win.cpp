#include "novidades/updater.h"

#include <QProcess>

namespace {

// Windows Script Host runs the launcher, which starts the batch file with a
// hidden window; it outlives the program.
class TrocaDoWindows : public CamadaDaTroca {
public:
  void iniciarLancador(const QString &vbs) override {
    if (!QProcess::startDetached(QStringLiteral("wscript.exe"), {QStringLiteral("//B"), QStringLiteral("//Nologo"), vbs}))
      throw FalhaDeAtualizacao(QStringLiteral("o wscript.exe não abriu"));
  }
};

} // namespace

std::unique_ptr<CamadaDaTroca> CamadaDaTroca::daPlataforma() { return std::make_unique<TrocaDoWindows>(); }
