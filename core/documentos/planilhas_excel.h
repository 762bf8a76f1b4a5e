#pragma once

#include "data/base/json.h"

#include <QByteArray>
#include <QString>

// Excel workbooks written and edited for the agent's tools: pure operations
// from values and bytes to a whole package. Every failure is a
// `FalhaDeFormato`; an edit leaves every other part, and every cell it does
// not change, byte for byte.
class PlanilhasExcel {
public:
  static QByteArray criar(const Json &linhas, const QString &aba);
  static QByteArray editar(const QByteArray &original, const Json &alteracoes, const QString &aba);

  static QString _coluna(qint64 numero);
  static int _indiceDaColuna(const QString &referencia);
  static QString _celula(const QString &referencia, const Json &valor, bool formula);
  static QString _editarFolha(const QString &xml, const Json &alteracoes);
};
