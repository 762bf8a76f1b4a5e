/*
 * Tests the tool probe, the summary written for the model, the search for a missing program's name
 * in command output and the automatic installer, using small shell scripts in place of real tools.
 * ComFerramentas points PATH at an otherwise empty temporary directory, so a tool exists for a
 * test once ferramenta() has written it there. Instalacao builds on that fixture and records the
 * progress callbacks. Probes and installs are coroutines that rodar() drives to their result, and
 * a test may start several before driving the first. Waiting is kept short with lowered limits or
 * a replaced clock.
 */
#include "core/shell/ambiente.h"
#include "support/rodar.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QCoroProcess>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// Expected right after the list of missing tools. A summary for a place with no probe result has
// only its first line and lacks this sentence.
const QString kAviso =
    QStringLiteral(". Não tente usar o que não está aqui — avise a pessoa e diga como instalar.");

// Fake tools on a PATH of their own, written as small shell scripts.
class ComFerramentas : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(pasta.isValid());
    _path = qgetenv("PATH");
    // PATH is replaced, not extended, so a git or node installed on the machine cannot be found.
    // This is why the scripts call sleep, head and chmod by absolute path.
    qputenv("PATH", QFile::encodeName(pasta.path()));
  }
  // The environment belongs to the whole process, so without this the tests that run later would
  // inherit a PATH to a deleted directory.
  void TearDown() override { qputenv("PATH", _path); }

  // Returns the full path, so the script can be used through PATH by its name or handed over
  // directly as the installer program. Writing the same name again replaces the earlier script.
  QString ferramenta(const QString &nome, const QString &corpo) {
    const QString caminho = QDir(pasta.path()).filePath(nome);
    QFile f(caminho);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(("#!/bin/sh\n" + corpo + "\n").toUtf8());
    // Closing flushes the script and drops the write handle; Linux can refuse to execute a file
    // that is still open for writing.
    f.close();
    // Without the owner's execute bit the script would not start as a program.
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return caminho;
  }

  // Runs the probe's command through a real shell, as an SSH server would.
  ComandoSsh shellLocal(int *chamadas = nullptr) {
    return [chamadas](QString comando, std::chrono::milliseconds limite) -> QCoro::Task<QByteArray> {
      // Counted before the first suspension, so a call that later runs out of time counts too.
      if (chamadas) ++*chamadas;
      QProcess p;
      p.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), comando});
      co_await qCoro(p).waitForFinished(limite);
      // Only standard output goes back; the exit code is ignored, and after a timeout this is
      // whatever had arrived by then.
      co_return p.readAllStandardOutput();
    };
  }

  QTemporaryDir pasta;

private:
  QByteArray _path;
};

// Indexes a probe result by command. A tool that was not found has an empty version, and a command
// missing from the list also reads as empty, so list size has to be checked separately.
QHash<QString, QString> versoes(const QList<Achado> &achados) {
  QHash<QString, QString> v;
  for (const Achado &a : achados) v.insert(a.ferramenta.comando, a.versao);
  return v;
}

// One script per outcome: git answers on standard output, node on standard error, npm prints a
// version but exits with 1 and so counts as missing, python3 prints too much, docker hangs, and gh
// has no script at all.
TEST_F(ComFerramentas, SondagemLocalComFerramentasFalsas) {
  ferramenta(QStringLiteral("git"), QStringLiteral("echo 'git version 2.43.0'"));
  ferramenta(QStringLiteral("node"), QStringLiteral("echo 'v20.1.0' >&2"));
  ferramenta(QStringLiteral("npm"), QStringLiteral("echo '9.0.0'; exit 1"));
  // "Python 3.11.2 " has 14 characters, so with 86 more the line has 100 and the expected version
  // keeps the first 80. The second line, "segunda", must not show up.
  const QString python = QStringLiteral("Python 3.11.2 ") + QString(86, QLatin1Char('x'));
  ferramenta(QStringLiteral("python3"), QStringLiteral("echo '") + python + QStringLiteral("'\necho segunda"));
  // exec replaces the shell with sleep, so stopping the process stops sleep itself and leaves no
  // child holding the output pipe.
  ferramenta(QStringLiteral("docker"), QStringLiteral("exec /bin/sleep 30"));

  Ambiente a;
  a.limiteLocal = 400ms;
  QElapsedTimer relogio;
  relogio.start();
  const QList<Achado> achados = rodar(a.sondar());
  // Far below docker's 30 seconds, so the probe must have given up at the 400 ms limit.
  EXPECT_LT(relogio.elapsed(), 5000);
  ASSERT_EQ(achados.size(), 6);
  // The order of the list is part of the contract: the summary follows it, and the installer tests
  // take index 0 to be Git.
  EXPECT_EQ(achados[0].ferramenta.nome, QStringLiteral("Git"));
  EXPECT_EQ(achados[5].ferramenta.comando, QStringLiteral("gh"));
  const auto v = versoes(achados);
  EXPECT_EQ(v[QStringLiteral("git")], QStringLiteral("git version 2.43.0"));
  EXPECT_EQ(v[QStringLiteral("node")], QStringLiteral("v20.1.0"));
  EXPECT_EQ(v[QStringLiteral("npm")], QString());
  EXPECT_EQ(v[QStringLiteral("python3")], python.left(80));
  EXPECT_EQ(v[QStringLiteral("docker")], QString());
  EXPECT_EQ(v[QStringLiteral("gh")], QString());
  ASSERT_TRUE(a.jaSabido().has_value());

  // The summary drops the words that repeat the tool's name: "git version 2.43.0" becomes "git
  // 2.43.0", and mid(7) removes "Python " from the 80 characters, leaving 73. The "v" of node's
  // version stays.
  EXPECT_EQ(a.paraOModelo(std::nullopt, QStringLiteral("local")),
            QStringLiteral("Os comandos rodam nesta máquina: Linux, shell POSIX.\n"
                           "Instalado: git 2.43.0; node v20.1.0; python3 ") +
                python.left(80).mid(7) +
                QStringLiteral(".\nNÃO instalado: npm, docker, gh") + kAviso);
  a.esquecer();
  EXPECT_FALSE(a.jaSabido().has_value());
}

TEST_F(ComFerramentas, SondagemRemotaUmaPorLugarECacheDeVinteMinutos) {
  ferramenta(QStringLiteral("gh"), QStringLiteral("echo 'gh version 2.23.0 (2023-02-13)'"));
  // Passes through to the real head, which the fixture's PATH hides from commands run by
  // shellLocal.
  ferramenta(QStringLiteral("head"), QStringLiteral("exec /usr/bin/head \"$@\""));
  qint64 agora = 1'000'000;
  int chamadas = 0;
  Ambiente a;
  // Replaces the clock by reference, so moving agora ages the cache without waiting.
  a.agoraMs = [&] { return agora; };
  const QString lugar = QStringLiteral("ana@srv:22");
  // All three are started before the first is driven to its end, so the later two must join the
  // probe in progress; one shell call in total proves it.
  auto primeira = a.sondar(shellLocal(&chamadas), lugar);
  auto segunda = a.sondar(shellLocal(&chamadas), lugar);
  auto terceira = a.sondar(shellLocal(&chamadas), lugar);
  const auto r1 = rodar(std::move(primeira));
  const auto r2 = rodar(std::move(segunda));
  const auto r3 = rodar(std::move(terceira));
  EXPECT_EQ(chamadas, 1);
  EXPECT_EQ(versoes(r3), versoes(r1));
  EXPECT_EQ(versoes(r1)[QStringLiteral("gh")], QStringLiteral("gh version 2.23.0 (2023-02-13)"));
  EXPECT_EQ(versoes(r2), versoes(r1));
  EXPECT_EQ(versoes(r1)[QStringLiteral("git")], QString());

  // 19 minutes old is still served from the cache.
  agora += 19 * 60 * 1000;
  rodar(a.sondar(shellLocal(&chamadas), lugar));
  EXPECT_EQ(chamadas, 1);
  // Now 21 minutes after the real probe. The hit at 19 minutes must not have renewed the entry, or
  // it would be 2 minutes old here and no second call would be made.
  agora += 2 * 60 * 1000;
  rodar(a.sondar(shellLocal(&chamadas), lugar));
  EXPECT_EQ(chamadas, 2);

  EXPECT_EQ(a.paraOModelo(QStringLiteral("srv"), lugar),
            QStringLiteral("Os comandos rodam NO SERVIDOR srv (shell POSIX), não nesta máquina.\n"
                           "Instalado: gh 2.23.0 (2023-02-13).\n"
                           "NÃO instalado: git, node, npm, python3, docker") + kAviso);
  // Results are kept per place: what was learnt about ana@srv:22 is not shown for another one, and
  // only the first line remains.
  EXPECT_EQ(a.paraOModelo(QStringLiteral("srv"), QStringLiteral("outro@x:22")),
            QStringLiteral("Os comandos rodam NO SERVIDOR srv (shell POSIX), não nesta máquina."));
}

TEST(Ambiente, PrimeiraLinhaNomeiaOSistemaEmQueRoda) {
  Ambiente a;
#if defined(Q_OS_LINUX)
  EXPECT_EQ(a.sistema, QStringLiteral("linux"));
#endif
  const std::pair<const char *, const char *> casos[] = {
      {"windows", "Os comandos rodam nesta máquina: Windows, shell PowerShell."},
      {"macos", "Os comandos rodam nesta máquina: macOS, shell POSIX."},
      {"linux", "Os comandos rodam nesta máquina: Linux, shell POSIX."},
  };
  // The system is set by hand and nothing has been probed, so the whole summary is the one line
  // that names system and shell.
  for (const auto &[sistema, linha] : casos) {
    a.sistema = QString::fromUtf8(sistema);
    EXPECT_EQ(a.paraOModelo(std::nullopt, QStringLiteral("local")), QString::fromUtf8(linha)) << sistema;
  }
}

TEST(Ambiente, LinhasRemotasEFalhaServeOCache) {
  // Besides plain "command|version" lines there are an empty version, a line without a command,
  // one without a bar, spaces around both fields and a second git line. The first git wins, fields
  // are trimmed and "\r" is dropped.
  QByteArray resposta = "git|git version 2.1\r\nnode|\n|sem comando\nsem barra\n npm | 9.0 \ngit|outra\n";
  bool falhar = false;
  ComandoSsh cliente = [&](QString, std::chrono::milliseconds) -> QCoro::Task<QByteArray> {
    // The co_return below makes this lambda a coroutine, so the exception is stored in the task
    // and surfaces when the probe awaits it.
    if (falhar) throw std::runtime_error("timeout do ssh");
    co_return resposta;
  };
  Ambiente a;
  qint64 agora = 0;
  a.agoraMs = [&] { return agora; };
  auto v = versoes(rodar(a.sondar(cliente, QStringLiteral("r"))));
  EXPECT_EQ(v[QStringLiteral("git")], QStringLiteral("git version 2.1"));
  EXPECT_EQ(v[QStringLiteral("node")], QString());
  EXPECT_EQ(v[QStringLiteral("npm")], QStringLiteral("9.0"));

  falhar = true;
  // 21 minutes expires the entry, so the client really is called and fails, and the old result is
  // returned in its place.
  agora += 21 * 60 * 1000;
  EXPECT_EQ(versoes(rodar(a.sondar(cliente, QStringLiteral("r")))), v);
  // With no earlier result to fall back on, a failure gives an empty list instead of an exception.
  EXPECT_TRUE(rodar(a.sondar(cliente, QStringLiteral("nunca"))).isEmpty());
  // Without a place, jaSabido() asks about the local machine, which the remote probes above do not
  // fill.
  EXPECT_FALSE(a.jaSabido().has_value());
}

TEST(Ambiente, ProgramaAusenteNaSaida) {
  struct Caso { const char *comando; const char *saida; std::optional<QString> esperado; };
  // The expected name is bare: no folder, quotes, variable assignment or leading sudo or npx.
  // Matching ignores case and covers sh, bash, PowerShell and cmd wording. "env time" gives
  // nothing although the output says "command not found".
  const std::vector<Caso> casos = {
      {"FOO=1 sudo ./bin/ferramenta --x", "sh: 1: ./bin/ferramenta: command not found",
       QStringLiteral("ferramenta")},
      {"npx tsc", "bash: 'tsc': command not found", QStringLiteral("tsc")},
      {"rg x", "O termo \u2018rg\u2019 não é reconhecido como nome de cmdlet", QStringLiteral("rg")},
      {"python3", "'python3' is not recognized as an internal command", QStringLiteral("python3")},
      {"env time", "command not found", std::nullopt},
      {"ls", "tudo certo", std::nullopt},
      {"C:\\Tools\\abc.exe -v", "abc.exe IS NOT RECOGNIZED", QStringLiteral("abc.exe")},
  };
  for (const auto &c : casos)
    EXPECT_EQ(ferramentaAusenteEm(QString::fromUtf8(c.comando), QString::fromUtf8(c.saida)), c.esperado)
        << c.comando;
}

TEST(Ambiente, GitNasPastasDoWindows) {
  QTemporaryDir d;
  const QByteArray antes = qgetenv("LOCALAPPDATA"), pf = qgetenv("ProgramFiles");
  // Removed so that a value inherited from the machine cannot lead the search to another folder.
  qunsetenv("ProgramFiles");
  qputenv("LOCALAPPDATA", QFile::encodeName(d.path()));
  // With no file in place the answer is the bare command in lower case, left for PATH to resolve.
  EXPECT_EQ(Ambiente::executavelLocal(QStringLiteral("GIT")), QStringLiteral("git"));
  // On this system the Windows separators are part of the file name.
  const QString git = d.path() + QStringLiteral("\\Programs\\Git\\cmd\\git.exe");
  QFile f(git);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  EXPECT_EQ(Ambiente::executavelLocal(QStringLiteral("git")), git);
  EXPECT_EQ(Ambiente::executavelLocal(QStringLiteral("node")), QStringLiteral("node"));
  qputenv("LOCALAPPDATA", antes);
  if (!pf.isEmpty()) qputenv("ProgramFiles", pf);

  // The plan is plain data, so it can be checked here without running an installer; node has none.
  const auto plano = Ambiente::planoDeInstalacaoAutomatica(QStringLiteral("Git"));
  ASSERT_TRUE(plano);
  EXPECT_EQ(plano->executavel, QStringLiteral("winget.exe"));
  EXPECT_EQ(plano->argumentos.join(QLatin1Char(' ')),
            QStringLiteral("install --id Git.Git --exact --accept-source-agreements "
                           "--accept-package-agreements --silent --disable-interactivity"));
  EXPECT_EQ(plano->rotulo, QStringLiteral("WinGet · Git for Windows"));
  EXPECT_FALSE(Ambiente::planoDeInstalacaoAutomatica(QStringLiteral("node")));
}

class Instalacao : public ComFerramentas {
protected:
  FerramentaSondada git() const { return ferramentasSondadas()[0]; }
  std::vector<std::pair<QString, QString>> passos;
  // The callback keeps a pointer to the fixture, so each step lands in passos as a pair of stage
  // and detail.
  Ambiente::Progresso anotar() {
    return [this](const QString &p, const QString &d) { passos.emplace_back(p, d); };
  }
};

TEST_F(Instalacao, SucessoConfereOGitDeNovo) {
  Ambiente a;
  // The fake installer saves its arguments, prints two lines and then writes an executable git
  // into the PATH directory. Git is therefore absent before the install and found after it.
  a.programaDoInstalador = ferramenta(
      QStringLiteral("winget"),
      QStringLiteral("echo \"args: $*\" > ") + pasta.path() + QStringLiteral("/args\n"
                     "echo 'Baixando'\necho 'Instalado com sucesso'\n"
                     "printf '#!/bin/sh\\necho git version 2.44.0\\n' > ") +
          pasta.path() + QStringLiteral("/git\n/bin/chmod +x ") + pasta.path() + QStringLiteral("/git"));
  const auto r = rodar(a.instalarAutomaticamente(git(), anotar()));
  EXPECT_TRUE(r.sucesso) << r.mensagem.toStdString();
  // On success the message is the version found by probing again, not the installer's own text.
  EXPECT_EQ(r.mensagem, QStringLiteral("git version 2.44.0"));
  ASSERT_GE(passos.size(), 4u);
  EXPECT_EQ(passos.front(), std::make_pair(QStringLiteral("Preparando instalação"),
                                           QStringLiteral("WinGet · Git for Windows")));
  EXPECT_EQ(passos.back(), std::make_pair(QStringLiteral("Verificando instalação"),
                                          QStringLiteral("Conferindo o Git instalado…")));
  bool viuLinha = false;
  for (const auto &p : passos) viuLinha |= p.second == QStringLiteral("Instalado com sucesso");
  EXPECT_TRUE(viuLinha);
  QFile args(pasta.path() + QStringLiteral("/args"));
  ASSERT_TRUE(args.open(QIODevice::ReadOnly));
  EXPECT_EQ(args.readAll().trimmed(),
            QByteArray("args: install --id Git.Git --exact --accept-source-agreements "
                       "--accept-package-agreements --silent --disable-interactivity"));
}

TEST_F(Instalacao, FalhasComoResultados) {
  Ambiente a;
  a.programaDoInstalador = ferramenta(QStringLiteral("w5"), QStringLiteral("exit 5"));
  // Failures come back as results with a message, not as exceptions, and an empty progress
  // callback is accepted. With no output to quote, the message gives the exit code.
  EXPECT_EQ(rodar(a.instalarAutomaticamente(git(), {})).mensagem,
            QStringLiteral("WinGet retornou o código 5."));

  a.programaDoInstalador = ferramenta(
      QStringLiteral("w6"), QStringLiteral("for i in 1 2 3 4 5 6; do echo linha $i; done; echo erro >&2; exit 1"));
  // Of the seven lines printed, the last four are kept, with standard error after standard output.
  EXPECT_EQ(rodar(a.instalarAutomaticamente(git(), {})).mensagem,
            QStringLiteral("linha 4\nlinha 5\nlinha 6\nerro"));

  // The last 700 units of the output never start inside a character.
  const QString rosto = QString::fromUcs4(U"😀");
  // Each face takes two UTF-16 units, so 350 of them plus "z" make 701. Cutting at 700 would start
  // on the second half of the first face, so that face is dropped whole and 349 remain.
  a.programaDoInstalador = ferramenta(
      QStringLiteral("wlongo"), QStringLiteral("echo ab; echo '") + rosto.repeated(350) + QStringLiteral("z'; exit 1"));
  EXPECT_EQ(rodar(a.instalarAutomaticamente(git(), {})).mensagem, rosto.repeated(349) + QStringLiteral("z"));

  // An exit code of 0 is not enough: success depends on git being found afterwards.
  a.programaDoInstalador = ferramenta(QStringLiteral("w0"), QStringLiteral("exit 0"));
  EXPECT_EQ(rodar(a.instalarAutomaticamente(git(), {})).mensagem,
            QStringLiteral("O instalador terminou, mas o Git ainda não foi localizado."));

  EXPECT_EQ(rodar(a.instalarAutomaticamente(ferramentasSondadas()[1], {})).mensagem,
            QStringLiteral("Instalação automática indisponível neste aparelho."));

  a.programaDoInstalador = pasta.path() + QStringLiteral("/nao-existe");
  const auto semInicio = rodar(a.instalarAutomaticamente(git(), {}));
  EXPECT_FALSE(semInicio.sucesso);
  // The reason comes from a failed start, so the test fixes only that there is some text.
  EXPECT_FALSE(semInicio.mensagem.isEmpty());

  // The message is a fixed text and says 15 minutes whatever the limit is set to.
  a.limiteInstalacao = 300ms;
  a.programaDoInstalador = ferramenta(QStringLiteral("wlento"), QStringLiteral("exec /bin/sleep 30"));
  EXPECT_EQ(rodar(a.instalarAutomaticamente(git(), {})).mensagem,
            QStringLiteral("A instalação excedeu 15 minutos e foi interrompida."));
}

TEST_F(Instalacao, SegundoPedidoRecusadoECancelar) {
  Ambiente a;
  a.programaDoInstalador = ferramenta(QStringLiteral("wlento"), QStringLiteral("exec /bin/sleep 30"));
  // Started but not yet driven to its end, so it holds the single install slot when the second
  // request arrives.
  auto primeira = a.instalarAutomaticamente(git(), {});
  const auto segunda = rodar(a.instalarAutomaticamente(git(), {}));
  EXPECT_EQ(segunda.mensagem, QStringLiteral("Já existe uma instalação em andamento."));
  a.cancelarInstalacao();
  QElapsedTimer relogio;
  relogio.start();
  // The script would sleep for 30 seconds; ending within 5 shows that the cancel reached the
  // running process.
  EXPECT_FALSE(rodar(std::move(primeira)).sucesso);
  EXPECT_LT(relogio.elapsed(), 5000);
  // The slot is free again.
  a.programaDoInstalador = ferramenta(QStringLiteral("w7"), QStringLiteral("exit 7"));
  EXPECT_EQ(rodar(a.instalarAutomaticamente(git(), {})).mensagem,
            QStringLiteral("WinGet retornou o código 7."));
}

} // namespace
