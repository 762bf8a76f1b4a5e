#pragma once

// What the tasks panel reaches beyond the task store, the team coordinator
// and the recent failures (which it reads itself): the application state's
// messages, the automations and the long tasks. app/ assigns these at
// start-up and relays their changes through `mudou`. Those left empty are
// services not in this program: their tab says so.

#include "core/tarefas/tarefa.h"
#include "data/registros/message.h"

#include <QCoroTask>
#include <QObject>
#include <QUrl>
#include <functional>
#include <optional>

struct GanchosDoPainelDeTarefas {
  struct Estado {
    // The messages of the conversation open in the application state.
    std::function<QList<Message>()> mensagens;
    // The messages of a worker's child conversation; none when it is gone.
    std::function<QCoro::Task<QList<Message>>(Tarefa)> mensagensDoTrabalhador;
  } estado;

  struct Automacoes {
    // How many automations a conversation has, and how many in all.
    std::function<int(QString conversaId)> daConversa;
    std::function<int()> todas;
    // The automations panel, given `conversaId` and `mostrarTodas`.
    std::function<QUrl()> painel;
  } automacoes;

  struct Missoes {
    // Whether the conversation has a long task still shown, and the
    // conversations of the missions that do, in the missions' order.
    std::function<bool(QString conversaId)> visivel;
    std::function<QStringList()> conversasVisiveis;
    // The long-task card, given `conversaId`.
    std::function<QUrl()> cartao;
  } missoes;
};

class ServicosDoPainelDeTarefas : public QObject {
  Q_OBJECT
public:
  static ServicosDoPainelDeTarefas &instance();

  GanchosDoPainelDeTarefas ganchos;

  // The tab the next, or the shown, tasks panel opens: "agora", "longa",
  // "historico" or "automacoes". A panel takes it and clears it.
  std::optional<QString> pedidoDeAba() const { return _pedido; }
  void pedirAba(std::optional<QString> aba);

Q_SIGNALS:
  // Something the hooks read changed.
  void mudou();
  void pedidoDeAbaMudou();

private:
  std::optional<QString> _pedido;
};
