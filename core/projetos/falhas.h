#pragma once

#include "data/base/erros.h"
#include "llm/imagens.h"  // ErroDeFormato

#include <QString>
#include <stdexcept>

// Failures of the project gate and the tools, each with the person's
// sentence. The tools' results name the kind in front of the sentence, as
// "Exception: " for a plain failure, "FormatException: " for a bad argument
// and "Bad state: " for a refused state (`ErroDeEstado`).
class Falha : public std::runtime_error {
public:
  explicit Falha(const QString &mensagem) : std::runtime_error(mensagem.toStdString()) {}
  QString texto() const { return QString::fromStdString(what()); }
};


// The exception's text with its kind prefix; a refusal or an unknown failure
// keeps its own text.
QString textoDaFalha(std::exception_ptr e);
