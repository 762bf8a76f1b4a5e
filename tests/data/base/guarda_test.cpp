#include "data/base/guarda.h"
#include "data/base/erros.h"
#include "support/rodar.h"

#include <QCoroSignal>
#include <QObject>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Something that may be awaited: the coroutines below wait for its signal.
class Sinal : public QObject {
  Q_OBJECT
Q_SIGNALS:
  void veio();
};

class Dono : public QObject {
public:
  explicit Dono(Sinal &s, int &passos) : _s(s), _passos(passos) {}

  QCoro::Task<void> semValor() {
    Guarda eu(this);
    GUARDADO(eu, co_await qCoro(&_s, &Sinal::veio));
    ++_passos;  // touches the object after the wait
    co_return;
  }
  QCoro::Task<int> comValor() {
    Guarda eu(this, -1);
    GUARDADO(eu, co_await qCoro(&_s, &Sinal::veio));
    ++_passos;
    co_return 1;
  }
  QCoro::Task<int> lancando() {
    Guarda eu(this, []() -> int { throw ErroDeEstado(QStringLiteral("descartado")); });
    GUARDADO(eu, co_await qCoro(&_s, &Sinal::veio));
    ++_passos;
    co_return 1;
  }

private:
  Sinal &_s;
  int &_passos;
};

QCoro::Task<int> comoInteiro(QCoro::Task<void> t) {
  co_await std::move(t);
  co_return 0;
}

} // namespace

// Each form: the object alive goes on after the wait; the object destroyed
// during the wait ends the coroutine with the guard's end, touching nothing.
TEST(Guarda, DepoisDaEsperaSegueOuTerminaConformeODono) {
  struct Caso {
    const char *nome;
    std::function<QCoro::Task<int>(Dono &)> rodarEm;
    int vivo;
    std::optional<int> morto;  // none: the coroutine throws
  };
  const std::vector<Caso> casos = {
      {"void", [](Dono &d) { return comoInteiro(d.semValor()); }, 0, 0},
      {"valor", [](Dono &d) { return d.comValor(); }, 1, -1},
      {"lança", [](Dono &d) { return d.lancando(); }, 1, std::nullopt},
  };
  for (const Caso &c : casos) {
    SCOPED_TRACE(c.nome);
    for (bool destruir : {false, true}) {
      Sinal s;
      int passos = 0;
      auto dono = std::make_unique<Dono>(s, passos);
      auto tarefa = c.rodarEm(*dono);
      if (destruir) dono.reset();
      QMetaObject::invokeMethod(&s, [&s] { Q_EMIT s.veio(); }, Qt::QueuedConnection);
      if (!destruir) {
        EXPECT_EQ(rodar(std::move(tarefa)), c.vivo);
        EXPECT_EQ(passos, 1);
      } else if (c.morto) {
        EXPECT_EQ(rodar(std::move(tarefa)), *c.morto);
        EXPECT_EQ(passos, 0);
      } else {
        EXPECT_THROW(rodar(std::move(tarefa)), ErroDeEstado);
        EXPECT_EQ(passos, 0);
      }
    }
  }
}

#include "guarda_test.moc"
