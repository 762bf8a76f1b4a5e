#pragma once

#include <QString>
#include <stdexcept>

// A state that an operation refuses (a message of another conversation in a
// snapshot, a reader window asked to write, a failed integrity check).
class ErroDeEstado : public std::runtime_error {
public:
  explicit ErroDeEstado(const QString &mensagem) : std::runtime_error(mensagem.toStdString()) {}
  QString texto() const { return QString::fromStdString(what()); }
};
