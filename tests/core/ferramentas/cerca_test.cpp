#include "com_permissoes.h"

#include <QDir>
#include <QFile>

using S = cerca::Sistema;

namespace {
void criar(const QString &caminho) {
  QDir().mkpath(QFileInfo(caminho).absolutePath());
  QFile f(caminho);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}
} // namespace

// A fenced folder on a real tree, with links made here: none of the tricks
// below reaches outside it.
TEST_F(ComPermissoes, CercaNumaArvoreRealComLinks) {
  const QString base = QFileInfo(temporaria()).canonicalFilePath();
  const QString obra = base + QStringLiteral("/obra"), fora = base + QStringLiteral("/fora");
  criar(obra + QStringLiteral("/src/a.txt"));
  criar(fora + QStringLiteral("/segredo.txt"));
  criar(base + QStringLiteral("/obrasocial/x.txt"));
  ASSERT_TRUE(QFile::link(fora, obra + QStringLiteral("/atalho")));
  ASSERT_TRUE(QFile::link(fora + QStringLiteral("/segredo.txt"), obra + QStringLiteral("/ligado.txt")));
  ASSERT_TRUE(QFile::link(fora + QStringLiteral("/ainda-nao"), obra + QStringLiteral("/pendente")));
  ASSERT_TRUE(QFile::link(QStringLiteral("../../fora"), obra + QStringLiteral("/src/relativo")));
  ASSERT_TRUE(QFile::link(obra + QStringLiteral("/src"), base + QStringLiteral("/entrada")));
  ASSERT_TRUE(QFile::link(obra + QStringLiteral("/laco2"), obra + QStringLiteral("/laco1")));
  ASSERT_TRUE(QFile::link(obra + QStringLiteral("/laco1"), obra + QStringLiteral("/laco2")));

  rodar(p->ligarCerca(true));
  EXPECT_FALSE(p->dentroDaCerca(obra + QStringLiteral("/src/a.txt")));  // on and no folders
  rodar(p->adicionarPasta(obra));

  struct Caso {
    QString caminho;
    bool dentro;
  };
  const Caso casos[] = {
      {obra, true},
      {obra + QStringLiteral("/src/a.txt"), true},
      {obra + QStringLiteral("/novo/arquivo.txt"), true},
      {obra + QStringLiteral("/src/../src/a.txt"), true},
      {base + QStringLiteral("/entrada/a.txt"), true},  // a link from outside into the fence
      {obra + QStringLiteral("/../fora/segredo.txt"), false},
      {obra + QStringLiteral("/src/../../fora/segredo.txt"), false},
      {obra + QStringLiteral("/atalho/segredo.txt"), false},
      {obra + QStringLiteral("/atalho/../segredo.txt"), false},  // ".." leaves from where the link leads
      {obra + QStringLiteral("/ligado.txt"), false},
      {obra + QStringLiteral("/pendente"), false},  // a dangling link writes outside
      {obra + QStringLiteral("/src/relativo/segredo.txt"), false},
      {obra + QStringLiteral("/laco1/x"), false},
      {base + QStringLiteral("/obrasocial/x.txt"), false},
      {obra.toUpper() + QStringLiteral("/src/a.txt"), false},  // case matters here
      {obra + QStringLiteral("/x\\..\\..\\fora"), true},  // a backslash is part of a name here
      {obra + QStringLiteral("/src/a.txt") + QChar(0) + QStringLiteral("/../../fora"), false},
      {QString(), false},
  };
  for (const Caso &c : casos) EXPECT_EQ(p->dentroDaCerca(c.caminho), c.dentro) << c.caminho.toStdString();

  // Relative paths resolve against the current folder.
  const QString antes = QDir::currentPath();
  QDir::setCurrent(obra + QStringLiteral("/src"));
  EXPECT_TRUE(p->dentroDaCerca(QStringLiteral("a.txt")));
  EXPECT_FALSE(p->dentroDaCerca(QStringLiteral("relativo/segredo.txt")));
  EXPECT_FALSE(p->dentroDaCerca(QStringLiteral("../../fora/segredo.txt")));
  QDir::setCurrent(antes);

  rodar(p->ligarCerca(false));
  EXPECT_TRUE(p->dentroDaCerca(fora + QStringLiteral("/segredo.txt")));
}

// An isolated work area lives outside every listed folder: it is inside the
// fence while a turn holds it and its project is in the fence, and the fence
// does not open further through it.
TEST_F(ComPermissoes, AreaIsoladaSoEnquantoExisteESoDeProjetoCercado) {
  const QString base = QFileInfo(temporaria()).canonicalFilePath();
  const QString obra = base + QStringLiteral("/obra"), outro = base + QStringLiteral("/outro");
  const QString area = base + QStringLiteral("/suporte/areas/obra-t1"), alheia = base + QStringLiteral("/suporte/areas/outro-t2");
  for (const QString &c : {obra + QStringLiteral("/a.txt"), area + QStringLiteral("/a.txt"),
                           alheia + QStringLiteral("/a.txt"), base + QStringLiteral("/suporte/segredo.txt")})
    criar(c);
  ASSERT_TRUE(QFile::link(base + QStringLiteral("/suporte"), area + QStringLiteral("/acima")));
  rodar(p->ligarCerca(true));
  rodar(p->adicionarPasta(obra));
  QList<QPair<QString, QString>> vivas = {{area, obra}, {alheia, outro}};
  p->areasIsoladas = [&vivas] { return vivas; };
  EXPECT_TRUE(p->dentroDaCerca(area + QStringLiteral("/a.txt")));
  EXPECT_TRUE(p->dentroDaCerca(area + QStringLiteral("/novo/b.txt")));
  EXPECT_FALSE(p->dentroDaCerca(area + QStringLiteral("/../segredo.txt")));
  EXPECT_FALSE(p->dentroDaCerca(area + QStringLiteral("/acima/segredo.txt")));
  EXPECT_FALSE(p->dentroDaCerca(alheia + QStringLiteral("/a.txt")));  // its project is not fenced in
  EXPECT_FALSE(p->naPastaPermitida(area + QStringLiteral("/a.txt")));
  vivas.clear();  // the turn let go of it
  EXPECT_FALSE(p->dentroDaCerca(area + QStringLiteral("/a.txt")));
  EXPECT_TRUE(p->dentroDaCerca(obra + QStringLiteral("/a.txt")));
  p->areasIsoladas = {};
}

// The Windows forms, compared as text: case and both separators alike, and
// the names no file can have refused.
TEST(FormaCanonicaWindows, TruquesDeCaminho) {
  const QString obra = QStringLiteral("c:\\obra");
  struct Caso {
    const char *caminho;
    bool dentro;
  };
  const Caso casos[] = {
      {"C:/Obra/x.txt", true},
      {"c:\\OBRA\\sub\\..\\y", true},
      {"\\\\?\\C:\\obra\\a", true},
      {"c:\\obra.\\a", true},
      {"c:\\obras\\a.txt", false},
      {"c:\\obra\\..\\windows", false},
      {"c:\\obra\\a.txt:segredo", false},
      {"c:\\obra\\CON", false},
      {"c:\\obra\\nul.txt", false},
      {"c:\\obra\\com1", false},
      {"\\\\.\\c:\\obra\\a", false},
      {"\\\\?\\UNC\\srv\\c$\\obra", false},
      {"\\\\srv\\share\\obra", false},
      {"d:\\obra", false},
      // Only the last name loses its final dots and spaces, and ".." counts
      // once that is done.
      {"c:\\obra\\.. ", false},
      {"c:\\obra\\sub\\.. ", true},
      {"c:\\obra\\. ", true},
      {"c:\\obra\\a.txt. . ", true},
      {"c:\\obra\\...", true},
      {"c:\\obra \\a.txt", false},
      {"c:\\obra  \\..\\obra\\a", true},
      {"c:\\obra. \\a", false},
      // A file address is the path it decodes to.
      {"file:///C:/obra/a.txt", true},
      {"file:///c:/obra/%2E%2E/windows", false},
      {"file:///c:/obra/sub%5C..%5C..%5Cwindows", false},
      {"file:///c:/obra%20/a", false},
      {"file:///c:/Obra/sub/a%20b.txt", true},
      {"file://srv/share/obra/a", false},
  };
  for (const Caso &c : casos) {
    const auto f = cerca::formaCanonica(QString::fromUtf8(c.caminho), S::windows);
    EXPECT_EQ(f && cerca::contem(obra, *f, S::windows), c.dentro) << c.caminho;
  }
  EXPECT_TRUE(cerca::contem(QStringLiteral("\\\\srv\\share"), *cerca::formaCanonica(QStringLiteral("//SRV/share/a"), S::windows), S::windows));
  EXPECT_TRUE(cerca::contem(QStringLiteral("\\\\srv\\share"),
                            *cerca::formaCanonica(QStringLiteral("file://srv/share/a"), S::windows), S::windows));
}

// A "file:" address on a real tree: decoded, escapes included, before the
// fence looks at it, so it cannot pass as a name under the current folder.
TEST_F(ComPermissoes, CercaDecodificaEnderecoDeArquivo) {
  const QString base = QFileInfo(temporaria()).canonicalFilePath();
  const QString obra = base + QStringLiteral("/obra"), fora = base + QStringLiteral("/fora");
  criar(obra + QStringLiteral("/a b.txt"));
  criar(fora + QStringLiteral("/segredo.txt"));
  ASSERT_TRUE(QFile::link(fora, obra + QStringLiteral("/atalho")));
  rodar(p->ligarCerca(true));
  rodar(p->adicionarPasta(obra));
  const QString antes = QDir::currentPath();
  QDir::setCurrent(obra);
  struct Caso {
    QString caminho;
    bool dentro;
  };
  const QString url = QStringLiteral("file://") + base;
  const Caso casos[] = {
      {url + QStringLiteral("/obra/a%20b.txt"), true},
      {QStringLiteral("FILE://localhost") + obra + QStringLiteral("/a b.txt"), true},
      {QStringLiteral("file:///etc/passwd"), false},
      {url + QStringLiteral("/obra/%2E%2E/fora/segredo.txt"), false},
      {url + QStringLiteral("/obra/..%2Ffora/segredo.txt"), false},
      {url + QStringLiteral("/obra/atalho/segredo.txt"), false},
      {url + QStringLiteral("/obra/a.txt%00/../../fora"), false},
      {QStringLiteral("file://outra-maquina") + obra + QStringLiteral("/a b.txt"), false},
  };
  for (const Caso &c : casos) EXPECT_EQ(p->dentroDaCerca(c.caminho), c.dentro) << c.caminho.toStdString();
  QDir::setCurrent(antes);
}
