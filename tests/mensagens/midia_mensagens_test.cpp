// The device copies of a conversation's media and the names a contact's
// file takes before the system opens it: control characters, separators,
// device names and types that run programs never reach the system.
#include "mensagens/midia_mensagens.h"
#include "support/pastas_de_teste.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

class MidiaDasMensagens : public ComPastas {};

// The copy's name is a hash of account id, "|" and media id, cut to the first 32 of SHA-256's 64
// hex digits. The same media id under another account must therefore give another path.
TEST_F(MidiaDasMensagens, CopiaDoAparelhoPorContaEMidia) {
  const QString pasta = suporte(QStringLiteral("mensagens"));
  const QString a = arquivoDaMidia(pasta, QStringLiteral("whatsapp:1"), QStringLiteral("m1"));
  const QString esperado = QString::fromLatin1(
      QCryptographicHash::hash("whatsapp:1|m1", QCryptographicHash::Sha256).toHex().left(32));
  EXPECT_EQ(QFileInfo(a).fileName(), esperado);
  EXPECT_EQ(QFileInfo(a).absolutePath(), QFileInfo(pasta + QStringLiteral("/midia")).absoluteFilePath());
  EXPECT_NE(a, arquivoDaMidia(pasta, QStringLiteral("whatsapp:2"), QStringLiteral("m1")));
  guardarMidiaNoAparelho(pasta, QStringLiteral("whatsapp:1"), QStringLiteral("m1"), QByteArrayLiteral("abc"));
  QFile f(a);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), QByteArrayLiteral("abc"));
  // No media id, no file.
  guardarMidiaNoAparelho(pasta, QStringLiteral("whatsapp:1"), QString(), QByteArrayLiteral("x"));
  // An empty media id still yields a path to ask about, so the test looks there to prove that the
  // call above wrote nothing.
  EXPECT_FALSE(QFile::exists(arquivoDaMidia(pasta, QStringLiteral("whatsapp:1"), QString())));
}

TEST_F(MidiaDasMensagens, NomeSeguroEExtensaoPeloTipo) {
  // An empty or unusable name falls back to "mensagem-" plus the id, with an extension taken from
  // the type: "nul" with audio/ogg gives "mensagem-M1.ogg", and a type without a mapping gives
  // ".bin". A usable name keeps its own extension and gains one when it has none, as "fatura"
  // does. The split literal "\x01" "c.txt" is needed because a hex escape would otherwise take in
  // the following "c".
  struct Caso {
    const char *nome, *mime, *esperado;
  } casos[] = {
      {"", "application/pdf; charset=binary", "mensagem-M1.pdf"},
      {"", "image/webp", "mensagem-M1.bin"},
      {"fatura.pdf", "application/pdf", "fatura.pdf"},
      {"fatura", "application/pdf", "fatura.pdf"},
      {"../../etc/passwd", "", "passwd"},
      {"C:\\Windows\\win.ini", "", "win.ini"},
      {"a:b\x01" "c.txt", "", "abc.txt"},
      {"foto.jpeg", "image/jpeg", "foto.jpeg"},
      {"CON.txt", "", "mensagem-M1.bin"},
      {"nul", "audio/ogg", "mensagem-M1.ogg"},
      {"...", "", "mensagem-M1.bin"},
      {"nota.pdf.exe ", "application/x-msdownload", "nota.pdf.exe"},
      {"rotulo\u202Etxt.exe", "", "rotulotxt.exe"},
  };
  for (const Caso &c : casos)
    EXPECT_EQ(nomeSeguroDaMidia(QString::fromUtf8(c.nome), QStringLiteral("M1"), QString::fromUtf8(c.mime)),
              QString::fromUtf8(c.esperado))
        << c.nome;
}

// Case is ignored and the last extension decides: "nota.pdf.exe" counts as a program, "a.exe.pdf"
// does not.
TEST_F(MidiaDasMensagens, TiposQueExecutam) {
  for (const char *n : {"nota.pdf.exe", "fatura.BAT", "a.lnk", "x.desktop", "s.sh", "p.ps1", "k.application", "j.JS"})
    EXPECT_TRUE(extensaoExecuta(QString::fromLatin1(n))) << n;
  for (const char *n : {"nota.pdf", "foto.jpg", "semextensao", "a.exe.pdf", "audio.ogg"})
    EXPECT_FALSE(extensaoExecuta(QString::fromLatin1(n))) << n;
}

TEST_F(MidiaDasMensagens, PastaDaSessaoSoDoDono) {
  const std::optional<QString> p = pastaPrivadaDaMidia();
  ASSERT_TRUE(p);
  // A second call must return the same folder, not create another.
  EXPECT_EQ(pastaPrivadaDaMidia(), p);
  const QFileDevice::Permissions perm = QFileInfo(*p).permissions();
  EXPECT_TRUE(perm & QFileDevice::ReadOwner);
  EXPECT_FALSE(perm & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteOther));
}
