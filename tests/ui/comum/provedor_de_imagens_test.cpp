#include "ui/comum/provedor_de_imagens.h"

#include <QFile>
#include <gtest/gtest.h>

TEST(ProvedorDeImagens, TamanhoLidoSoDiminuiEGuardaAForma) {
  struct Caso {
    QSize original, pedido, lido;
  } casos[] = {
      {{144, 144}, {64, 64}, {64, 64}},
      {{144, 144}, {144, 144}, {}},     // the same size: read as it is
      {{144, 144}, {176, 176}, {}},     // never larger
      {{200, 100}, {50, 50}, {50, 25}},  // the tighter side rules
      {{200, 100}, {0, 20}, {40, 20}},   // one side asked
      {{200, 100}, {-1, -1}, {}},
      {{}, {64, 64}, {}},
  };
  for (const Caso &c : casos)
    EXPECT_EQ(ProvedorDeImagens::tamanhoLido(c.original, c.pedido), c.lido)
        << c.original.width() << "x" << c.original.height() << " <- " << c.pedido.width() << "x" << c.pedido.height();
}

// The program's icon through the provider, at the size asked, without any
// image format plugin being loaded on the way; a name outside the folder of
// pictures reads nothing.
TEST(ProvedorDeImagens, LeOIconeSemCarregarOsPluginsDeFormato) {
  // The process's mapped files (Linux); elsewhere both sides are empty.
  const auto pluginsDeFormato = [] {
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("imageformats");
  };
  const bool antes = pluginsDeFormato();
  ProvedorDeImagens p;
  QSize original;
  const QImage icone = p.requestImage(QStringLiteral("icone"), &original, QSize(64, 64));
  EXPECT_EQ(original, QSize(144, 144));
  EXPECT_EQ(icone.size(), QSize(64, 64));
  EXPECT_EQ(p.requestImage(QStringLiteral("icone"), nullptr, QSize()).size(), QSize(144, 144));
  for (const char *id : {"../icone", "icone.png", "", "Icone"})
    EXPECT_TRUE(p.requestImage(QString::fromLatin1(id), nullptr, QSize()).isNull()) << id;
  EXPECT_EQ(pluginsDeFormato(), antes) << "a format plugin was loaded";
}
