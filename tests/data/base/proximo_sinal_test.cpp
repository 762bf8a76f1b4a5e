#include "data/base/proximo_sinal.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QCoroTask>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <tuple>

namespace {
QCoro::Task<void> esperarNome(QObject *emissor, int *acordou) {
  co_await ProximoSinal(emissor, &QObject::objectNameChanged);
  ++*acordou;
}

// Many answers in one turn: the first one the filter lets through is given,
// once, with the signal's arguments.
QCoro::Task<void> esperarCanal(QIODevice *emissor, int canal, int *acordou,
                               std::optional<std::tuple<int, qint64>> *visto) {
  *visto = co_await ProximoSinal(emissor, &QIODevice::channelBytesWritten,
                                 [canal](int c, qint64) { return c == canal; });
  ++*acordou;
}

QCoro::Task<void> esperarBytes(QIODevice *emissor, int *acordou, std::optional<qint64> *visto) {
  *visto = co_await ProximoSinal(emissor, &QIODevice::bytesWritten);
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

TEST(ProximoSinal, DaOsArgumentosDaPrimeiraEmissaoQueOFiltroAceita) {
  auto emissor = std::make_unique<QBuffer>();
  int acordou = 0;
  std::optional<std::tuple<int, qint64>> canal;
  std::optional<qint64> bytes;
  auto um = esperarCanal(emissor.get(), 1, &acordou, &canal);
  auto todos = esperarBytes(emissor.get(), &acordou, &bytes);
  Q_EMIT emissor->channelBytesWritten(0, 10);
  Q_EMIT emissor->channelBytesWritten(1, 20);
  Q_EMIT emissor->channelBytesWritten(1, 30);
  Q_EMIT emissor->bytesWritten(5);
  Q_EMIT emissor->bytesWritten(6);
  rodarEventos();
  EXPECT_EQ(acordou, 2);
  EXPECT_EQ(canal, std::make_tuple(1, qint64(20)));
  EXPECT_EQ(bytes, qint64(5));

  // Its end gives nothing.
  bytes = 7;
  auto orfa = esperarBytes(emissor.get(), &acordou, &bytes);
  emissor.reset();
  rodarEventos();
  EXPECT_EQ(acordou, 3);
  EXPECT_FALSE(bytes.has_value());
}
