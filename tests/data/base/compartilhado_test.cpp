/*
 * Checks that content left pending before a receiver registers is delivered once, on registration.
 */
#include "data/base/compartilhado.h"

#include <gtest/gtest.h>

TEST(Compartilhado, ReceptorRecebePendentesUmaVez) {
  Compartilhado c;
  // With parts also pending, the receiver gets an empty text, and this one is cleared undelivered.
  c.textoPendente = QStringLiteral("ignorado");
  c.partesPendentes = {ContentPart::text(QStringLiteral("a"))};
  int chamadas = 0;
  QList<ContentPart> recebidas;
  c.aoChegar([&](const QString &t, const QList<ContentPart> &p) {
    ++chamadas;
    EXPECT_TRUE(t.isEmpty());
    recebidas = p;
  });
  EXPECT_EQ(chamadas, 1);
  ASSERT_EQ(recebidas.size(), 1);
  EXPECT_EQ(recebidas[0].texto, QStringLiteral("a"));
  EXPECT_TRUE(c.partesPendentes.isEmpty());
  EXPECT_TRUE(c.textoPendente.isEmpty());
  // Nothing is pending any more, so registering again must not call the receiver.
  c.aoChegar([&](const QString &, const QList<ContentPart> &) { ++chamadas; });
  EXPECT_EQ(chamadas, 1);
}
