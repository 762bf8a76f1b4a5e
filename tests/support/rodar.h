#pragma once

#include <QCoroTask>
#include <exception>
#include <optional>
#include <utility>

namespace rodar_detalhe {
// QCoro::waitFor never returns when the task throws, so the exception is
// caught inside and rethrown after the loop ends.
template <typename T>
QCoro::Task<void> guardar(QCoro::Task<T> tarefa, std::optional<T> &valor, std::exception_ptr &erro) {
  try {
    valor.emplace(co_await std::move(tarefa));
  } catch (...) {
    erro = std::current_exception();
  }
}
inline QCoro::Task<void> guardar(QCoro::Task<void> tarefa, std::exception_ptr &erro) {
  try {
    co_await std::move(tarefa);
  } catch (...) {
    erro = std::current_exception();
  }
}
} // namespace rodar_detalhe

// Runs a task to completion on a nested event loop and answers its value;
// an exception of the task propagates.
template <typename T> T rodar(QCoro::Task<T> &&tarefa) {
  std::optional<T> valor;
  std::exception_ptr erro;
  QCoro::waitFor(rodar_detalhe::guardar(std::move(tarefa), valor, erro));
  if (erro) std::rethrow_exception(erro);
  return std::move(*valor);
}
inline void rodar(QCoro::Task<void> &&tarefa) {
  std::exception_ptr erro;
  QCoro::waitFor(rodar_detalhe::guardar(std::move(tarefa), erro));
  if (erro) std::rethrow_exception(erro);
}
