// A termination request the system counts as answered when the call returns:
// the shut-down order runs to its end, on the event loop, before it returns.
#include "app/pedido_de_encerramento.h"

#include <QCoreApplication>
#include <QCoroTimer>
#include <QTimer>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// Runs `dentro` from inside the application's own loop, as a window message is.
void dentroDoLaco(const std::function<void()> &dentro) {
  QTimer::singleShot(0, dentro);
  QTimer::singleShot(5000, [] { QCoreApplication::exit(2); });  // a broken case still ends
  EXPECT_EQ(QCoreApplication::exec(), 0);
}

} // namespace

TEST(EncerrarAntesDeResponder, AOrdemTerminaAntesDaResposta) {
  QStringList passos;
  std::optional<bool> aTempo;
  dentroDoLaco([&] {
    aTempo = encerrarAntesDeResponder(
        [&] {
          [](QStringList &p) -> QCoro::Task<void> {
            p << QStringLiteral("começou");
            co_await QCoro::sleepFor(30ms);  // a wait of the order, on the loop
            p << QStringLiteral("gravou");
            QCoreApplication::quit();
          }(passos);
        },
        3s);
    passos << QStringLiteral("respondeu");
  });
  EXPECT_EQ(aTempo, true);
  EXPECT_EQ(passos, (QStringList{QStringLiteral("começou"), QStringLiteral("gravou"), QStringLiteral("respondeu")}));
}

TEST(EncerrarAntesDeResponder, UmaOrdemQueNaoTerminaNaoPrendeARespostaAlemDoPrazo) {
  std::optional<bool> aTempo;
  dentroDoLaco([&] {
    aTempo = encerrarAntesDeResponder([] {}, 50ms);
    QCoreApplication::quit();
  });
  EXPECT_EQ(aTempo, false);
}

TEST(EncerrarAntesDeResponder, UmaOrdemQueSaiDeImediatoTambemConta) {
  std::optional<bool> aTempo;
  dentroDoLaco([&] { aTempo = encerrarAntesDeResponder([] { QCoreApplication::quit(); }, 3s); });
  EXPECT_EQ(aTempo, true);
}
