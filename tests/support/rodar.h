#pragma once

#include <QCoroTask>
#include <exception>
#include <optional>
#include <utility>

namespace rodar_detalhe {
// QCoro's waitFor never returns when the task throws; catch it here instead.
template <typename T>
QCoro::Task<std::optional<T>> capturar(QCoro::Task<T> tarefa, std::exception_ptr &erro) {
  try {
    co_return co_await std::move(tarefa);
  } catch (...) {
    erro = std::current_exception();
  }
  co_return std::nullopt;
}
inline QCoro::Task<bool> capturar(QCoro::Task<void> tarefa, std::exception_ptr &erro) {
  try {
    co_await std::move(tarefa);
  } catch (...) {
    erro = std::current_exception();
  }
  co_return true;
}
} // namespace rodar_detalhe

// Runs a task to completion on a nested event loop and answers its value;
// an exception of the task propagates.
template <typename T> T rodar(QCoro::Task<T> &&tarefa) {
  std::exception_ptr erro;
  auto r = QCoro::waitFor(rodar_detalhe::capturar(std::move(tarefa), erro));
  if (erro) std::rethrow_exception(erro);
  return std::move(*r);
}
inline void rodar(QCoro::Task<void> &&tarefa) {
  std::exception_ptr erro;
  QCoro::waitFor(rodar_detalhe::capturar(std::move(tarefa), erro));
  if (erro) std::rethrow_exception(erro);
}
