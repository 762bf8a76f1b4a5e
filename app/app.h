#pragma once

#include <QtGlobal>

#if defined(_WIN32)
#define VEXORA_APP_API __declspec(dllexport)
#else
#define VEXORA_APP_API __attribute__((visibility("default")))
#endif

// The application's entry point, called by the runner with its arguments.
extern "C" VEXORA_APP_API int vexoraMain(int argc, char **argv);
