/*
 * Checks how pictures are shrunk, cached and matched to local copies, with every input built in
 * memory. Helpers at the top encode images and hand-assemble the odd ones: a JPEG with a chosen
 * orientation tag and a PNG that lies about its size. Calls that go through rodar hand back their
 * result, or throw, right there, while compactarImagemAgora is called directly. The library tests
 * share a fixture that points the global folder settings at a temporary home, so nothing lands in
 * the real one.
 */
#include "data/base/pastas.h"
#include "llm/imagens.h"
#include "support/rodar.h"

#include <QBuffer>
#include <QDir>
#include <QImageWriter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The EXPECT on the write makes a missing image plugin show up here, not as a puzzling failure in
// the test that uses the bytes.
QByteArray codificar(const QImage &img, const char *formato, int qualidade = 95) {
  QByteArray b;
  QBuffer buf(&b);
  buf.open(QIODevice::WriteOnly);
  QImageWriter w(&buf, formato);
  w.setQuality(qualidade);
  EXPECT_TRUE(w.write(img));
  return b;
}

// An EXIF APP1 segment whose IFD0 holds only the orientation, right after SOI.
QByteArray comOrientacao(const QByteArray &jpeg, quint16 orientacao, bool truncar = false) {
  // The lengths are passed explicitly because the literals hold NUL bytes, at which the plain
  // constructor would stop. "II" declares little-endian, so the numbers that follow have their low
  // byte first; the 8 is the offset of IFD0, right behind this header.
  QByteArray tiff("II*\0\x08\0\0\0", 8);
  tiff += QByteArray("\x01\0", 2);                                    // one entry
  tiff += QByteArray("\x12\x01\x03\0\x01\0\0\0", 8);                  // 0x0112 SHORT x1
  tiff += char(orientacao & 0xFF);
  tiff += char(orientacao >> 8);
  tiff += QByteArray("\0\0\0\0\0\0", 6);                              // pad + next IFD
  QByteArray app1 = QByteArray("Exif\0\0", 6) + tiff;
  // The whole segment is 32 bytes; cutting 10 leaves 22, which ends inside the directory entry
  // before its value. The length below is computed after the cut, so the JPEG structure stays
  // valid and only the EXIF content is broken.
  if (truncar) app1.chop(10);
  // A JPEG segment length counts its own two bytes but not the marker, and is big-endian, unlike
  // the TIFF data: 32 + 2 = 34 is written as 00 22.
  const int tamanho = int(app1.size()) + 2;
  QByteArray seg("\xFF\xE1", 2);
  seg += char(tamanho >> 8);
  seg += char(tamanho & 0xFF);
  seg += app1;
  return jpeg.left(2) + seg + jpeg.mid(2);
}

QImage decodificar(const QByteArray &b) { return QImage::fromData(b); }

// Bitwise CRC-32 as PNG requires it, so the forged chunks pass the decoder's checksum test and are
// judged by their content.
quint32 crc32(const QByteArray &d) {
  quint32 c = 0xFFFFFFFFu;
  for (unsigned char x : d) {
    c ^= x;
    // 0u - (c & 1u) is all ones when the low bit is set and zero otherwise, so the polynomial is
    // applied without a branch.
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
  }
  return ~c;
}

// The length counts the data alone, while the checksum covers type and data; both are big-endian.
// An empty chunk such as IEND still carries its type and checksum.
QByteArray pedacoPng(const char *tipo, const QByteArray &dados) {
  QByteArray r;
  const quint32 n = quint32(dados.size());
  for (int s : {24, 16, 8, 0}) r += char((n >> s) & 0xFF);
  const QByteArray corpo = QByteArray(tipo) + dados;
  r += corpo;
  const quint32 c = crc32(corpo);
  for (int s : {24, 16, 8, 0}) r += char((c >> s) & 0xFF);
  return r;
}

// A PNG whose header claims `lado` x `lado` pixels, with hardly any data.
QByteArray bombaPng(quint32 lado) {
  QByteArray ihdr;
  for (int k = 0; k < 2; ++k)
    for (int s : {24, 16, 8, 0}) ihdr += char((lado >> s) & 0xFF);
  // 8 bits per channel, RGBA, no interlacing: at 4 bytes a pixel a side of 20000 claims 1.6
  // billion bytes and a side of 9000 claims 324 million.
  ihdr += QByteArray("\x08\x06\0\0\0", 5);
  return QByteArray("\x89PNG\r\n\x1a\n", 8) + pedacoPng("IHDR", ihdr) +
         pedacoPng("IDAT", QByteArray("\x78\x9c\x63\0\0\0\x01\0\x01", 9)) + pedacoPng("IEND", {});
}

// Pastas is process-wide state, so the previous value is kept and put back in TearDown; otherwise
// later tests would use a deleted folder. The temporary directory goes away with the fixture,
// after that restore.
class ComBiblioteca : public ::testing::Test {
protected:
  void SetUp() override {
    antigas = Pastas::atuais();
    Pastas p = antigas;
    p.home = casa.path();
    Pastas::definir(p);
  }
  void TearDown() override { Pastas::definir(antigas); }
  QTemporaryDir casa;
  Pastas antigas;
};

} // namespace

TEST(Compactacao, FotoDeCelularDeitadaSaiEmPeSemExif) {
  // Stored 4000 x 3000 with orientation 6: shown rotated a quarter turn.
  QImage cru(4000, 3000, QImage::Format_RGB32);
  cru.fill(Qt::blue);
  for (int y = 0; y < 1500; ++y)
    for (int x = 0; x < 4000; ++x) cru.setPixel(x, y, qRgb(220, 20, 20));
  const QByteArray foto = comOrientacao(codificar(cru, "jpeg"), 6);
  const ImagemCompactada c = rodar(compactarImagemEmBytes(foto));
  // Upright the photo is 3000 x 4000; the longer side is brought to 1920, so the width is 3000 *
  // 1920 / 4000 = 1440.
  EXPECT_EQ(c.largura, 1440);
  EXPECT_EQ(c.altura, 1920);
  EXPECT_LE(c.bytes.size(), 716800);
  // The rotation is now in the pixels. A surviving orientation tag would make a viewer turn the
  // picture a second time.
  EXPECT_FALSE(c.bytes.contains(QByteArray("Exif\0\0", 6)));
  const QImage saida = decodificar(c.bytes);
  ASSERT_EQ(saida.size(), QSize(1440, 1920));
  // The stored top (red) is on the right once upright.
  EXPECT_GT(qRed(saida.pixel(1300, 960)), 150);
  EXPECT_GT(qBlue(saida.pixel(100, 960)), 150);
}

TEST(Compactacao, DimensoesTransparenciaEFormatoInvalido) {
  struct Caso {
    QSize entrada, saida;
  };
  for (const Caso &c : {Caso{{4000, 3000}, {1920, 1440}}, Caso{{3000, 4000}, {1440, 1920}}, Caso{{1920, 1920}, {1920, 1920}}}) {
    QImage img(c.entrada, QImage::Format_RGB32);
    img.fill(Qt::darkGreen);
    const ImagemCompactada r = compactarImagemAgora(codificar(img, "png"));
    EXPECT_EQ(QSize(r.largura, r.altura), c.saida) << c.entrada.width();
  }
  QImage transparente(64, 64, QImage::Format_ARGB32);
  transparente.fill(Qt::transparent);
  // The output has no alpha, so transparent areas must be painted white. The threshold of 245
  // leaves room for JPEG loss.
  const QImage branca = decodificar(compactarImagemAgora(codificar(transparente, "png")).bytes);
  EXPECT_GT(qRed(branca.pixel(10, 10)), 245);
  EXPECT_GT(qBlue(branca.pixel(10, 10)), 245);

  // The last input is a real PNG cut at 40 bytes: signature and header take 33, so the size can be
  // read but the pixels can't.
  for (const QByteArray &ruim : {QByteArray("isto é um arquivo de texto\n"), bombaPng(20000), bombaPng(9000),
                                 codificar(QImage(10, 10, QImage::Format_RGB32), "png").left(40)}) {
    try {
      rodar(compactarImagemEmBytes(ruim));
      ADD_FAILURE() << "decoded " << ruim.size();
    } catch (const ErroDeFormato &e) {
      EXPECT_EQ(e.texto(), "imagem inválida ou formato não suportado");
    }
  }
}

TEST(Compactacao, ExifEstranhoNaoDerruba) {
  QImage img(300, 200, QImage::Format_RGB32);
  img.fill(Qt::gray);
  const QByteArray base = codificar(img, "jpeg");
  // EXIF orientations run from 1 to 8, so 9 and 0xFFFF are out of range. Either way round is
  // accepted; what matters is that the image still decodes and, being small, isn't scaled.
  for (const QByteArray &b : {comOrientacao(base, 9), comOrientacao(base, 6, true), comOrientacao(base, 0xFFFF)}) {
    const ImagemCompactada r = compactarImagemAgora(b);
    EXPECT_TRUE((r.largura == 300 && r.altura == 200) || (r.largura == 200 && r.altura == 300));
  }
}

TEST(Compactacao, ImagemDetalhadaEncolheEmPassos) {
  QImage ruido(1920, 1080, QImage::Format_RGB32);
  QRandomGenerator g(7);
  for (int y = 0; y < ruido.height(); ++y) {
    auto *linha = reinterpret_cast<QRgb *>(ruido.scanLine(y));
    for (int x = 0; x < ruido.width(); ++x) linha[x] = 0xFF000000u | (g.generate() & 0xFFFFFFu);
  }
  const ImagemCompactada r = compactarImagemAgora(codificar(ruido, "png"));
  // Each width is 0.82 of the one before, rounded: 1920 gives 1574, then 1291, and so on. 1920 is
  // left out because noise, which hardly compresses, can't fit at full size.
  const QList<int> passos{1574, 1291, 1059, 868, 712};
  EXPECT_TRUE(passos.contains(r.largura)) << r.largura;
  // Shrinking may stop above the byte limit once both sides are at most 720, as at 712 wide.
  EXPECT_TRUE(r.bytes.size() <= 716800 || (r.largura <= 720 && r.altura <= 720));
}

TEST_F(ComBiblioteca, CacheGuardaCadaImagemUmaVez) {
  QImage img(40, 30, QImage::Format_RGB32);
  img.fill(Qt::red);
  const QByteArray png = codificar(img, "png");
  const QString dados = QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
  const auto a = rodar(cachearImagemRemota(dados));
  const auto b = rodar(cachearImagemRemota(dados));
  ASSERT_TRUE(a);
  EXPECT_EQ(a, b);
  EXPECT_EQ(a->mime, "image/png");
  EXPECT_TRUE(a->caminho.endsWith(QStringLiteral(".png")));
  EXPECT_EQ(QDir(QFileInfo(a->caminho).path()).entryList(QDir::Files).size(), 1);
  EXPECT_TRUE(a->caminho.contains(QStringLiteral("/.vexora/biblioteca/imagens/remotas/")));

  // The limit is exact.
  const QByteArray grande(3145728, 'x');
  EXPECT_TRUE(rodar(cachearImagemRemota(QStringLiteral("data:image/png;base64,") + QString::fromLatin1(grande.toBase64()))));
  EXPECT_FALSE(rodar(cachearImagemRemota(QStringLiteral("data:image/png;base64,") +
                                         QString::fromLatin1(QByteArray(grande + 'y').toBase64()))));
  EXPECT_FALSE(rodar(cachearImagemRemota(QStringLiteral("https://exemplo.com/a.png"))));
  EXPECT_FALSE(rodar(cachearImagemRemota(QStringLiteral("data:image/png;base64,@@@"))));

  // A compacted store is named by time and content: two stores, two files.
  const ImagemSalva s1 = rodar(guardarImagemCompactada(png));
  const ImagemSalva s2 = rodar(guardarImagemCompactada(png));
  EXPECT_NE(s1.caminho, s2.caminho);
  EXPECT_EQ(s1.mime, "image/jpeg");
  EXPECT_EQ(QFileInfo(s1.caminho).size(), s1.tamanho);
  EXPECT_THROW(rodar(guardarImagemCompactada("texto")), ErroDeFormato);

  EXPECT_FALSE(rodar(guardarImagemGerada(QUrl(QStringLiteral("http://exemplo.com/a.png")))));
}

TEST_F(ComBiblioteca, CopiaLocalETextoSemImagem) {
  // The temporary home starts empty and QFile doesn't create folders, so the open below also
  // relies on this call having made the directory.
  const QString geradas = pastaDaBiblioteca(QStringLiteral("imagens/geradas"));
  QFile f(geradas + QStringLiteral("/a.png"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(QByteArray(10, 'a'));
  f.close();
  QFile fora(casa.path() + QStringLiteral("/b.png"));
  ASSERT_TRUE(fora.open(QIODevice::WriteOnly));
  fora.write(QByteArray(10, 'b'));
  fora.close();
  ContentPart foraDaPasta;
  foraDaPasta.type = QStringLiteral("image");
  foraDaPasta.path = fora.fileName();
  ContentPart gerada = foraDaPasta;
  gerada.path = f.fileName();
  // Both files have 10 bytes, so size alone can't decide: the first candidate is passed over
  // because it lies outside the library. The next calls show that excluded paths, a size of 0 and
  // a differing size each give no match.
  EXPECT_EQ(copiaLocalDaMesmaImagem({foraDaPasta, gerada}, {}, 10)->path, f.fileName());
  EXPECT_FALSE(copiaLocalDaMesmaImagem({foraDaPasta, gerada}, {f.fileName()}, 10));
  EXPECT_FALSE(copiaLocalDaMesmaImagem({gerada}, {}, 0));
  EXPECT_FALSE(copiaLocalDaMesmaImagem({gerada}, {}, 11));

  const QString u = QStringLiteral("https://cdn.exemplo.com/img/1.png");
  // Only the image markup goes, title included; the ordinary link to the same address stays. The
  // six line breaks left around the gap shrink to two.
  EXPECT_EQ(textoSemAImagemAnexada(QStringLiteral("Veja:\n\n![x](") + u + QStringLiteral(" \"título\")\n\n\n\nE [link](") + u +
                                       u')',
                                   {u}),
            QStringLiteral("Veja:\n\nE [link](") + u + u')');
}
