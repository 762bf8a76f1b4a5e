#pragma once

// Waits for a task at most a given time. Past it the caller goes on with
// nothing and the task runs to its own end unobserved; whatever it answers
// then is dropped.

#include "data/base/espera.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QPointer>
#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

namespace com_prazo {
struct Vazio {};
template <class T> using Valor = std::conditional_t<std::is_void_v<T>, Vazio, T>;

template <class T> struct Estado {
  std::optional<Valor<T>> valor;
  std::exception_ptr erro;
  bool feito = false;
  std::function<void()> aviso;
};

template <class T> QCoro::Task<void> acompanhar(QCoro::Task<T> tarefa, std::shared_ptr<Estado<T>> e) {
  try {
    if constexpr (std::is_void_v<T>) {
      co_await std::move(tarefa);
      e->valor.emplace();
    } else {
      T v = co_await std::move(tarefa);
      e->valor.emplace(std::move(v));
    }
  } catch (...) {
    e->erro = std::current_exception();
  }
  e->feito = true;
  if (e->aviso) e->aviso();
}
} // namespace com_prazo

// The task's value (an empty `Vazio` for a task of void), or none when `prazo`
// passed first; its failure is rethrown.
template <class T>
QCoro::Task<std::optional<com_prazo::Valor<T>>> comPrazo(QCoro::Task<T> tarefa, std::chrono::milliseconds prazo) {
  auto e = std::make_shared<com_prazo::Estado<T>>();
  com_prazo::acompanhar<T>(std::move(tarefa), e);
  if (!e->feito) {
    const std::function<void(QObject *, Espera::Chegou)> ligar = [e](QObject *ctx, Espera::Chegou chegou) {
      e->aviso = [vivo = QPointer<QObject>(ctx), chegou] {
        if (vivo) chegou();
      };
    };
    const std::function<bool()> pronto = [e] { return e->feito; };
    Espera espera(QCoreApplication::instance(), static_cast<int>(prazo.count()), ligar, pronto);
    co_await espera;
    e->aviso = {};
  }
  if (!e->feito) co_return std::nullopt;
  if (e->erro) std::rethrow_exception(e->erro);
  co_return std::move(e->valor);
}
