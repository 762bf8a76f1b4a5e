#include "ui/area/previa_na_tela.h"

#include "data/base/espera_de_processo.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <memory>

namespace {
// The attempt under way: callers at the same time share it.
std::shared_ptr<std::optional<bool>> emCurso;
}  // namespace

// The WebView2 runtime's setup, when it lies next to the program: silent,
// for at most 240 s; true only when it ended with 0.
QCoro::Task<bool> WebViewRuntime::instalarSeDisponivel() {
  if (emCurso) {
    const auto minha = emCurso;
    while (!minha->has_value()) {
      const std::function<void(QObject *, Espera::Chegou)> nada = [](QObject *, Espera::Chegou) {};
      Espera pausa(QCoreApplication::instance(), 200, nada);
      co_await pausa;
    }
    co_return **minha;
  }
  const auto minha = std::make_shared<std::optional<bool>>();
  emCurso = minha;
  const QString setup = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("MicrosoftEdgeWebview2Setup.exe"));
  bool ok = false;
  if (QFileInfo(setup).isFile()) {
    ProcessoFilho p(new QProcess);
    p->start(setup, {QStringLiteral("/silent"), QStringLiteral("/install")});
    const bool terminou = co_await processoTerminado(p.get(), 240000);
    ok = terminou && p->exitStatus() == QProcess::NormalExit && p->exitCode() == 0;
  }
  *minha = ok;
  if (emCurso == minha) emCurso.reset();
  co_return ok;
}
