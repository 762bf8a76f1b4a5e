#pragma once

// Which background work belongs to a conversation and whether it is current
// or finished: pure selections over a task list and a message list, and the
// conversation's recent failures the person has not seen yet.

#include "core/tarefas/tarefa.h"
#include "data/registros/message.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <functional>
#include <optional>

// A failed task: "falhou", or "terminou" with an exit status other than 0.
bool tarefaFalhou(const Tarefa &t);

// With `global` every item; otherwise those of the trimmed conversation id
// (none for a blank one). Input order is kept.
QList<Tarefa> tarefasVisiveisParaConversa(const QList<Tarefa> &tarefas, const std::optional<QString> &conversaId,
                                          bool global);
QList<Tarefa> tarefasAtuaisParaConversa(const QList<Tarefa> &tarefas, const std::optional<QString> &conversaId,
                                        bool global);
QList<Tarefa> tarefasHistoricasParaConversa(const QList<Tarefa> &tarefas, const std::optional<QString> &conversaId,
                                            bool global);

// An agentic turn: a message with an execution record.
QList<Message> execucoesVisiveisParaConversa(const QList<Message> &mensagens, const std::optional<QString> &conversaId,
                                             bool global);
// One turn per resume chain, its most recent, newest first.
QList<Message> execucoesAgrupadasParaConversa(const QList<Message> &mensagens, const std::optional<QString> &conversaId,
                                              bool global);
QList<Message> execucoesAtuaisParaConversa(const QList<Message> &mensagens, const std::optional<QString> &conversaId,
                                           bool global);
// Turns rebuilt from the tool actions of answers older than the execution
// record, newest first.
QList<Message> execucoesLegadasIndexadasParaConversa(const QList<Message> &mensagens,
                                                     const std::optional<QString> &conversaId, bool global);

// Live: an active stage while the message still streams.
bool execucaoEstaViva(const Message &m);
// The record's update time when it has one, else the message's.
qint64 momentoDaExecucao(const Message &m);

// The tasks as a paired executor's panel reads them: the first 50 of a
// conversation, each with its newest 30 events; and the task a control
// request names (its id trimmed), if the conversation has it.
Json tarefaParaExecutor(const Tarefa &t);
Json tarefasParaExecutor(const QList<Tarefa> &daConversa);
std::optional<Tarefa> tarefaDoPedidoDoExecutor(const QList<Tarefa> &daConversa, const QString &taskId);

// The failed tasks of the last 2 hours of a conversation that no tasks
// panel of it has shown yet. The seen set lives as long as the process.
class FalhasRecentes : public QObject {
  Q_OBJECT
public:
  using TarefasDaConversa = std::function<QList<Tarefa>(const QString &conversaId)>;
  // Unset: the process's task store and clock.
  explicit FalhasRecentes(TarefasDaConversa tarefas = {}, std::function<qint64()> agora = {},
                          QObject *parent = nullptr);
  static FalhasRecentes &instance();

  int naoVistas(const QString &conversaId) const;
  void marcarVistas(const QString &conversaId);

Q_SIGNALS:
  void mudou();

private:
  QList<Tarefa> _daConversa(const QString &id) const;
  TarefasDaConversa _tarefas;
  std::function<qint64()> _agora;
  QSet<QString> _vistas;
};
