// The home folder: its tree and starter files on a first start, the
// person's edits kept on later ones, and the snapshot rules.
#include "core/projetos/casa_vexora.h"
#include "support/pastas_de_teste.h"
#include "support/rodar.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// Runs the start-up preparation and the snapshot writer against the home folder of the base
// fixture, then judges them by what is on disk. The helpers read a file back whole and list a
// folder in a fixed order, so a stray entry fails a test as surely as a missing one. Coroutines
// are driven to their end by rodar before anything is checked.
class Casa : public ComPastas {
protected:
  static QByteArray ler(const QString &c) {
    QFile f(c);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  static QStringList tudo(const QString &raiz) {
    QStringList r;
    // Without an ignore-case flag the sort puts capitals first, which is why the two .md files
    // precede the folders in the expected list. Hidden entries are included, so a leftover dot
    // file would show.
    for (const QFileInfo &i : QDir(raiz).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name))
      r << i.fileName() + (i.isDir() ? QStringLiteral("/") : QString());
    return r;
  }
};

} // namespace

TEST_F(Casa, PrimeiroInicioCriaAArvoreEInicioSeguinteGuardaOQueAPessoaEscreveu) {
  EXPECT_EQ(CasaVexora::raiz(), QDir(home()).filePath(QStringLiteral(".vexora")));
  rodar(CasaVexora::instance().preparar());
  const QString r = CasaVexora::raiz();
  EXPECT_EQ(tudo(r), (QStringList{"LEIA-ME.md", "VEXORA.md", "biblioteca/", "chats/", "configuracoes/", "habilidades/",
                                  "logs/", "mcps/", "memoria/"}));
  const QByteArray vexora = ler(r + QStringLiteral("/VEXORA.md"));
  EXPECT_TRUE(vexora.startsWith("# Instruções desta máquina\n\nO que estiver aqui"));
  EXPECT_TRUE(vexora.endsWith("\nApague estas linhas e escreva as suas.\n"));
  EXPECT_TRUE(ler(r + QStringLiteral("/LEIA-ME.md")).endsWith("somente neste aparelho.\n"));

  {
    // The inner block closes the file, and so flushes it, before the second start reads the
    // folder.
    QFile f(r + QStringLiteral("/VEXORA.md"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("responda curto\n");
  }
  // The second start has two duties at once: put back a folder that is gone and leave an edited
  // file alone.
  ASSERT_TRUE(QDir(r + QStringLiteral("/logs")).removeRecursively());
  rodar(CasaVexora::instance().preparar());
  EXPECT_EQ(ler(r + QStringLiteral("/VEXORA.md")), QByteArray("responda curto\n"));
  EXPECT_TRUE(QFileInfo(r + QStringLiteral("/logs")).isDir());
}

TEST_F(Casa, RetratosSoNasTresPastasEComNomeSimples) {
  struct Caso {
    const char *pasta;
    const char *nome;
    bool grava;
  };
  // Each accepted case has a folder to itself; two in one folder would break the count of one file
  // checked below.
  for (const Caso &c : {Caso{"mcps", "servidores.json", true}, Caso{"habilidades", "lista-1.md", true},
                        Caso{"configuracoes", "ajustes.json", true}, Caso{"memoria", "m.json", false},
                        Caso{"mcps", "com espaco.json", false}, Caso{"mcps", "../fora.json", false},
                        Caso{"mcps", "..", false}}) {
    SCOPED_TRACE(std::string(c.pasta) + "/" + c.nome);
    rodar(CasaVexora::instance().gravarRetrato(QString::fromLatin1(c.pasta), QString::fromLatin1(c.nome),
                                               QStringLiteral("ação 1")));
    const QString alvo = CasaVexora::raiz() + QLatin1Char('/') + QString::fromLatin1(c.pasta) + QLatin1Char('/') +
                         QString::fromLatin1(c.nome);
    // A refusal is silent: the call returns normally and the missing file is the sign of it.
    EXPECT_EQ(QFileInfo(alvo).isFile(), c.grava);
    if (c.grava) {
      EXPECT_EQ(ler(alvo), QStringLiteral("ação 1").toUtf8());
      rodar(CasaVexora::instance().gravarRetrato(QString::fromLatin1(c.pasta), QString::fromLatin1(c.nome),
                                                 QStringLiteral("ação 2")));
      EXPECT_EQ(ler(alvo), QStringLiteral("ação 2").toUtf8());
      // No temporary file is left beside the snapshot.
      EXPECT_EQ(QDir(QFileInfo(alvo).absolutePath()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    }
  }
  // This is where "mcps/../fora.json" would have landed.
  EXPECT_FALSE(QFileInfo::exists(CasaVexora::raiz() + QStringLiteral("/fora.json")));
  // A blank setting falls back to the default library folder, while a relative one must exist as a
  // folder once the call returns, though nothing here creates it.
  EXPECT_EQ(pastaLocalDaBiblioteca(QStringLiteral("  ")), CasaVexora::raiz() + QStringLiteral("/biblioteca"));
  EXPECT_TRUE(QFileInfo(pastaLocalDaBiblioteca(QStringLiteral("imagens/geradas"))).isDir());
}
