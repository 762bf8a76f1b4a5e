// The open folder on a real tree: what is reached from it never goes through
// a link, a replaced file keeps its mode, and a pipe cannot hold a read.
#include "data/arquivos/pasta_aberta.h"
#include "support/pastas_de_teste.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class PastaAbertaTeste : public ComPastas {
protected:
  void SetUp() override {
    ComPastas::SetUp();
    dentro = temporaria(QStringLiteral("dentro"));
    fora = temporaria(QStringLiteral("fora"));
    QDir().mkpath(dentro + QStringLiteral("/sub"));
    QDir().mkpath(fora);
    escrever(fora + QStringLiteral("/alvo.txt"), "original");
    ASSERT_TRUE(QFile::link(fora, dentro + QStringLiteral("/elo")));
    ASSERT_TRUE(QFile::link(fora + QStringLiteral("/alvo.txt"), dentro + QStringLiteral("/elo.txt")));
    pasta = PastaAberta::abrir(dentro);
  }
  static void escrever(const QString &c, const QByteArray &b) {
    QFile f(c);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(b);
  }
  static QByteArray ler(const QString &c) {
    QFile f(c);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  QStringList deFora() const { return QDir(fora).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden); }

  QString dentro, fora;
  std::shared_ptr<PastaAberta> pasta;
};

} // namespace

TEST_F(PastaAbertaTeste, NenhumAtoAtravessaUmLink) {
  using T = PastaAberta::Tipo;
  EXPECT_EQ(pasta->estado(QStringLiteral("elo")).tipo, T::link);
  EXPECT_EQ(pasta->estado(QStringLiteral("elo.txt")).tipo, T::link);
  EXPECT_EQ(pasta->estado(QStringLiteral("sub")).tipo, T::pasta);
  EXPECT_EQ(pasta->estado(QStringLiteral("nada/x")).tipo, T::nenhum);
  EXPECT_THROW(pasta->estado(QStringLiteral("elo/alvo.txt")), CaminhoMudou);
  EXPECT_THROW(pasta->ler(QStringLiteral("elo/alvo.txt")), CaminhoMudou);
  EXPECT_THROW(pasta->ler(QStringLiteral("elo.txt")), CaminhoMudou);
  EXPECT_THROW(pasta->gravar(QStringLiteral("elo/novo.txt"), "x"), CaminhoMudou);
  EXPECT_THROW(pasta->gravar(QStringLiteral("elo/a/b.txt"), "x"), CaminhoMudou);
  EXPECT_THROW(pasta->criarPasta(QStringLiteral("elo/nova")), CaminhoMudou);
  EXPECT_THROW(pasta->remover(QStringLiteral("elo/alvo.txt")), CaminhoMudou);
  EXPECT_THROW(pasta->listar(QStringLiteral("elo")), CaminhoMudou);
  EXPECT_THROW(pasta->renomear(QStringLiteral("elo/alvo.txt"), QStringLiteral("sub/alvo.txt")), CaminhoMudou);
  // The link itself is not a file to remove.
  EXPECT_THROW(pasta->remover(QStringLiteral("elo.txt")), ErroDeArquivo);
  for (const char *ruim : {"../fora/alvo.txt", "sub/../../fora/alvo.txt", "./sub", "/etc/passwd", "sub//x"})
    EXPECT_THROW(pasta->gravar(QString::fromLatin1(ruim), "x"), ErroDeArquivo) << ruim;
  EXPECT_EQ(deFora(), QStringList{QStringLiteral("alvo.txt")});
  EXPECT_EQ(ler(fora + QStringLiteral("/alvo.txt")), QByteArray("original"));
  // Writing over the link replaces the link, inside, and leaves its target.
  pasta->gravar(QStringLiteral("elo.txt"), "novo");
  EXPECT_EQ(pasta->estado(QStringLiteral("elo.txt")).tipo, T::arquivo);
  EXPECT_EQ(ler(fora + QStringLiteral("/alvo.txt")), QByteArray("original"));
}

TEST_F(PastaAbertaTeste, GravaCriaPastasMantemModoENaoPrendeNumCano) {
  pasta->gravar(QStringLiteral("a/b/c.sh"), "#!/bin/sh\n");
  EXPECT_EQ(ler(dentro + QStringLiteral("/a/b/c.sh")), QByteArray("#!/bin/sh\n"));
  const QByteArray c = QFile::encodeName(dentro + QStringLiteral("/a/b/c.sh"));
  ASSERT_EQ(::chmod(c.constData(), 0751), 0);
  pasta->gravar(QStringLiteral("a/b/c.sh"), "#!/bin/sh\necho\n");
  struct stat st;
  ASSERT_EQ(::stat(c.constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0751u);
  EXPECT_EQ(pasta->estado(QStringLiteral("a/b/c.sh")).tamanho, 15);
  EXPECT_EQ(QDir(dentro + QStringLiteral("/a/b")).entryList(QDir::Files | QDir::Hidden), QStringList{"c.sh"});
  EXPECT_EQ(pasta->ler(QStringLiteral("a/b/c.sh"), 4), QByteArray("#!/b"));
  // Nothing to read where a name is missing or a file stands for a folder.
  for (const char *nada : {"a/b/nada.sh", "a/nada/c.sh", "a/b/c.sh/x"})
    EXPECT_EQ(pasta->ler(QString::fromLatin1(nada)), std::nullopt) << nada;

  ASSERT_EQ(::mkfifo(QFile::encodeName(dentro + QStringLiteral("/cano")).constData(), 0600), 0);
  EXPECT_EQ(pasta->ler(QStringLiteral("cano")), std::nullopt);
  EXPECT_EQ(pasta->estado(QStringLiteral("cano")).tipo, PastaAberta::Tipo::outro);
  EXPECT_THROW(pasta->gravar(QStringLiteral("sub"), "x"), ErroDeArquivo);

  pasta->renomear(QStringLiteral("a/b/c.sh"), QStringLiteral("sub/c.sh"));
  QStringList nomes;
  for (const PastaAberta::Entrada &e : pasta->listar(QStringLiteral("sub"))) nomes << e.nome;
  EXPECT_EQ(nomes, QStringList{"c.sh"});
  pasta->remover(QStringLiteral("sub/c.sh"));
  EXPECT_EQ(pasta->estado(QStringLiteral("sub/c.sh")).tipo, PastaAberta::Tipo::nenhum);
}

TEST_F(PastaAbertaTeste, CaminhoRealSegueCadaLinkComoOSistema) {
  const QString real = *PastaAberta::caminhoReal(fora);
  // ".." after a link leaves from where the link leads.
  EXPECT_EQ(PastaAberta::caminhoReal(dentro + QStringLiteral("/elo/../x")), QFileInfo(real).path() + QStringLiteral("/x"));
  EXPECT_EQ(PastaAberta::caminhoReal(dentro + QStringLiteral("/elo.txt")), real + QStringLiteral("/alvo.txt"));
  EXPECT_EQ(PastaAberta::caminhoReal(dentro + QStringLiteral("/elo.txt"), false),
            *PastaAberta::caminhoReal(dentro) + QStringLiteral("/elo.txt"));
  EXPECT_EQ(PastaAberta::caminhoReal(QString::fromUtf16(u"/a\0b", 4)), std::nullopt);
  ASSERT_TRUE(QFile::link(dentro + QStringLiteral("/volta"), dentro + QStringLiteral("/volta")));
  EXPECT_EQ(PastaAberta::caminhoReal(dentro + QStringLiteral("/volta/x")), std::nullopt);
}

// A program started in the folder by the name it is given works there even
// when the folder was swapped for a link to outside before it started.
TEST_F(PastaAbertaTeste, ProgramaRodaNaPastaRetidaMesmoDepoisDeUmaTroca) {
  escrever(dentro + QStringLiteral("/sub/meu.txt"), "dentro");
  EXPECT_FALSE(pasta->nomeParaProgramas(QStringLiteral("nada")));
  EXPECT_THROW(pasta->nomeParaProgramas(QStringLiteral("elo")), CaminhoMudou);
  const std::optional<QString> nome = pasta->nomeParaProgramas(QStringLiteral("sub"));
  ASSERT_TRUE(nome);
  ASSERT_TRUE(QFile::rename(dentro + QStringLiteral("/sub"), dentro + QStringLiteral("/guardada")));
  ASSERT_TRUE(QFile::link(fora, dentro + QStringLiteral("/sub")));
  QProcess ls;
  ls.setWorkingDirectory(*nome);
  ls.start(QStringLiteral("ls"), {QStringLiteral("-A")});
  ASSERT_TRUE(ls.waitForFinished(20000));
  EXPECT_EQ(ls.exitCode(), 0) << ls.readAllStandardError().toStdString();
  EXPECT_EQ(ls.readAllStandardOutput(), QByteArray("meu.txt\n"));
}
