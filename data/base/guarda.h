#pragma once

// Coroutines of an object that may be destroyed while they wait.
//
// Such a coroutine holds a Guarda of its object and waits through GUARDADO:
// when the wait is over and the object is gone, the coroutine returns at once
// with the guard's end (nothing for a task of void; the given value, or what
// the given function answers or throws, for the others).
//
//   Guarda eu(this);                                   // QCoro::Task<void>
//   GUARDADO(eu, co_await db.upsertMessage(m));
//   GUARDADO(eu, const auto linha = co_await db.getConversation(id));
//
//   Guarda eu(this, false);                            // QCoro::Task<bool>
//   Guarda eu(this, [] { throw ErroDeEstado(...); });  // the caller must know
//
// GUARDADO is two statements (so a declaration stays in scope): give it a line
// of its own, never the body of an unbraced if.

#include <QPointer>

#include <type_traits>
#include <utility>

template <class Dono, class Fim = void>
class Guarda {
  struct Nada {};
  using Guardado = std::conditional_t<std::is_void_v<Fim>, Nada, Fim>;

public:
  explicit Guarda(Dono *dono) requires std::is_void_v<Fim> : _dono(dono) {}
  Guarda(Dono *dono, Guardado fim) requires(!std::is_void_v<Fim>)
      : _dono(dono), _fim(std::move(fim)) {}

  explicit operator bool() const { return !_dono.isNull(); }
  Dono *operator->() const { return _dono.data(); }
  Dono &operator*() const { return *_dono; }

  // What the coroutine answers once its object is gone.
  decltype(auto) fim() const {
    if constexpr (std::is_void_v<Fim>) return;
    else if constexpr (std::is_invocable_v<const Fim &>) return _fim();
    else return Fim(_fim);
  }

private:
  QPointer<Dono> _dono;
  [[no_unique_address]] Guardado _fim{};
};

template <class Dono>
Guarda(Dono *) -> Guarda<Dono>;
template <class Dono, class Fim>
Guarda(Dono *, Fim) -> Guarda<Dono, Fim>;

#define GUARDADO(guarda, ...)                                                                      \
  __VA_ARGS__;                                                                                     \
  if (!(guarda)) co_return (guarda).fim()
