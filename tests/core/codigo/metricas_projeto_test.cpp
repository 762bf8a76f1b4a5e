// A project's folder summary: the local walk and its limits, Git's count,
// the map both sides of the folder-sharing server read, the byte texts, and
// the remote scripts run by real shells on folders with hostile names.
#include "core/codigo/metricas_projeto.h"
#include "support/pastas_de_teste.h"
#include "support/rodar.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Creates the missing parent folders and replaces old content. The ASSERT inside returns only from
// this helper: the test is marked as failed, but its next lines still run.
void escrever(const QString &caminho, const QByteArray &conteudo) {
  QDir().mkpath(QFileInfo(caminho).absolutePath());
  QFile f(caminho);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(conteudo);
}

// Gives false when git does not start, takes over 20 seconds or exits with an error. The identity
// comes from the environment, so a commit works on a machine where none is configured, and the
// rest of the environment is kept so that git is still found.
bool git(const QString &pasta, const QStringList &args) {
  QProcess p;
  p.setWorkingDirectory(pasta);
  QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
  for (const char *k : {"GIT_AUTHOR_NAME", "GIT_COMMITTER_NAME"}) e.insert(QString::fromLatin1(k), QStringLiteral("T"));
  for (const char *k : {"GIT_AUTHOR_EMAIL", "GIT_COMMITTER_EMAIL"})
    e.insert(QString::fromLatin1(k), QStringLiteral("t@exemplo.test"));
  p.setProcessEnvironment(e);
  p.start(QStringLiteral("git"), args);
  return p.waitForFinished(20000) && p.exitCode() == 0;
}

TEST(MetricasProjetoMapa, IdaEVoltaEChavesAusentes) {
  MetricasProjeto m;
  m.arquivos = 3;
  m.bytes = 1536;
  m.bytesLivres = 1LL << 40;
  // The odd 123 milliseconds show that the time is not rounded to seconds on the way.
  m.ultimaEdicao = QDateTime::fromMSecsSinceEpoch(1700000000123);
  m.sistema = QStringLiteral("Linux · Debian");
  m.arquitetura = QStringLiteral("x86_64");
  // Zero changes is a known value and must keep its key. Only an unset field is left out of the
  // map.
  m.mudancas = 0;
  m.parcial = true;
  const Json mapa = m.toMap();
  std::vector<std::string> chaves;
  for (auto it = mapa.begin(); it != mapa.end(); ++it) chaves.push_back(it.key());
  EXPECT_EQ(chaves, (std::vector<std::string>{"arquivos", "bytes", "bytes_livres", "ultima_edicao_ms", "sistema",
                                              "arquitetura", "mudancas", "parcial"}));
  EXPECT_EQ(MetricasProjeto::fromMap(mapa), m);
  EXPECT_FALSE(m.vazia());

  // The partial flag is written even when nothing else is known, and it does not count as content
  // for vazia().
  const MetricasProjeto vazia;
  EXPECT_TRUE(vazia.vazia());
  EXPECT_EQ(vazia.toMap().dump(), std::string("{\"parcial\":false}"));
  EXPECT_EQ(MetricasProjeto::fromMap(Json::object()), vazia);

  // Text made of blanks is treated as absent, both by vazia() and when the map is written.
  MetricasProjeto brancos;
  brancos.sistema = QStringLiteral("  ");
  EXPECT_TRUE(brancos.vazia());
  EXPECT_FALSE(brancos.toMap().contains("sistema"));
}

TEST(MetricasProjetoMapa, LeituraTolerante) {
  // Small deviations are absorbed: 2.9 becomes 2, a time of 0 and an empty text become absent,
  // blanks are trimmed, and a partial flag that is text and not a boolean reads as false.
  const MetricasProjeto m = MetricasProjeto::fromMap(Json::parse(
      R"({"arquivos": 2.9, "bytes": 10, "ultima_edicao_ms": 0, "sistema": "  Linux ", "arquitetura": "",
          "mudancas": 4, "parcial": "true"})"));
  EXPECT_EQ(m.arquivos, 2);
  EXPECT_FALSE(m.ultimaEdicao.has_value());
  EXPECT_EQ(m.sistema, QStringLiteral("Linux"));
  EXPECT_FALSE(m.arquitetura.has_value());
  EXPECT_FALSE(m.parcial);
  // A count of the wrong type is an error, not an absent value, even when the text looks like a
  // number.
  EXPECT_THROW(MetricasProjeto::fromMap(Json::parse(R"({"arquivos": "3"})")), std::invalid_argument);
  EXPECT_THROW(MetricasProjeto::fromMap(Json::parse(R"({"mudancas": true})")), std::invalid_argument);
}

TEST(MetricasProjetoTexto, Bytes) {
  // The unit is chosen before rounding: 1048575 is still below one MB, so it is divided by 1024
  // and its 1023.999 prints as "1024.0 KB". TB is the last unit, so the largest number, nearly
  // 2^63, gives 2^63 / 2^40 = 8388608.0 TB.
  const std::pair<qint64, const char *> casos[] = {
      {-5, "0 B"},           {0, "0 B"},           {1023, "1023 B"},       {1024, "1.0 KB"},
      {1536, "1.5 KB"},      {1048575, "1024.0 KB"}, {1048576, "1.0 MB"},  {1610612736, "1.5 GB"},
      {1LL << 40, "1.0 TB"}, {std::numeric_limits<qint64>::max(), "8388608.0 TB"},
  };
  for (const auto &[n, texto] : casos) EXPECT_EQ(formatarBytesProjeto(n), QString::fromLatin1(texto)) << n;
}

// GoogleTest builds a new fixture for each test, so each one starts from an empty folder that is
// removed at the end.
class MetricasLocais : public ::testing::Test {
protected:
  QTemporaryDir pasta;
  QString raiz() const { return pasta.path(); }
};

TEST_F(MetricasLocais, ContaArquivosOcultosSemSeguirLinks) {
  // Three files of 5, 3 and 1 bytes, the last in a hidden folder, make up the expected 3 and 9.
  escrever(raiz() + QStringLiteral("/a.txt"), "12345");
  escrever(raiz() + QStringLiteral("/sub/b.txt"), "123");
  escrever(raiz() + QStringLiteral("/.oculto/c"), "1");
  // If links were followed, the one to this folder would add 1000 bytes and the one to a.txt would
  // count its 5 bytes twice.
  QTemporaryDir fora;
  escrever(fora.path() + QStringLiteral("/grande"), QByteArray(1000, 'x'));
#ifndef _WIN32
  ASSERT_TRUE(QFile::link(fora.path(), raiz() + QStringLiteral("/link-para-fora")));
  ASSERT_TRUE(QFile::link(raiz() + QStringLiteral("/a.txt"), raiz() + QStringLiteral("/link-para-a")));
#endif
  QFile a(raiz() + QStringLiteral("/a.txt"));
  ASSERT_TRUE(a.open(QIODevice::ReadWrite));
  // A moment in 2033, later than the times of the files just written, so this one must win as the
  // latest edit. Qt needs the file open to set its time.
  const QDateTime quando = QDateTime::fromSecsSinceEpoch(2000000000);
  a.setFileTime(quando, QFileDevice::FileModificationTime);
  a.close();
  const MetricasProjeto m = rodar(coletarMetricasProjetoLocal(raiz()));
  EXPECT_EQ(m.arquivos, 3);
  EXPECT_EQ(m.bytes, 9);
  EXPECT_EQ(m.ultimaEdicao, quando);
  EXPECT_FALSE(m.parcial);
  EXPECT_TRUE(m.bytesLivres.has_value());
  ASSERT_TRUE(m.sistema.has_value());
  EXPECT_TRUE(m.sistema->contains(u"Linux")) << m.sistema->toStdString();
  EXPECT_FALSE(m.sistema->contains(u"Windows"));
  EXPECT_TRUE(m.arquitetura.has_value());
  EXPECT_FALSE(m.mudancas.has_value());  // not a Git working tree
}

TEST_F(MetricasLocais, PastaAusenteDaMetricasVaziasNaoParciais) {
  const MetricasProjeto m = rodar(coletarMetricasProjetoLocal(raiz() + QStringLiteral("/nao-existe")));
  EXPECT_TRUE(m.vazia());
  EXPECT_FALSE(m.parcial);
  // An existing but empty folder gives counts of 0, while the missing one above gives no counts at
  // all. Neither is partial.
  const MetricasProjeto vazia = rodar(coletarMetricasProjetoLocal(raiz()));
  EXPECT_EQ(vazia.arquivos, 0);
  EXPECT_EQ(vazia.bytes, 0);
  EXPECT_FALSE(vazia.ultimaEdicao.has_value());
}

TEST_F(MetricasLocais, OsLimitesCortamAContaEMarcamParcial) {
  for (int i = 0; i < 10; ++i) escrever(raiz() + QStringLiteral("/f%1").arg(i), "x");
  // The walk is called directly here because its limits are arguments at this level. First the
  // item limit stops it at 4 of the 10 files.
  Json args = Json::object();
  args["caminho"] = raiz().toStdString();
  args["itens"] = 4;
  args["milissegundos"] = 6000;
  Json r = _coletarMapaLocal(args);
  EXPECT_EQ(r["arquivos"].get<qint64>(), 4);
  EXPECT_TRUE(r["parcial"].get<bool>());
  // The item limit is raised out of the way, so that only the time limit, already past at -1, can
  // stop the walk. It then counts nothing and says it is partial.
  args["itens"] = 100000;
  args["milissegundos"] = -1;
  r = _coletarMapaLocal(args);
  EXPECT_EQ(r["arquivos"].get<qint64>(), 0);
  EXPECT_TRUE(r["parcial"].get<bool>());
}

TEST_F(MetricasLocais, CemMilArquivosEmPoucosSegundos) {
  // The walk's own cap: the 100001st file is not counted.
  for (int d = 0; d < 101; ++d) {
    const QString sub = raiz() + QStringLiteral("/d%1").arg(d);
    QDir().mkpath(sub);
    // Folders 0 to 99 get 1000 files each and the last one gets 10, so 100010 in all, ten beyond
    // the cap.
    for (int i = 0; i < 1000 && d * 1000 + i < 100010; ++i) {
      QFile f(sub + QStringLiteral("/%1").arg(i));
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
  }
  // Started after the files exist, so that creating them is not part of the time measured.
  QElapsedTimer relogio;
  relogio.start();
  const MetricasProjeto m = rodar(coletarMetricasProjetoLocal(raiz()));
  EXPECT_EQ(m.arquivos, 100000);
  EXPECT_TRUE(m.parcial);
  EXPECT_LT(relogio.elapsed(), 15000);
}

TEST_F(MetricasLocais, MudancasDoGit) {
  if (QStandardPaths::findExecutable(QStringLiteral("git")).isEmpty()) GTEST_SKIP() << "sem git";
  ASSERT_TRUE(git(raiz(), {QStringLiteral("init"), QStringLiteral("-q")}));
  // A new repository gives 0, which is different from the absent value of a folder where Git
  // cannot answer.
  EXPECT_EQ(rodar(_mudancasGitLocal(raiz())), 0);
  escrever(raiz() + QStringLiteral("/a.txt"), "a");
  escrever(raiz() + QStringLiteral("/b.txt"), "b");
  // Files that Git does not track yet count as changes.
  EXPECT_EQ(rodar(_mudancasGitLocal(raiz())), 2);
  ASSERT_TRUE(git(raiz(), {QStringLiteral("add"), QStringLiteral(".")}));
  ASSERT_TRUE(git(raiz(), {QStringLiteral("commit"), QStringLiteral("-qm"), QStringLiteral("x")}));
  EXPECT_EQ(rodar(_mudancasGitLocal(raiz())), 0);
  escrever(raiz() + QStringLiteral("/a.txt"), "mudou");
  // Checked through the full collection this time, to show that Git's count reaches the summary.
  const MetricasProjeto m = rodar(coletarMetricasProjetoLocal(raiz()));
  EXPECT_EQ(m.mudancas, 1);
  EXPECT_FALSE(rodar(_mudancasGitLocal(raiz() + QStringLiteral("/nao-existe"))).has_value());
}

#ifndef _WIN32
// Runs each remote command through a real local shell, as an SSH server's
// login shell would.
ExecutorRemoto executorLocal(const QString &shell, QStringList *comandos = nullptr) {
  // The captures live in the lambda object, not in the coroutine, so the executor must outlive a
  // suspended task. This body never suspends: waiting for the process blocks, and it has finished
  // when the call returns. The list behind the pointer belongs to the caller.
  return [shell, comandos](QString comando, std::chrono::milliseconds prazo) -> QCoro::Task<std::optional<QByteArray>> {
    if (comandos) *comandos << comando;
    QProcess p;
    // A command that reads its input meets the end at once instead of waiting, and error messages
    // stay out of the bytes returned.
    p.setStandardInputFile(QProcess::nullDevice());
    p.setStandardErrorFile(QProcess::nullDevice());
    p.start(shell, {QStringLiteral("-c"), comando});
    // An empty result means that the shell did not start or did not end in time. The exit code is
    // not looked at, so the output of a failing command is still returned.
    if (!p.waitForFinished(static_cast<int>(prazo.count()))) {
      p.kill();
      p.waitForFinished();
      co_return std::nullopt;
    }
    co_return p.readAllStandardOutput();
  };
}

class MetricasRemotas : public ::testing::TestWithParam<const char *> {
protected:
  QTemporaryDir base;
};

TEST_P(MetricasRemotas, OsScriptsLeemAPastaComoUmaSoPalavra) {
  const QString shell = QString::fromLatin1(GetParam());
  if (!QFileInfo::exists(shell)) GTEST_SKIP() << shell.toStdString();
  // A folder whose name would run commands if it were not quoted.
  const QString nome = QStringLiteral("it's $(touch PWNED) `touch PWNED2` ;touch PWNED3\nlinha -x");
  const QString raiz = base.path() + QLatin1Char('/') + nome;
  escrever(raiz + QStringLiteral("/a.txt"), "12345");
  escrever(raiz + QStringLiteral("/sub/b.txt"), "123");
  QFile a(raiz + QStringLiteral("/a.txt"));
  ASSERT_TRUE(a.open(QIODevice::ReadWrite));
  // This time is ahead of the clock when the value is set. The later check is "at least", which
  // also holds if newer files are in the folder.
  a.setFileTime(QDateTime::fromSecsSinceEpoch(1900000000), QFileDevice::FileModificationTime);
  a.close();
  ASSERT_TRUE(git(raiz, {QStringLiteral("init"), QStringLiteral("-q")}));
  QStringList comandos;
  const MetricasProjeto m = rodar(coletarMetricasProjetoSsh(executorLocal(shell, &comandos), raiz));
  EXPECT_GT(m.arquivos.value_or(-1), 2);  // .git's files count too
  EXPECT_GE(m.bytes.value_or(-1), 8);
  // One for a.txt and one for sub, since Git reports an untracked folder as a single entry.
  EXPECT_EQ(m.mudancas, 2);
  ASSERT_TRUE(m.ultimaEdicao.has_value());
  EXPECT_GE(m.ultimaEdicao->toSecsSinceEpoch(), 1900000000);
  EXPECT_TRUE(m.bytesLivres.has_value());
  EXPECT_TRUE(m.sistema.has_value());
  EXPECT_TRUE(m.arquitetura.has_value());
  EXPECT_FALSE(m.parcial);
  // Two commands are expected, each carrying its own time limit, 4 and 6 seconds, for the remote
  // side to apply.
  ASSERT_EQ(comandos.size(), 2);
  EXPECT_TRUE(comandos[0].startsWith(u"timeout 4 sh -c '"));
  EXPECT_TRUE(comandos[1].startsWith(u"timeout 6 sh -c '"));
  // A file created by the name could land in any of three places, depending on the folder the
  // shell was in, so all of them are searched.
  const QStringList criados = QDir(base.path()).entryList({QStringLiteral("PWNED*")}) +
                              QDir(raiz).entryList({QStringLiteral("PWNED*")}) +
                              QDir(QDir::currentPath()).entryList({QStringLiteral("PWNED*")});
  EXPECT_TRUE(criados.isEmpty()) << criados.join(u',').toStdString();

  const std::optional<qint64> livres = rodar(espacoLivreProjetoSsh(executorLocal(shell), raiz));
  ASSERT_TRUE(livres.has_value());
  // Free space must come as a whole number of 1024-byte blocks.
  EXPECT_EQ(*livres % 1024, 0);
}

// Runs the test once for each shell, since they do not share one parser. Those not installed are
// skipped.
INSTANTIATE_TEST_SUITE_P(Shells, MetricasRemotas, ::testing::Values("/bin/sh", "/bin/bash", "/usr/bin/dash"));

TEST(MetricasRemotasFalhas, UmScriptQueNaoVoltaMarcaParcialEDeixaOsValoresAusentes) {
  // Only the first call gets an answer. In it, blanks and the carriage return are trimmed, a
  // negative amount is dropped, and lines without a key or without "=" are ignored, with no harm
  // to the two good values.
  int chamadas = 0;
  const ExecutorRemoto soOPrimeiro = [&chamadas](QString, std::chrono::milliseconds) -> QCoro::Task<std::optional<QByteArray>> {
    if (chamadas++ == 0) co_return QByteArray("sistema= Debian \r\narquitetura=aarch64\nbytes_livres=-3\nlixo\n=x\n");
    co_return std::nullopt;
  };
  const MetricasProjeto m = rodar(coletarMetricasProjetoSsh(soOPrimeiro, QStringLiteral("/srv")));
  EXPECT_EQ(m.sistema, QStringLiteral("Debian"));
  EXPECT_EQ(m.arquitetura, QStringLiteral("aarch64"));
  EXPECT_FALSE(m.bytesLivres.has_value());
  EXPECT_FALSE(m.arquivos.has_value());
  // What the first script brought is kept, and the flag tells that the rest is missing.
  EXPECT_TRUE(m.parcial);
  const ExecutorRemoto nada = [](QString, std::chrono::milliseconds) -> QCoro::Task<std::optional<QByteArray>> {
    co_return std::nullopt;
  };
  EXPECT_FALSE(rodar(espacoLivreProjetoSsh(nada, QStringLiteral("/"))).has_value());
  // The number fits in 64 bits, but turning it from blocks of 1024 into bytes does not, so no
  // value is given.
  const ExecutorRemoto enorme = [](QString, std::chrono::milliseconds) -> QCoro::Task<std::optional<QByteArray>> {
    co_return QByteArray("9223372036854775807\n");
  };
  EXPECT_FALSE(rodar(espacoLivreProjetoSsh(enorme, QStringLiteral("/"))).has_value());
}

TEST(MetricasRemotasFalhas, LiteralShellSobreviveAoShell) {
  for (const QString &t : {QStringLiteral("simples"), QStringLiteral("a'b"), QStringLiteral("''"),
                           QStringLiteral("$HOME `id` $(id) \\ \" \n !"), QString()}) {
    QProcess p;
    // printf '%s' adds no line break and leaves backslashes alone, so the output must equal the
    // text character for character.
    p.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("printf '%s' ") + literalShell(t)});
    ASSERT_TRUE(p.waitForFinished());
    EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()), t);
  }
}
#endif

}  // namespace
