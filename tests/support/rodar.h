#pragma once

#include <QCoroTask>
#include <exception>
#include <optional>
#include <utility>

namespace rodar_detalhe {

// QCoro's waitFor never leaves its loop when the task throws, so the failure
// is caught here and thrown again outside.
template <typename T>
QCoro::Task<std::optional<T>> capturar(QCoro::Task<T> tarefa, std::exception_ptr *falha) {
  try {
    co_return co_await std::move(tarefa);
  } catch (...) {
    *falha = std::current_exception();
  }
  co_return std::nullopt;
}

inline QCoro::Task<bool> capturarVoid(QCoro::Task<void> tarefa, std::exception_ptr *falha) {
  try {
    co_await std::move(tarefa);
  } catch (...) {
    *falha = std::current_exception();
  }
  co_return true;
}

} // namespace rodar_detalhe

// Runs a task to completion on a nested event loop and answers its value;
// an exception of the task propagates.
template <typename T> T rodar(QCoro::Task<T> &&tarefa) {
  std::exception_ptr falha;
  std::optional<T> valor = QCoro::waitFor(rodar_detalhe::capturar<T>(std::move(tarefa), &falha));
  if (falha) std::rethrow_exception(falha);
  return std::move(*valor);
}
inline void rodar(QCoro::Task<void> &&tarefa) {
  std::exception_ptr falha;
  QCoro::waitFor(rodar_detalhe::capturarVoid(std::move(tarefa), &falha));
  if (falha) std::rethrow_exception(falha);
}
