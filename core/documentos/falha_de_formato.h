#pragma once

#include <QString>

#include <stdexcept>

// A document, workbook or notebook operation refused its input; carries
// the person's sentence.
class FalhaDeFormato : public std::runtime_error {
public:
  explicit FalhaDeFormato(const QString &mensagem) : std::runtime_error(mensagem.toStdString()) {}
  QString texto() const { return QString::fromStdString(what()); }
};
