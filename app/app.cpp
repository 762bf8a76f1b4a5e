#include "app/app.h"

#include "app/aplicativo.h"
#include "app/binding_do_vexora.h"
#include "core/shell/deep_links.h"
#include "core/shell/memoria_do_processo.h"
#include "core/terminal/controle_aparelho.h"
#include "data/arquivos/log_local.h"
#include "data/base/console.h"
#include "data/base/segredos.h"

#include <QStringList>
#include <QThreadPool>

namespace {
BindingDoVexora *g_binding = nullptr;
}

extern "C" void vexoraCriarBinding(int &argc, char **argv) {
  if (!g_binding && !QCoreApplication::instance()) {
    ajustarMemoriaDoProcesso();
    // The preview page's web engine shares the window's graphics contexts,
    // which must be known before the application object exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    g_binding = new BindingDoVexora(argc, argv);
  }
}

extern "C" int vexoraMain(int argc, char **argv) {
  vexoraCriarBinding(argc, argv);
  // Every console line is scrubbed, and compiling the scrubber's rules takes
  // about 20 ms: the splash's line paid it on this thread, between the
  // splash and the start's work. Compiled on a worker meanwhile instead.
  QThreadPool::globalInstance()->start([] { (void)segredos::regras(); });
  console::tomarMensagensDoQt();
  QCoreApplication::setOrganizationName(QStringLiteral("Vexora"));
  QCoreApplication::setApplicationName(QStringLiteral("VexoraZade"));
  QCoreApplication::setApplicationVersion(QStringLiteral(VEXORA_VERSAO));
  const QStringList args = QCoreApplication::arguments().mid(1);
  Aplicativo aplicativo(args);
  aplicativo.iniciar();
  const int codigo = QCoreApplication::exec();
  vexoraEncerrar();
  return codigo;
}

extern "C" void vexoraEncerrar() {
  // The application object is never deleted, so its own wait for the pool
  // never runs: a worker still walking a project would read a static
  // already destroyed.
  QThreadPool::globalInstance()->waitForDone();
  LogLocal::instance().esvaziar();
}

void vexoraInstalarControleAparelho(
    std::function<std::optional<QVariant>(const QString &metodo, const QVariant &argumentos)> atender) {
  ControleAparelho::instance().ladoNativo = [atender](QString metodo, QVariant args) -> QCoro::Task<QVariant> {
    const std::optional<QVariant> r = atender(metodo, args);
    // A method the native side does not have counts as its error.
    if (!r) throw ErroDoLadoNativo(QStringLiteral("Método não implementado: ") + metodo);
    co_return *r;
  };
}

extern "C" void vexoraAoReceberLink(const char *linkUtf8) {
  CanalDeLinks::instance().onDeepLink(linkUtf8 ? std::optional<QString>(QString::fromUtf8(linkUtf8))
                                               : std::nullopt);
}

extern "C" void vexoraLevantarJanela() {
  if (Aplicativo *a = Aplicativo::atual()) a->levantarJanela();
}
