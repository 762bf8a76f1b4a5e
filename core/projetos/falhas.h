#pragma once

#include "data/base/erros.h"
#include "llm/imagens.h"  // ErroDeFormato

#include <QString>
#include <stdexcept>

// Failures of the project gate and the tools, each with the person's
// sentence; the tools' results carry that sentence alone.
class Falha : public std::runtime_error {
public:
  explicit Falha(const QString &mensagem) : std::runtime_error(mensagem.toStdString()) {}
  QString texto() const { return QString::fromStdString(what()); }
};


// The failure's sentence (a file failure with its path), without the
// exception's kind.
QString textoDaFalha(std::exception_ptr e);
