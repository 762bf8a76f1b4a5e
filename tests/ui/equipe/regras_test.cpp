#include "ui/equipe/fotos_da_equipe.h"
#include "ui/equipe/regras_da_equipe.h"

#include <QBuffer>
#include <QImage>
#include <gtest/gtest.h>

using namespace regras_equipe;

TEST(RegrasDaEquipe, CorDaSemente) {
  EXPECT_EQ(corDe(QString()).rgba(), 0xFF2563EBu);
  // The letter is 97, and 97 mod 8 = 1, so it shares an entry with "ab" below.
  EXPECT_EQ(corDe(QStringLiteral("a")).rgba(), 0xFF7C3AEDu);
  // 31 × 97 + 98 = 3105, 3105 mod 8 = 1.
  EXPECT_EQ(corDe(QStringLiteral("ab")).rgba(), 0xFF7C3AEDu);
  EXPECT_EQ(corDe(QStringLiteral("u-1")), corDe(QStringLiteral("u-1")));
  // A long seed wraps around 32 bits and still lands in the palette.
  const QColor longa = corDe(QString(10000, u'z'));
  EXPECT_EQ(longa.alpha(), 255);
}

// The lists are compared in order. The blocked flag changes only the last entry, and the owner's
// menu offers the role the other person does not have: "admin" for a member, "membro" for an
// admin. An admin can remove a member but not another admin or the owner.
TEST(RegrasDaEquipe, MenuDoMembro) {
  struct Caso {
    const char *eu, *alvo;
    bool bloqueado;
    QStringList menu;
  } casos[] = {
      {"dono", "membro", false, {"direta", "admin", "transferir", "remover", "bloquear"}},
      {"dono", "admin", true, {"direta", "membro", "transferir", "remover", "desbloquear"}},
      {"admin", "dono", false, {"direta", "bloquear"}},
      {"admin", "admin", false, {"direta", "bloquear"}},
      {"admin", "membro", false, {"direta", "remover", "bloquear"}},
      {"membro", "dono", false, {"direta", "bloquear"}},
      {"membro", "membro", true, {"direta", "desbloquear"}},
  };
  for (const Caso &c : casos)
    EXPECT_EQ(menuDoMembro(QString::fromLatin1(c.eu), QString::fromLatin1(c.alvo), c.bloqueado), c.menu)
        << c.eu << " " << c.alvo;
}

TEST(RegrasDaEquipe, TextosETeto) {
  EXPECT_EQ(rotuloDoPapel(QStringLiteral("dono")), QStringLiteral("Dono"));
  EXPECT_EQ(rotuloDoPapel(QStringLiteral("qualquer")), QStringLiteral("Membro"));
  EXPECT_EQ(rotuloDaAcao(QStringLiteral("equipe_paga")), QStringLiteral("mudou \"a equipe paga\":"));
  EXPECT_EQ(rotuloDaAcao(QStringLiteral("novo_codigo")), QStringLiteral("novo_codigo"));
  EXPECT_EQ(resumoDaEquipe(3, 0, QStringLiteral("membro")), QStringLiteral("3 membros"));
  EXPECT_EQ(resumoDaEquipe(3, 2, QStringLiteral("dono")), QStringLiteral("3 membros · 2 online · Dono"));
  EXPECT_EQ(tetoDigitado(QStringLiteral(" 5000 ")), 5000);
  // Zero is a limit like any other, so the result must be told apart by whether it holds a value,
  // not by the number. The last text in the loop below has too many digits for 64 bits and is
  // refused, not wrapped.
  EXPECT_EQ(tetoDigitado(QStringLiteral("0")), 0);
  for (const char *ruim : {"abc", "10k", "-1", "1.5", "", "  ", "99999999999999999999"})
    EXPECT_FALSE(tetoDigitado(QString::fromLatin1(ruim))) << ruim;
}

TEST(RegrasDaEquipe, FotoDecodificadaNoTamanhoPedido) {
  auto png = [](int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::blue);
    QByteArray b;
    QBuffer buf(&b);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return b;
  };
  // The photo is scaled to cover the square: the short side goes from 200 to 120, a factor of 0.6,
  // so the long one goes from 400 to 240. The smaller photo on the next line is not enlarged.
  EXPECT_EQ(ProvedorDeFotosDaEquipe::decodificar(png(400, 200), QSize(120, 120)).size(), QSize(240, 120));
  EXPECT_EQ(ProvedorDeFotosDaEquipe::decodificar(png(60, 60), QSize(120, 120)).size(), QSize(60, 60));
  EXPECT_TRUE(ProvedorDeFotosDaEquipe::decodificar("não é imagem", QSize(120, 120)).isNull());
  // Refused for its width, although 9000 × 10 is few pixels in all.
  EXPECT_TRUE(ProvedorDeFotosDaEquipe::decodificar(png(9000, 10), QSize(120, 120)).isNull());
  // Cut round: the corners are clear, the centre is the picture.
  const QImage redonda = ProvedorDeFotosDaEquipe::emCirculo(QImage::fromData(png(400, 200)), 120);
  ASSERT_EQ(redonda.size(), QSize(120, 120));
  // Pixel (1, 1) is about 83 from the centre at (60, 60), outside the radius of 60.
  EXPECT_EQ(qAlpha(redonda.pixel(1, 1)), 0);
  EXPECT_EQ(redonda.pixelColor(60, 60), QColor(Qt::blue));
}
