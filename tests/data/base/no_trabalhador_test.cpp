#include "data/base/no_trabalhador.h"
#include "support/rodar.h"

#include <QThread>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

// Counts its copies, and where it was made.
struct Contado {
  static inline int copias = 0;
  Qt::HANDLE fio = QThread::currentThreadId();
  Contado() = default;
  Contado(const Contado &o) : fio(o.fio) { ++copias; }
  Contado(Contado &&) noexcept = default;
  Contado &operator=(const Contado &) = delete;
  Contado &operator=(Contado &&) noexcept = default;
};

} // namespace

TEST(NoTrabalhador, OResultadoVemDoPoolSemCopia) {
  Contado::copias = 0;
  auto tarefa = noTrabalhador([] { return Contado(); });
  const Contado c = rodar(std::move(tarefa));
  EXPECT_NE(c.fio, QThread::currentThreadId());
  EXPECT_EQ(Contado::copias, 0);

  // A move-only result, and state the work changes.
  auto unico = noTrabalhador([n = 41]() mutable { return std::make_unique<int>(++n); });
  EXPECT_EQ(*rodar(std::move(unico)), 42);
}

TEST(NoTrabalhador, AFalhaDoTrabalhoChegaAQuemEspera) {
  auto tarefa = noTrabalhador([]() -> int { throw std::runtime_error("sem disco"); });
  try {
    rodar(std::move(tarefa));
    FAIL() << "a falha não chegou";
  } catch (const std::runtime_error &e) {
    EXPECT_STREQ(e.what(), "sem disco");
  }
}
