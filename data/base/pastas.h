#pragma once

#include <QString>

// The application's folders. The process-wide set comes from the platform;
// a test installs a fresh set of its own before building a service.
struct Pastas {
  QString suporte;     // application-support folder
  QString temporaria;  // temporary folder
  QString home;        // the person's home folder (".vexora" lives here)

  static const Pastas &atuais();
  static void definir(const Pastas &p);
};
