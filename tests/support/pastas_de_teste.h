#pragma once

#include "data/base/pastas.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

// A path compiled in relative to the test program's own folder
// (vexora_caminho_do_teste), made absolute.
QString aoLadoDoTeste(const char *relativo);

// Points SHELL at a bash that reads none of the machine's start-up files: a
// user's rc (a version manager's rehash behind a lock, a prompt hook) would
// otherwise decide how long a test's command takes and what it prints.
// Called by the test programs' main before anything starts a shell.
void shellDosTestesSemArranque();

// The application folders (support, temporary, home) made under `raiz`.
Pastas pastasSob(const QString &raiz);

// A fixture that gives every test fresh application folders (support,
// temporary, home) and installs them as the process-wide ones.
class ComPastas : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;

  QString suporte(const QString &rel = {}) const;
  QString temporaria(const QString &rel = {}) const;
  QString home(const QString &rel = {}) const;

  QTemporaryDir raiz;
  Pastas pastas;

private:
  Pastas _anteriores;
};
