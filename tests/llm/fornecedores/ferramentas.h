#pragma once

// The stand-in tool installed under each command's name in a test folder,
// the only one on the lookups' search path.

#include "llm/fornecedores/regras_oficiais.h"
#include "support/pastas_de_teste.h"

#include <QDir>
#include <QFile>

class ComFerramentas : public ComPastas {
protected:
  void SetUp() override;
  void TearDown() override;

  // The script of each command, as the stand-in reads it.
  void roteiro(const Json &porComando);
  // What the stand-in recorded, one object a run.
  std::vector<Json> registros() const;
  // A project folder under the test's root.
  QString projeto(const QString &nome = QStringLiteral("proj"));
  QString bin() const { return QDir(raiz.path()).filePath(QStringLiteral("bin")); }
  QString caminhoDoRoteiro() const { return QDir(raiz.path()).filePath(QStringLiteral("roteiro.json")); }
  QString caminhoDoRegistro() const { return QDir(raiz.path()).filePath(QStringLiteral("registro.jsonl")); }
};
