#pragma once

// The long-tasks page's wording: durations, sizes and money as the page
// shows them, the options of its drop-downs and how each mission state
// looks.

#include "core/tarefas/missao_longa.h"

#include <QList>
#include <QString>

namespace tarefas_longas {

// "8h 00min", "30min 00s", "42s".
QString duracaoCurta(qint64 ms);
// "2 GB", "1.5 GB", "512 MB" from megabytes.
QString tamanho(qint64 mb);
// "R$ 12.34" from cents.
QString dinheiro(qint64 centavos);
// The cost and its ceiling: "R$ 1.00 / R$ 10.00", or "R$ 1.00 · sem teto".
QString orcamentoDaMissao(const MissaoLonga &m);
// The fixed values with the stored one among them, ascending, once each.
QList<qint64> opcoesCom(QList<qint64> fixas, qint64 atual);

struct VisualDoEstado {
  QString rotulo;  // untranslated
  // "primaria", "terciaria", "laranja", "apagada", "verde" or "erro".
  QString cor;
  QString icone;  // a name of the program's icon set
  bool vivo = false;
};
VisualDoEstado visualDoEstado(EstadoMissaoLonga e);

} // namespace tarefas_longas
