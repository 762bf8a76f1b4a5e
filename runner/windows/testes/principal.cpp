// The test program's main: a single-threaded COM apartment as in the
// runner, and, under wine (whose uiautomationcore cannot create the client
// object), the UI Automation stand-in registered for this user while the
// tests run (in the prefix's machine-wide classes: wine 8 reads no
// per-user ones). On Windows the system's own UI Automation answers.

#include "apoio.h"
#include "registro_uia.h"

#include <gtest/gtest.h>
#include <objbase.h>

int main(int argc, char **argv) {
  testing::InitGoogleTest(&argc, argv);
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  const bool substituta = apoio::sobWine();
  if (substituta) registro_uia::registrar();
  const int r = RUN_ALL_TESTS();
  if (substituta) registro_uia::remover();
  CoUninitialize();
  return r;
}
