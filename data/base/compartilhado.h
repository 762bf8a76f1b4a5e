#pragma once

#include "data/registros/content_part.h"

#include <QList>
#include <QString>
#include <functional>

// Intake of content shared into the program from outside. Nothing arrives on
// this platform yet; what is pending goes to the receiver once it is set.
class Compartilhado {
public:
  using Receptor = std::function<void(const QString &texto, const QList<ContentPart> &partes)>;

  static Compartilhado &instance();

  void iniciar() {}
  void aoChegar(Receptor receptor);

  QString textoPendente;
  QList<ContentPart> partesPendentes;

private:
  Receptor _receptor;
};
