#pragma once

#include "data/banco/trabalhador_sql.h"
#include "support/rodar.h"

// `rodar` for a job of a store's worker.
template <typename T> QCoro::Task<T> comoTarefa(Pendente<T> p) {
  if constexpr (std::is_void_v<T>) co_await p;
  else co_return co_await p;
}
template <typename T> T rodar(Pendente<T> &&p) { return rodar(comoTarefa<T>(std::move(p))); }
