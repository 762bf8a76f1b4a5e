#include "data/arquivos/arquivo_atomico.h"
#include "support/pastas_de_teste.h"
#include "support/rodar.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTimer>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

struct Relato {
  QString evento;
  Json dados;
};

class ArquivoAtomicoTeste : public ComPastas {
protected:
  void SetUp() override {
    ComPastas::SetUp();
    ArquivoAtomico::relator = [this](const QString &e, const Json &d) {
      relatos.push_back({e, d});
    };
  }
  void TearDown() override {
    ArquivoAtomico::relator = nullptr;
    ArquivoAtomico::limiteDaTroca = 30s;
    ComPastas::TearDown();
  }

  static QByteArray ler(const QString &caminho) {
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  static void escrever(const QString &caminho, const QByteArray &bytes) {
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
  // What a failed write may have left beside the target.
  static QStringList temporariosEm(const QString &pasta) {
    return QDir(pasta).entryList({QStringLiteral("*.vexora-*.tmp")}, QDir::Files);
  }
  // A directory in the target's place refuses the rename (access denied, not
  // permanent) for as long as it stays, even for root.
  void ocuparComPasta(const QString &destino) {
    ASSERT_TRUE(QDir().mkpath(destino + QStringLiteral("/dentro")));
  }

  std::vector<Relato> relatos;
};

TEST_F(ArquivoAtomicoTeste, CriaAPastaQueFaltaEGravaSemSobras) {
  const QString alvo = suporte(QStringLiteral("a/b/c/doc.json"));
  rodar(ArquivoAtomico::gravarTexto(alvo, QStringLiteral("{\"versao\":1,\"nome\":\"ação\"}")));
  EXPECT_EQ(ler(alvo), QStringLiteral("{\"versao\":1,\"nome\":\"ação\"}").toUtf8());
  EXPECT_TRUE(temporariosEm(suporte(QStringLiteral("a/b/c"))).isEmpty());
  EXPECT_TRUE(relatos.empty());

  ArquivoAtomico::gravarBytesAgora(alvo, "novo");
  EXPECT_EQ(ler(alvo), QByteArray("novo"));
}

TEST_F(ArquivoAtomicoTeste, LeitorNuncaVeArquivoPelaMetade) {
  const QString alvo = suporte(QStringLiteral("grande.bin"));
  const qsizetype n = 2 * 1024 * 1024;
  const QByteArray a(n, 'a'), b(n, 'b');
  ArquivoAtomico::gravarBytesAgora(alvo, a);

  // A separate process reads the file in a loop while it is replaced and
  // counts every read that is neither the old nor the new content.
  QProcess leitor;
  const QString script = QStringLiteral(
      "import sys, os\n"
      "p, n = sys.argv[1], int(sys.argv[2])\n"
      "ruins = leituras = 0\n"
      "print('pronto', flush=True)\n"
      "while not os.path.exists(p + '.fim'):\n"
      "    with open(p, 'rb') as f: d = f.read()\n"
      "    leituras += 1\n"
      "    if len(d) != n or d.count(d[:1]) != n: ruins += 1\n"
      "print(leituras, ruins, flush=True)\n");
  leitor.start(QStringLiteral("python3"), {QStringLiteral("-c"), script, alvo, QString::number(n)});
  ASSERT_TRUE(leitor.waitForStarted());
  ASSERT_TRUE(leitor.waitForReadyRead(10000));
  leitor.readLine();
  for (int i = 0; i < 40; ++i) ArquivoAtomico::gravarBytesAgora(alvo, i % 2 ? a : b);
  escrever(alvo + QStringLiteral(".fim"), "");
  ASSERT_TRUE(leitor.waitForFinished(20000));
  const QStringList saida = QString::fromUtf8(leitor.readAllStandardOutput()).split(QLatin1Char(' '));
  ASSERT_EQ(saida.size(), 2) << leitor.readAllStandardError().toStdString();
  EXPECT_GT(saida[0].toInt(), 0);
  EXPECT_EQ(saida[1].trimmed().toInt(), 0);
  EXPECT_TRUE(ler(alvo) == a);
}

TEST_F(ArquivoAtomicoTeste, TemporarioAusenteDesisteNaHoraComTrilha) {
  const QString alvo = suporte(QStringLiteral("alvo.json"));
  escrever(alvo, "antigo");
  try {
    rodar(ArquivoAtomico::substituir(suporte(QStringLiteral("nao-existe.tmp")), alvo));
    FAIL() << "deveria falhar";
  } catch (const ErroDeArquivo &e) {
    EXPECT_EQ(e.codigo, 2);
    EXPECT_EQ(e.caminho, alvo);
    EXPECT_EQ(e.mensagemDoSistema, QStringLiteral("ERROR_FILE_NOT_FOUND"));
    const QString m = QString::fromStdString(e.what());
    EXPECT_TRUE(m.startsWith(QStringLiteral(
        "Windows recusou a substituicao atomica em MoveFileEx (2 ERROR_FILE_NOT_FOUND; "
        "CreateFile(temporario)=2 -> MoveFileEx=2) apos 1 tentativas em ")))
        << m.toStdString();
  }
  ASSERT_EQ(relatos.size(), 1u);
  const Json &d = relatos[0].dados;
  EXPECT_EQ(relatos[0].evento, QStringLiteral("arquivo_atomico.troca_recusada"));
  EXPECT_EQ(d["permanente"], true);
  EXPECT_EQ(d["tentativas"], 1);
  EXPECT_EQ(d["trilha"], "CreateFile(temporario)=2 -> MoveFileEx=2");
  EXPECT_EQ(d["erro"], "2 ERROR_FILE_NOT_FOUND");
  std::vector<std::string> chaves;
  for (auto it = d.begin(); it != d.end(); ++it) chaves.push_back(it.key());
  EXPECT_EQ(chaves, (std::vector<std::string>{"destino", "temporario", "fase", "codigo", "erro",
                                              "trilha", "tentativas", "ms", "permanente"}));
  EXPECT_EQ(ler(alvo), QByteArray("antigo"));
}

TEST_F(ArquivoAtomicoTeste, PastaDoDestinoAusenteEPermanente) {
  const QString temp = suporte(QStringLiteral("x.tmp"));
  escrever(temp, "x");
  EXPECT_THROW(rodar(ArquivoAtomico::substituir(temp, suporte(QStringLiteral("sem/pasta/x")))),
               ErroDeArquivo);
  ASSERT_EQ(relatos.size(), 1u);
  EXPECT_EQ(relatos[0].dados["codigo"], 3);
  EXPECT_EQ(relatos[0].dados["tentativas"], 1);
  EXPECT_TRUE(QFile::exists(temp));
}

TEST_F(ArquivoAtomicoTeste, DestinoOcupadoTrocaDepoisDeInsistir) {
  const QString alvo = suporte(QStringLiteral("ocupado.json"));
  ocuparComPasta(alvo);
  const QString temp = suporte(QStringLiteral("novo.tmp"));
  escrever(temp, "novo");
  // The holder lets go after a short while; the waits run on the event loop.
  QTimer::singleShot(150ms, [alvo] { QDir(alvo).removeRecursively(); });
  rodar(ArquivoAtomico::substituir(temp, alvo));
  EXPECT_EQ(ler(alvo), QByteArray("novo"));
  ASSERT_EQ(relatos.size(), 1u);
  const Json &d = relatos[0].dados;
  EXPECT_EQ(relatos[0].evento, QStringLiteral("arquivo_atomico.troca_apos_insistir"));
  EXPECT_GT(d["tentativas"].get<int>(), 2);
  EXPECT_EQ(d["fase"], "MoveFileEx");
  EXPECT_EQ(d["codigo"], 5);
  EXPECT_EQ(d["erro"], "5 ERROR_ACCESS_DENIED");
  EXPECT_EQ(d["trilha"], "FileRenameInfoEx=5 -> MoveFileEx=5");
  EXPECT_GE(d["ms"].get<int>(), 100);
}

TEST_F(ArquivoAtomicoTeste, DesisteNoLimiteDescartaOTemporarioEMantemOAlvo) {
  ArquivoAtomico::limiteDaTroca = 150ms;
  const QString alvo = suporte(QStringLiteral("preso"));
  ocuparComPasta(alvo);
  ArquivoAtomico::relator = [](const QString &, const Json &) { throw std::runtime_error("hook"); };
  EXPECT_THROW(rodar(ArquivoAtomico::gravarBytes(alvo, "x")), ErroDeArquivo);
  EXPECT_TRUE(temporariosEm(pastas.suporte).isEmpty());
  EXPECT_TRUE(QFileInfo(alvo).isDir());

  std::vector<Relato> vistos;
  ArquivoAtomico::relator = [&](const QString &e, const Json &d) { vistos.push_back({e, d}); };
  EXPECT_THROW(ArquivoAtomico::gravarBytesAgora(alvo, "x"), ErroDeArquivo);
  EXPECT_TRUE(temporariosEm(pastas.suporte).isEmpty());
  ASSERT_EQ(vistos.size(), 1u);
  EXPECT_EQ(vistos[0].dados["permanente"], false);
  EXPECT_GT(vistos[0].dados["tentativas"].get<int>(), 2);
  EXPECT_GE(vistos[0].dados["ms"].get<int>(), 150);
}

TEST_F(ArquivoAtomicoTeste, PreservarInvalidoDeixaOOriginal) {
  const QString doc = suporte(QStringLiteral("estado.json"));
  escrever(doc, "{quebrado");
  const QString copia = ArquivoAtomico::preservarInvalido(doc);
  EXPECT_TRUE(QRegularExpression(QStringLiteral("estado\\.json\\.corrupt-\\d{16,}$"))
                  .match(copia)
                  .hasMatch())
      << copia.toStdString();
  EXPECT_EQ(ler(copia), QByteArray("{quebrado"));
  EXPECT_EQ(ler(doc), QByteArray("{quebrado"));
}

TEST(ArquivoAtomicoErros, DescricaoEPermanentes) {
  EXPECT_EQ(ArquivoAtomico::descreverErro(32), QStringLiteral("32 ERROR_SHARING_VIOLATION"));
  EXPECT_EQ(ArquivoAtomico::descreverErro(1920), QStringLiteral("1920 ERROR_CANT_ACCESS_FILE"));
  EXPECT_EQ(ArquivoAtomico::descreverErro(999), QStringLiteral("999"));
  for (int c : {2, 3, 15, 17, 19, 87, 112, 123, 161, 206, 267})
    EXPECT_TRUE(ArquivoAtomico::codigoPermanente(c)) << c;
  for (int c : {5, 32, 33, 170, 1224}) EXPECT_FALSE(ArquivoAtomico::codigoPermanente(c)) << c;
}

} // namespace

// A replaced file stays what it was to the system: an executable stays
// executable, a private file private, and (where we may) its owner stays.
TEST_F(ArquivoAtomicoTeste, SubstituirMantemModoEDono) {
  const struct {
    const char *nome;
    mode_t modo;
  } casos[] = {{"roda.sh", 0755}, {"segredo.env", 0600}, {"grupo.txt", 0640}};
  for (const auto &c : casos) {
    SCOPED_TRACE(c.nome);
    const QString alvo = suporte(QString::fromLatin1(c.nome));
    escrever(alvo, "antes");
    ASSERT_EQ(::chmod(QFile::encodeName(alvo).constData(), c.modo), 0);
    rodar(ArquivoAtomico::gravarBytes(alvo, "depois"));
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(alvo).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, c.modo);
    EXPECT_EQ(ler(alvo), QByteArray("depois"));
    ArquivoAtomico::gravarBytesAgora(alvo, "agora");
    ASSERT_EQ(::stat(QFile::encodeName(alvo).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, c.modo);
  }
  // A new file gets the usual mode.
  const QString novo = suporte(QStringLiteral("novo.txt"));
  rodar(ArquivoAtomico::gravarBytes(novo, "x"));
  const mode_t mascara = ::umask(0);
  ::umask(mascara);
  struct stat st;
  ASSERT_EQ(::stat(QFile::encodeName(novo).constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0666 & ~mascara);
  if (::geteuid() == 0) {
    const QString alheio = suporte(QStringLiteral("alheio.txt"));
    escrever(alheio, "antes");
    ASSERT_EQ(::chown(QFile::encodeName(alheio).constData(), 4321, 4321), 0);
    rodar(ArquivoAtomico::gravarBytes(alheio, "depois"));
    ASSERT_EQ(::stat(QFile::encodeName(alheio).constData(), &st), 0);
    EXPECT_EQ(st.st_uid, 4321u);
    EXPECT_EQ(st.st_gid, 4321u);
  }
}
