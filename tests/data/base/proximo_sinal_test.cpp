#include "data/base/proximo_sinal.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <gtest/gtest.h>
#include <memory>

namespace {
QCoro::Task<void> esperarNome(QObject *emissor, int *acordou) {
  co_await ProximoSinal(emissor, &QObject::objectNameChanged);
  ++*acordou;
}

void rodarEventos() {
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
} // namespace

TEST(ProximoSinal, AcordaUmaVezDoLacoEQuandoOEmissorSeVai) {
  auto emissor = std::make_unique<QObject>();
  int acordou = 0;
  auto primeira = esperarNome(emissor.get(), &acordou);
  emissor->setObjectName(QStringLiteral("a"));
  emissor->setObjectName(QStringLiteral("b"));
  // Never inside the emission, and once for the two.
  EXPECT_EQ(acordou, 0);
  rodarEventos();
  EXPECT_EQ(acordou, 1);
  EXPECT_TRUE(primeira.isReady());

  auto segunda = esperarNome(emissor.get(), &acordou);
  emissor.reset();
  rodarEventos();
  EXPECT_EQ(acordou, 2);
  EXPECT_TRUE(segunda.isReady());

  // An emitter already gone does not suspend.
  auto terceira = esperarNome(nullptr, &acordou);
  EXPECT_EQ(acordou, 3);
  EXPECT_TRUE(terceira.isReady());
}
