#pragma once

// The tasks panel's rules as pure functions: a task's look and meta line,
// the time texts, the count badge, and an agentic turn's state and stage.

#include "core/tarefas/tarefa.h"
#include "data/registros/message.h"

#include <QString>
#include <QStringList>

namespace painel_tarefas {

// Colour names the view maps to the theme: "erro", "verde", "ardosia",
// "primaria", "mudo".
struct VisualDaTarefa {
  QString cor;
  QString icone;
  QString rotulo;  // the source text; translated at display
  bool operator==(const VisualDaTarefa &) const = default;
};
VisualDaTarefa visualDe(const Tarefa &t);

// "42s", "12min 3s".
QString tempo(qint64 ms);
// The local hour and minute, "09:05".
QString horario(qint64 epochMs);
// State, elapsed time, exit status and "SSH", translated, joined by " · ".
QString metaDaTarefa(const Tarefa &t, qint64 agora);
// A tab's badge: nothing for 0, "99+" past 99.
QString seloDaContagem(int n);
// "Tokens usados": the tokens used, "/" and the budget when there is one.
QString tokensDe(const Tarefa &t);
// The inherited gates whose value is "permitir".
int permissoesPermitidas(const Tarefa &t);
// The name of the profile copy a worker carries; empty for none.
QString perfilDe(const Tarefa &t);
// An event's icon and colour: a failure, a checkpoint or a plain step.
struct IconeDoEvento {
  QString icone;
  QString cor;
};
IconeDoEvento iconeDoEvento(const EventoTarefa &e);

enum class EstadoDaExecucao { viva, concluida, falhou, parada };
EstadoDaExecucao estadoDaExecucao(const Message &m);
// The stage line of a turn's row, translated.
QString etapaDaExecucao(const Message &m);

} // namespace painel_tarefas
