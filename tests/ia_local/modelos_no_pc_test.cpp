/*
 * Exercises the search for GGUF models on disk: the walk over the program's own folder, the LM
 * Studio and Ollama stores, the alias made from a file name and the folders derived from the
 * environment. Helpers write tiny fake models and manifests into a temporary folder, and the
 * fixture points HOME there, so a search sees that tree instead of the real home. Each fixture
 * test lays out its files, links and variables before it starts the search.
 */
#include "ia_local/modelos_no_pc.h"
#include "support/rodar.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Creates the parent folders and replaces an earlier file. A failed ASSERT here returns from this
// helper alone, so the calling test goes on without the file.
void escrever(const QString &caminho, const QByteArray &conteudo) {
  QDir().mkpath(QFileInfo(caminho).absolutePath());
  QFile f(caminho);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << caminho.toStdString();
  f.write(conteudo);
}

// tamanho counts the four magic bytes too: gguf(50) is a file of exactly 50 bytes, which the size
// checks rely on. It must be at least 4.
QByteArray gguf(int tamanho = 16) { return "GGUF" + QByteArray(tamanho - 4, '\1'); }

const QString kHex = QString(64, u'a');

// The template layer comes first, so a reader that took the first layer instead of matching the
// mediaType would get the wrong digest. digest carries its own algorithm prefix, which lets a test
// pass sha512 or a malformed value.
QByteArray manifesto(const QString &digest, const char *tipo = "application/vnd.ollama.image.model") {
  return QStringLiteral(R"({"schemaVersion":2,"layers":[{"mediaType":"application/vnd.ollama.image.template","digest":"sha256:%1"},{"mediaType":"%2","digest":"%3","size":1}]})")
      .arg(QString(64, u'b'), QString::fromLatin1(tipo), digest)
      .toUtf8();
}

QStringList nomes(const QList<ModeloNoPc> &l) {
  QStringList r;
  for (const ModeloNoPc &m : l) r << m.nome;
  return r;
}

class ModelosNoPcTeste : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    ambiente.insert(QStringLiteral("HOME"), home());
  }
  QString home(const QString &rel = {}) const { return dir.filePath(QStringLiteral("casa/") + rel); }
  QString nossa(const QString &rel = {}) const { return home(QStringLiteral("VexoraIA/modelos/") + rel); }
  // Builds the known folders from ambiente at the call, so a variable inserted by the test counts
  // only if set before this.
  QList<ModeloNoPc> procurar() { return rodar(procurarModelosNoPc(nossa(), PastasConhecidas(ambiente))); }

  QTemporaryDir dir;
  QProcessEnvironment ambiente;
};

} // namespace

TEST(ModeloNoPcApelido, ComoOMotorOServe) {
  // A run of characters outside the allowed set becomes one dash: "é " in "Café Modelo" gives
  // "caf-modelo", and two emoji give "-". The extension goes in either case, as does the part
  // suffix, while a colon stays. An empty rest falls back to "modelo-local".
  const std::pair<const char *, const char *> casos[] = {
      {"Qwen2.5-7B-Instruct-Q4_K_M.gguf", "qwen2.5-7b-instruct-q4_k_m"},
      {"Meta-Llama-3.1-70B-Instruct-Q4_K_M-00001-of-00002.gguf", "meta-llama-3.1-70b-instruct-q4_k_m"},
      {"My Model (beta).gguf", "my-model-beta-"},
      {"Café Modelo.GGUF", "caf-modelo"},
      {"llama3:8b", "llama3:8b"},
      {".gguf", "modelo-local"},
      {"🦙🦙.gguf", "-"},
  };
  for (const auto &[nome, apelido] : casos)
    EXPECT_EQ((ModeloNoPc{QString(), QString::fromUtf8(nome), 0, OrigemDoModelo::vexora}).apelido(),
              QString::fromUtf8(apelido))
        << nome;
}

TEST_F(ModelosNoPcTeste, PastaPropriaComPartesProjetorELinks) {
  escrever(nossa(QStringLiteral("a/modelo.gguf")), gguf(100));
  escrever(nossa(QStringLiteral("a/modelo-mmproj-f16.gguf")), gguf());
  escrever(nossa(QStringLiteral("a/leia.txt")), "x");
  // Parts count as one model under the first part's name, with their sizes added: 10 + 20 = 30.
  // The second part has no GGUF magic and still counts. Y below lacks its second part and is left
  // out.
  escrever(nossa(QStringLiteral("X-00001-of-00002.gguf")), gguf(10));
  escrever(nossa(QStringLiteral("X-00002-of-00002.gguf")), QByteArray(20, 'x'));
  escrever(nossa(QStringLiteral("so/Y-00001-of-00002.gguf")), gguf());
  escrever(nossa(QStringLiteral("MAIUSCULO.GGUF")), gguf());
  escrever(nossa(QStringLiteral("vazio.gguf")), QByteArray());
  escrever(dir.filePath(QStringLiteral("fora/longe.gguf")), gguf());
  QFile::link(dir.filePath(QStringLiteral("fora/longe.gguf")), nossa(QStringLiteral("link.gguf")));
  QFile::link(dir.filePath(QStringLiteral("fora")), nossa(QStringLiteral("pasta-link")));
  // A loop of links ends the walk as well.
  QFile::link(nossa(), nossa(QStringLiteral("a/volta")));
  const QList<ModeloNoPc> l = procurar();
  // The order ignores case, which puts "modelo" before "X". An empty file is still listed, while
  // the projector, the text file and whatever is reached through a link are not.
  EXPECT_EQ(nomes(l), (QStringList{"MAIUSCULO.GGUF", "modelo.gguf", "vazio.gguf", "X-00001-of-00002.gguf"}));
  for (const ModeloNoPc &m : l) EXPECT_EQ(m.origem, OrigemDoModelo::vexora);
  EXPECT_EQ(l.at(3).caminho, nossa(QStringLiteral("X-00001-of-00002.gguf")));
  EXPECT_EQ(l.at(3).bytes, 30);
  EXPECT_EQ(l.at(3).apelido(), QStringLiteral("x"));
  EXPECT_EQ(l.at(2).bytes, 0);
}

TEST_F(ModelosNoPcTeste, UmArquivoQueSomeEntreListarEMedirSoSaiEle) {
  escrever(nossa(QStringLiteral("fica.gguf")), gguf());
  escrever(nossa(QStringLiteral("some-00001-of-00002.gguf")), gguf());
  escrever(nossa(QStringLiteral("some-00002-of-00002.gguf")), gguf());
  escrever(nossa(QStringLiteral("zeta.gguf")), gguf());
  // The callback removes a part after the names were collected, so measuring meets a missing file.
  // The whole split model must drop out, without ending the scan for its neighbours.
  const QList<ModeloNoPc> l = _varrerGguf(nossa(), OrigemDoModelo::vexora, [&](const QStringList &) {
    QFile::remove(nossa(QStringLiteral("some-00002-of-00002.gguf")));
  });
  EXPECT_EQ(nomes(l).size(), 2);
  EXPECT_TRUE(nomes(l).contains(QStringLiteral("fica.gguf")));
  EXPECT_TRUE(nomes(l).contains(QStringLiteral("zeta.gguf")));
}

TEST_F(ModelosNoPcTeste, LmStudioEOllamaNoLugarEOrdemPorNome) {
  escrever(home(QStringLiteral(".lmstudio/models/pub/rep/Beta.gguf")), gguf());
  escrever(home(QStringLiteral(".cache/lm-studio/models/inc/Z-00001-of-00003.gguf")), gguf());
  escrever(home(QStringLiteral(".cache/lm-studio/models/inc/Z-00002-of-00003.gguf")), gguf());
  escrever(nossa(QStringLiteral("alpha.gguf")), gguf());
  const QString loja = home(QStringLiteral(".ollama/models/"));
  const QString bom = QString(64, u'c');
  escrever(loja + QStringLiteral("blobs/sha256-") + bom, gguf(50));
  escrever(loja + QStringLiteral("blobs/sha256-") + kHex, "nao e gguf");
  escrever(loja + QStringLiteral("manifests/registry.ollama.ai/library/gamma/latest"),
           manifesto(QStringLiteral("sha256:") + bom));
  // Skipped, the others still read: not JSON, too long, no model layer,
  // another algorithm, a digest walking out of the store, a missing or
  // non-GGUF blob.
  escrever(loja + QStringLiteral("manifests/r/l/ruim/texto"), "{nao json");
  // Valid JSON, made too long by 10 MiB of spaces put before the closing "]}" that chopped(2) took
  // off. Only its length can be the reason to skip it.
  escrever(loja + QStringLiteral("manifests/r/l/ruim/enorme"),
           manifesto(QStringLiteral("sha256:") + bom).chopped(2) + QByteArray(10 << 20, ' ') + "]}");
  escrever(loja + QStringLiteral("manifests/r/l/ruim/semcamada"),
           manifesto(QStringLiteral("sha256:") + bom, "application/vnd.ollama.image.license"));
  escrever(loja + QStringLiteral("manifests/r/l/ruim/sha512"), manifesto(QStringLiteral("sha512:") + bom));
  escrever(dir.filePath(QStringLiteral("segredo.gguf")), gguf());
  escrever(loja + QStringLiteral("manifests/r/l/ruim/fuga"),
           manifesto(QStringLiteral("sha256:/../../../../segredo.gguf")));
  escrever(loja + QStringLiteral("manifests/r/l/ruim/maiusculo"), manifesto(QStringLiteral("sha256:") + bom.toUpper()));
  escrever(loja + QStringLiteral("manifests/r/l/ruim/sumiu"), manifesto(QStringLiteral("sha256:") + QString(64, u'd')));
  escrever(loja + QStringLiteral("manifests/r/l/ruim/naogguf"), manifesto(QStringLiteral("sha256:") + kHex));
  // The same store through OLLAMA_MODELS: listed once.
  ambiente.insert(QStringLiteral("OLLAMA_MODELS"), loja);
  const QList<ModeloNoPc> l = procurar();
  // One list sorted across the three origins, not grouped by them; a case-sensitive sort would put
  // "Beta" first. The Ollama name joins the last two parts of the manifest's path.
  EXPECT_EQ(nomes(l), (QStringList{"alpha.gguf", "Beta.gguf", "gamma:latest"}));
  ASSERT_EQ(l.size(), 3);
  EXPECT_EQ(l.at(1).origem, OrigemDoModelo::lmStudio);
  EXPECT_EQ(l.at(2).origem, OrigemDoModelo::ollama);
  EXPECT_EQ(l.at(2).caminho, loja + QStringLiteral("blobs/sha256-") + bom);
  // The size is that of the blob on disk, not the "size":1 the manifest declares.
  EXPECT_EQ(l.at(2).bytes, 50);
}

TEST_F(ModelosNoPcTeste, PastaPropriaQueEhADoLmStudioValeComoVexora) {
  escrever(home(QStringLiteral(".lmstudio/models/m.gguf")), gguf());
  const QList<ModeloNoPc> l =
      rodar(procurarModelosNoPc(home(QStringLiteral(".lmstudio/models")), PastasConhecidas(ambiente)));
  ASSERT_EQ(l.size(), 1);
  // The folder is both the chosen one and a known LM Studio one: its model appears once, and the
  // chosen folder decides the origin.
  EXPECT_EQ(l.first().origem, OrigemDoModelo::vexora);
}

TEST(PastasConhecidasSemCasa, RelativasAPastaDeTrabalho) {
  const PastasConhecidas p{QProcessEnvironment()};
  EXPECT_EQ(p.lmStudio(), (QStringList{".lmstudio/models", ".cache/lm-studio/models"}));
  EXPECT_EQ(p.ollama(), QStringList{".ollama/models"});
}

// 100,000 files 40 levels deep with a loop of links: the walk ends, off the
// window's thread, which keeps turning meanwhile.
TEST_F(ModelosNoPcTeste, ArvoreGrandeNaoPrendeOLaco) {
  QString fundo = nossa();
  for (int i = 0; i < 40; ++i) fundo += QStringLiteral("n%1/").arg(i);
  QDir().mkpath(fundo);
  QFile::link(nossa(), fundo + QStringLiteral("volta"));
  int feitos = 0;
  for (int nivel = 0; nivel < 40 && feitos < 100000; ++nivel) {
    QString p = nossa();
    for (int i = 0; i < nivel; ++i) p += QStringLiteral("n%1/").arg(i);
    // 2,500 files in each of 40 folders make the 100,000. None is a .gguf, so the single expected
    // hit lies below them all.
    for (int k = 0; k < 2500; ++k, ++feitos) {
      QFile f(p + QStringLiteral("f%1.bin").arg(k));
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
  }
  escrever(fundo + QStringLiteral("fundo.gguf"), gguf());
  int voltas = 0;
  QTimer relogio;
  QObject::connect(&relogio, &QTimer::timeout, [&] { ++voltas; });
  // A zero interval fires whenever the event loop turns. No loop runs between this line and the
  // search, so any tick counted shows that the loop turned during it.
  relogio.start(0);
  const QList<ModeloNoPc> l = procurar();
  EXPECT_EQ(nomes(l), QStringList{QStringLiteral("fundo.gguf")});
  EXPECT_GT(voltas, 0);
}
