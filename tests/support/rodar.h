#pragma once

#include <QEventLoop>
#include <QCoroTask>
#include <exception>
#include <optional>
#include <utility>

// Runs a task to completion on a nested event loop and answers its value;
// an exception of the task propagates. (QCoro::waitFor never returns when
// the task throws, so the loop is driven here.)
template <typename T> T rodar(QCoro::Task<T> &&tarefa) {
  QEventLoop loop;
  bool fim = false;
  std::optional<T> valor;
  std::exception_ptr erro;
  auto corpo = [&]() -> QCoro::Task<void> {
    try {
      valor.emplace(co_await std::move(tarefa));
    } catch (...) {
      erro = std::current_exception();
    }
    fim = true;
    loop.quit();
  };
  auto t = corpo();
  if (!fim) loop.exec();
  if (erro) std::rethrow_exception(erro);
  return std::move(*valor);
}

inline void rodar(QCoro::Task<void> &&tarefa) {
  QEventLoop loop;
  bool fim = false;
  std::exception_ptr erro;
  auto corpo = [&]() -> QCoro::Task<void> {
    try {
      co_await std::move(tarefa);
    } catch (...) {
      erro = std::current_exception();
    }
    fim = true;
    loop.quit();
  };
  auto t = corpo();
  if (!fim) loop.exec();
  if (erro) std::rethrow_exception(erro);
}
