#pragma once

#include <QCoroTask>

#include <algorithm>
#include <vector>

// The coroutines a screen starts from QML, held until they end instead of
// being dropped as they start. One still waiting when its screen goes
// returns at its next step (each holds a Guarda of the screen).
class TarefasDaTela {
public:
  void iniciar(QCoro::Task<void> tarefa) {
    std::erase_if(_tarefas, [](const QCoro::Task<void> &t) { return t.isReady(); });
    if (!tarefa.isReady()) _tarefas.push_back(std::move(tarefa));
  }

private:
  std::vector<QCoro::Task<void>> _tarefas;
};
