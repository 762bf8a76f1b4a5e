#pragma once

#include <QCoroTask>
#include <utility>

// Runs a task to completion on a nested event loop and answers its value;
// an exception of the task propagates.
template <typename T> T rodar(QCoro::Task<T> &&tarefa) {
  return QCoro::waitFor(std::move(tarefa));
}
inline void rodar(QCoro::Task<void> &&tarefa) { QCoro::waitFor(std::move(tarefa)); }
