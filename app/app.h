#pragma once

#include <QtGlobal>

#if defined(_WIN32)
#define VEXORA_APP_API __declspec(dllexport)
#else
#define VEXORA_APP_API __attribute__((visibility("default")))
#endif

#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

// The native side of the device-control channel, from the runner that
// serves it (Windows): a method and its map in, the reply out; nothing for
// a method the channel does not have. Installed before `vexoraMain`.
VEXORA_APP_API void vexoraInstalarControleAparelho(
    std::function<std::optional<QVariant>(const QString &metodo, const QVariant &argumentos)> atender);

extern "C" {
// Creates the application's binding (the toolkit's application object)
// before anything else; the runner calls it first.
VEXORA_APP_API void vexoraCriarBinding(int &argc, char **argv);
// The application's entry point, called by the runner with its arguments.
VEXORA_APP_API int vexoraMain(int argc, char **argv);
// What must end before the program's statics go: the shared thread pool's
// workers, which use them, then the log lines still being written.
VEXORA_APP_API void vexoraEncerrar();
// The link channel: a link handed over by a second launch ("onDeepLink").
VEXORA_APP_API void vexoraAoReceberLink(const char *linkUtf8);
// A second launch asks the main window to come forward.
VEXORA_APP_API void vexoraLevantarJanela();
}
