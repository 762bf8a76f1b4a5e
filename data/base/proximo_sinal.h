#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <coroutine>
#include <memory>
#include <optional>
#include <tuple>
#include <type_traits>
#include <utility>

namespace proximo_sinal_detalhe {
template <typename... A> struct Valor {
  using tipo = std::tuple<std::remove_cvref_t<A>...>;
};
template <typename A> struct Valor<A> {
  using tipo = std::remove_cvref_t<A>;
};
template <> struct Valor<> {
  using tipo = void;
};

template <typename> struct DoSinal;
template <typename R, typename C, typename... A> struct DoSinal<R (C::*)(A...)> {
  using tipo = typename Valor<A...>::tipo;
};

struct Qualquer {
  template <typename... A> bool operator()(const A &...) const { return true; }
};
} // namespace proximo_sinal_detalhe

// Waits for the next emission of `sinal` that `aceita` lets through (or the
// emitter's end) and resumes the coroutine once, from the event loop of the
// thread that waits. Gives the signal's arguments like QCoro: nothing, the one
// value, or a tuple, empty when the emitter went away first.
//
// In place of QCoro 0.8's `co_await qCoro(obj, &sinal)`: that wait is reached
// by every emission queued before it resumed, so two emissions in a row
// resumed it a second time after it had already ended.
template <typename Emissor, typename Sinal, typename Filtro = proximo_sinal_detalhe::Qualquer>
class ProximoSinal {
  using Valor = typename proximo_sinal_detalhe::DoSinal<Sinal>::tipo;
  static constexpr bool semValor = std::is_void_v<Valor>;
  using Guardado = std::conditional_t<semValor, bool, Valor>;

  struct Estado {
    bool feito = false;
    std::optional<Guardado> valor;
  };

public:
  ProximoSinal(Emissor *emissor, Sinal sinal, Filtro aceita = {})
      : _emissor(emissor), _sinal(sinal), _aceita(std::move(aceita)) {}

  bool await_ready() const noexcept { return _emissor.isNull(); }

  void await_suspend(std::coroutine_handle<> h) {
    // One receiver per wait, gone soon after the first link that fires.
    auto *ctx = new QObject;
    auto retomar = [ctx, h] {
      QMetaObject::invokeMethod(
          ctx,
          [ctx, h] {
            ctx->deleteLater();
            h.resume();
          },
          Qt::QueuedConnection);
    };
    QObject::connect(_emissor.data(), _sinal, ctx,
                     [e = _estado, aceita = _aceita, retomar](const auto &...args) {
                       if (e->feito || !aceita(args...)) return;
                       e->feito = true;
                       if constexpr (semValor) e->valor = true;
                       else if constexpr (sizeof...(args) == 1) e->valor.emplace(args...);
                       else e->valor.emplace(std::tuple(args...));
                       retomar();
                     });
    QObject::connect(_emissor.data(), &QObject::destroyed, ctx, [e = _estado, retomar] {
      if (std::exchange(e->feito, true)) return;
      retomar();
    });
  }

  auto await_resume() noexcept {
    if constexpr (semValor) return;
    else return std::move(_estado->valor);
  }

private:
  QPointer<Emissor> _emissor;
  Sinal _sinal;
  Filtro _aceita;
  std::shared_ptr<Estado> _estado = std::make_shared<Estado>();
};
