// The ten Git tools through the real dispatcher, on a real repository with
// a bare "origin" and the gh stand-in first on the path.

#include "core/ferramentas/despachante.h"
#include "core/git/ramos_git.h"
#include "core/projetos/ganchos_de_permissoes.h"
#include "repositorio.h"
#include "support/pastas_de_teste.h"
#include "support/rodar.h"

#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class RamosGit : public ComPastas {
protected:
  // The base SetUp comes first because the paths below are built on raiz. The hooks are saved
  // before being replaced, and the new autorizar captures this, so it must not outlive the
  // fixture.
  void SetUp() override {
    ComPastas::SetUp();
    antes = ganchosDePermissoes();
    antesGit = ganchosDoGit();
    GanchosDePermissoes &g = ganchosDePermissoes();
    g.autorizar = [this](QString porta, QString pedido) -> QCoro::Task<bool> {
      // Each request is kept as the port, a space and the request, for example "terminal_local
      // git_commit". It is recorded before the answer, so refused requests are listed too.
      pedidos << porta + QLatin1Char(' ') + pedido;
      co_return !recusar;
    };
    origem = raiz.path() + QStringLiteral("/origem.git");
    gitOk(raiz.path(), {QStringLiteral("init"), QStringLiteral("-q"), QStringLiteral("--bare"), origem});
    // The space and the accented letters make each tool call in this fixture work with a path that
    // needs correct quoting and encoding.
    pasta = raiz.path() + QStringLiteral("/projeto ção");
    novoRepositorio(pasta);
    gitOk(pasta, {QStringLiteral("remote"), QStringLiteral("add"), QStringLiteral("origin"), origem});
    registro = raiz.path() + QStringLiteral("/gh.log");
    // Must follow the assignment to registro, because ambiente puts that path into the environment
    // it builds. Tests start with gh logged out.
    ambiente(false);
    Projeto p;
    p.nome = QStringLiteral("projeto");
    p.caminho = pasta;
    projetos.atual = p;
    registrarRamosGit(ferramentas);
  }
  // Both hook sets are global and are restored while the fixture still exists, so the next test
  // doesn't call into a destroyed object.
  void TearDown() override {
    ganchosDePermissoes() = antes;
    ganchosDoGit() = antesGit;
    ComPastas::TearDown();
  }
  // Builds a fresh executor with its own environment and installs it in the global hook, so a test
  // can call this again halfway through to change the login state for the calls that follow.
  void ambiente(bool autenticado) {
    QProcessEnvironment e;
    e.insert(QStringLiteral("PATH"), aoLadoDoTeste(VEXORA_GH) + QLatin1Char(':') + qEnvironmentVariable("PATH"));
    e.insert(QStringLiteral("GH_STANDIN_REGISTRO"), registro);
    e.insert(QStringLiteral("GH_STANDIN_AUTENTICADO"), autenticado ? QStringLiteral("1") : QStringLiteral("0"));
    ganchosDoGit().executorLocal = executorLocal(180000, e);
  }
  // Reads projetos.atual at each call, so a test that edits or resets the project changes what the
  // next tool sees. The coroutine is run to its end here and the tests stay synchronous.
  Acao usar(const char *nome, Json args = Json::object()) {
    ContextoDaChamada c;
    c.projeto = projetos.atual;
    return rodar(ferramentas.executar(QString::fromUtf8(nome), args, c));
  }

  GanchosDePermissoes antes;
  GanchosDoGit antesGit;
  QString origem, pasta, registro;
  QStringList pedidos;
  bool recusar = false;
  Projetos projetos{nullptr};
  Checkpoints checkpoints{QString()};
  // Takes pointers to the two members above. Members are destroyed in reverse order, so declaring
  // it last keeps those pointers valid for its whole life.
  Ferramentas ferramentas{&projetos, &checkpoints};
};

// Follows one change from a refused commit on main to a pull request. The steps depend on each
// other: the file written first stays uncommitted until the branch exists, and the push needs that
// commit.
TEST_F(RamosGit, DoBranchAoPullRequest) {
  escrever(pasta + QStringLiteral("/código.txt"), "um\n");
  Acao a = usar("git_commit", {{"mensagem", "primeira mudança"}});
  EXPECT_FALSE(a.ok);
  EXPECT_EQ(a.resumo, QStringLiteral("Branch protegida"));
  EXPECT_EQ(a.texto, QStringLiteral("A branch atual é \"main\". Crie uma branch com git_branch antes de registrar ou enviar o trabalho."));
  // Still 1, the commit made by novoRepositorio, so the refusal left no commit behind.
  EXPECT_EQ(gitOk(pasta, {QStringLiteral("rev-list"), QStringLiteral("--count"), QStringLiteral("HEAD")}), QStringLiteral("1"));

  a = usar("git_branch", {{"nome", "feature/release"}});
  ASSERT_TRUE(a.ok) << a.texto.toStdString();
  EXPECT_EQ(a.resumo, QStringLiteral("Git: git_branch"));
  a = usar("git_estado");
  EXPECT_TRUE(a.ok);
  EXPECT_EQ(a.texto, QStringLiteral("branch: feature/release\nremoto: sim\ngh autenticado: não\nalterados: 1\n  ?? código.txt"));
  a = usar("git_commit", {{"mensagem", "primeira mudança"}});
  ASSERT_TRUE(a.ok) << a.texto.toStdString();
  EXPECT_EQ(a.detalhe, QStringLiteral("feature/release"));

  a = usar("git_push");
  ASSERT_TRUE(a.ok) << a.texto.toStdString();
  // "@{u}" resolves only when the branch has an upstream, so this also proves that the push
  // configured one.
  EXPECT_EQ(gitOk(pasta, {QStringLiteral("rev-parse"), QStringLiteral("--abbrev-ref"), QStringLiteral("@{u}")}),
            QStringLiteral("origin/feature/release"));
  // Asks the bare repository itself, which shows that the commit arrived and not merely that the
  // tool reported success.
  EXPECT_EQ(gitOk(origem, {QStringLiteral("log"), QStringLiteral("-1"), QStringLiteral("--format=%s"), QStringLiteral("feature/release")}),
            QStringLiteral("primeira mudança"));

  a = usar("abrir_pr", {{"titulo", "Primeira mudança"}, {"corpo", "corpo"}});
  EXPECT_FALSE(a.ok);
  EXPECT_EQ(a.resumo, QStringLiteral("gh não autenticado"));
  ambiente(true);
  // The title and body carry outer spaces on purpose; the logged call below must show them
  // trimmed.
  a = usar("abrir_pr", {{"titulo", " Primeira mudança "}, {"corpo", " o porquê "}});
  ASSERT_TRUE(a.ok) << a.texto.toStdString();
  EXPECT_EQ(a.detalhe, QStringLiteral("https://github.com/vexora-teste/projeto/pull/1"));
  // The log has one line per gh call with the arguments separated by tabs. Only the last line is
  // compared, so earlier gh calls don't matter.
  const QStringList chamadas = QString::fromUtf8(lerBytes(registro)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  EXPECT_EQ(chamadas.last(), QStringLiteral("pr\tcreate\t--title\tPrimeira mudança\t--body\to porquê"));
  // The two tools ask under different ports: opening a pull request counts as external network, a
  // commit as local terminal.
  EXPECT_TRUE(pedidos.contains(QStringLiteral("rede_externa abrir_pr")));
  EXPECT_TRUE(pedidos.contains(QStringLiteral("terminal_local git_commit")));
}

TEST_F(RamosGit, RecusasAntesDeRodar) {
  struct Caso {
    const char *ferramenta;
    Json args;
    QString texto;
  };
  // Each row pairs bad arguments with the exact message. Git itself forbids ".." inside a branch
  // name and a ".lock" ending, "-p" would read as an option, and the description is 121 characters
  // long.
  const QList<Caso> casos = {
      {"git_branch", {{"nome", "a..b"}}, QStringLiteral("Nome de branch inválido.")},
      {"git_branch", {{"nome", "x.lock"}}, QStringLiteral("Nome de branch inválido.")},
      {"git_historico", {{"arquivo", "../x"}}, QStringLiteral("Caminho inválido.")},
      {"git_mostrar", {{"ref", "HEAD@{1}..x"}}, QStringLiteral("Referência inválida.")},
      {"git_restaurar", {{"caminhos", Json::array()}},
       QStringLiteral("Diga quais arquivos restaurar. Restaurar a pasta inteira apagaria também o que a pessoa escreveu à mão.")},
      {"git_restaurar", {{"caminhos", {"-p"}}}, QStringLiteral("Caminho inválido: -p")},
      {"git_guardar", {{"descricao", std::string(121, 'd')}}, QStringLiteral("Descrição longa demais.")},
  };
  // The raw index is compared after the loop, so even a refused call that only staged or refreshed
  // something would be noticed.
  const QByteArray indice = lerBytes(pasta + QStringLiteral("/.git/index"));
  for (const Caso &c : casos) {
    const Acao a = usar(c.ferramenta, c.args);
    EXPECT_FALSE(a.ok) << c.ferramenta;
    EXPECT_EQ(a.texto, c.texto) << c.ferramenta;
    // The summary names the tool, for example "Falhou: git_branch", while the reason is in the
    // text.
    EXPECT_EQ(a.resumo, QStringLiteral("Falhou: ") + QString::fromUtf8(c.ferramenta));
  }
  EXPECT_EQ(lerBytes(pasta + QStringLiteral("/.git/index")), indice);
  EXPECT_EQ(gitOk(pasta, {QStringLiteral("branch"), QStringLiteral("--show-current")}), QStringLiteral("main"));

  // A list that is not a list fails the call.
  const Acao lista = usar("git_restaurar", {{"caminhos", "README.md"}});
  EXPECT_FALSE(lista.ok);
  EXPECT_TRUE(lista.resumo.startsWith(QStringLiteral("Falhou")));

  // Makes the autorizar hook answer no. The summary must then start with "Recusado" and not
  // "Falhou", which keeps a denied permission apart from a failed command.
  recusar = true;
  const Acao recusada = usar("git_estado");
  EXPECT_FALSE(recusada.ok);
  EXPECT_TRUE(recusada.resumo.startsWith(QStringLiteral("Recusado"))) << recusada.resumo.toStdString();
}

// Takes README.md through stash, list, resume and restore, then detaches HEAD. The order matters:
// restoring needs the change that "retomar" brought back.
TEST_F(RamosGit, CabecaSolta_HistoricoRestauroEGuardados) {
  escrever(pasta + QStringLiteral("/README.md"), "mudado\n");
  Acao a = usar("git_guardar", {{"descricao", "meio caminho"}});
  ASSERT_TRUE(a.ok) << a.texto.toStdString();
  EXPECT_EQ(lerBytes(pasta + QStringLiteral("/README.md")), QByteArray("# projeto\n"));
  // A 500-character description passes here although 121 characters are refused when saving:
  // listing doesn't apply that limit.
  a = usar("git_guardar", {{"acao", "listar"}, {"descricao", std::string(500, 'x')}});
  EXPECT_TRUE(a.ok);
  EXPECT_TRUE(a.texto.contains(QStringLiteral("meio caminho"))) << a.texto.toStdString();
  a = usar("git_guardar", {{"acao", "retomar"}});
  EXPECT_TRUE(a.ok) << a.texto.toStdString();
  EXPECT_EQ(lerBytes(pasta + QStringLiteral("/README.md")), QByteArray("mudado\n"));

  // The path is padded with spaces and must still match README.md, whose content returns to the
  // committed one.
  a = usar("git_restaurar", {{"caminhos", {" README.md "}}});
  EXPECT_TRUE(a.ok) << a.texto.toStdString();
  EXPECT_EQ(lerBytes(pasta + QStringLiteral("/README.md")), QByteArray("# projeto\n"));

  // A limit that is not a number doesn't fail the call. The repository has one commit, so the text
  // ends with its author and subject.
  a = usar("git_historico", {{"limite", "não é número"}});
  EXPECT_TRUE(a.ok);
  EXPECT_TRUE(a.texto.endsWith(QStringLiteral("Pessoa Teste — início"))) << a.texto.toStdString();

  gitOk(pasta, {QStringLiteral("checkout"), QStringLiteral("-q"), QStringLiteral("--detach")});
  a = usar("git_commit", {{"mensagem", "solta"}});
  EXPECT_FALSE(a.ok);
  // A detached HEAD has no branch name, hence the empty quotes. It is handled like a protected
  // branch for both commit and push.
  EXPECT_EQ(a.texto, QStringLiteral("A branch atual é \"\". Crie uma branch com git_branch antes de registrar ou enviar o trabalho."));
  a = usar("git_push");
  EXPECT_EQ(a.resumo, QStringLiteral("Branch protegida"));
}

TEST_F(RamosGit, ForaDeRepositorioSemProjetoEPastaEmRede) {
  const QString solta = raiz.path() + QStringLiteral("/solta");
  QDir().mkpath(solta);
  // Changes the current project in place; the calls below use this plain folder instead of the
  // repository from SetUp.
  projetos.atual->caminho = solta;
  Acao a = usar("git_diff");
  EXPECT_FALSE(a.ok);
  EXPECT_EQ(a.resumo, QStringLiteral("Não é um repositório Git"));
  EXPECT_EQ(a.texto, QStringLiteral("Esta pasta não é um repositório Git."));
  EXPECT_EQ(a.detalhe, solta);

  projetos.atual->onde = OndeMora::rede;
  a = usar("git_estado");
  EXPECT_TRUE(a.texto.contains(QStringLiteral("O Git precisa de um terminal na máquina que tem a pasta."))) << a.texto.toStdString();

  projetos.atual->onde = OndeMora::ssh;
  a = usar("git_estado");
  EXPECT_FALSE(a.ok);
  EXPECT_EQ(a.texto, QStringLiteral("Esta pasta não é um repositório Git."));
  // A line the server's terminal refuses is a refusal, not a Git failure.
  ganchosDoGit().executorNoServidor = [](QString) -> ExecutorDeComando {
    return [](QString, QStringList, QString) -> QCoro::Task<ResultadoDoProcesso> {
      throw RecusaDePorta(QStringLiteral("terminal_ssh"), QStringLiteral("git status"));
      // Never reached, but a co_return in the body is what makes this lambda a coroutine. Without
      // it the exception would leave the call itself instead of arriving through the awaited task.
      co_return ResultadoDoProcesso{};
    };
  };
  a = usar("git_estado");
  EXPECT_FALSE(a.ok);
  EXPECT_TRUE(a.resumo.startsWith(QStringLiteral("Recusado"))) << a.resumo.toStdString();

  projetos.atual.reset();
  a = usar("git_estado");
  EXPECT_TRUE(a.texto.contains(QStringLiteral("Abra um projeto antes de usar o Git."))) << a.texto.toStdString();
}

// The totals are 5000 numbered files plus one with a line break in its name, 5001. Fifty are
// listed, so the last line counts 5001 - 50 = 4951, and the text has 4 + 50 + 1 = 55 lines.
TEST_F(RamosGit, EstadoContaTodosEMostraCinquenta) {
  for (int i = 0; i < 5000; ++i) escrever(pasta + QStringLiteral("/f%1.txt").arg(i, 4, 10, QLatin1Char('0')), "z");
  escrever(pasta + QStringLiteral("/com\nquebra.txt"), "q");
  gitOk(pasta, {QStringLiteral("add"), QStringLiteral("-A")});
  gitOk(pasta, {QStringLiteral("switch"), QStringLiteral("-q"), QStringLiteral("-c"), QStringLiteral("muitos")});
  const Acao a = usar("git_estado");
  ASSERT_TRUE(a.ok);
  const QStringList linhas = a.texto.split(QLatin1Char('\n'));
  EXPECT_EQ(linhas[3], QStringLiteral("alterados: 5001"));
  EXPECT_EQ(linhas.size(), 4 + 50 + 1);
  EXPECT_EQ(linhas.last(), QStringLiteral("  … mais 4951"));
  // "com" sorts before "f0000", so this entry comes first. Its line break is shown as a backslash
  // and an n inside quotes, which keeps one file on one line.
  EXPECT_EQ(linhas[4], QStringLiteral("  A  \"com\\nquebra.txt\""));
}

} // namespace

namespace {

// The stand-in answers an unsigned "auth status" as Debian's gh does with no
// account: the same exit code and sentence.
TEST(GhSubstituto, AuthStatusSemContaComoOGhReal) {
  if (QStandardPaths::findExecutable(QStringLiteral("gh"), {QStringLiteral("/usr/bin")}).isEmpty())
    GTEST_SKIP() << "gh ausente: rode scripts/setup";
  QTemporaryDir config;
  // Gives both programs an empty configuration folder and removes the token variables, because a
  // login on the computer running the test would change the real answer.
  const auto rodarGh = [&config](const QString &programa) {
    QProcess p;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert(QStringLiteral("GH_CONFIG_DIR"), config.path());
    e.remove(QStringLiteral("GH_TOKEN"));
    e.remove(QStringLiteral("GITHUB_TOKEN"));
    p.setProcessEnvironment(e);
    p.start(programa, {QStringLiteral("auth"), QStringLiteral("status")});
    p.waitForFinished(30000);
    return std::make_pair(p.exitCode(), QString::fromUtf8(p.readAllStandardError()).trimmed());
  };
  const auto real = rodarGh(QStringLiteral("/usr/bin/gh"));
  const auto substituto = rodarGh(aoLadoDoTeste(VEXORA_GH) + QStringLiteral("/gh"));
  EXPECT_EQ(substituto.first, real.first);
  EXPECT_EQ(substituto.second, real.second);
}

} // namespace

namespace {

// A push over the network: `git daemon` on the loopback serves the remote.
TEST_F(RamosGit, PushParaRemotoDeRede) {
  QTcpServer livre;
  ASSERT_TRUE(livre.listen(QHostAddress::LocalHost, 0));
  // Port 0 lets the system choose a free port. The listener is closed so that the daemon can bind
  // the same number.
  const int porta = livre.serverPort();
  livre.close();
  QProcess daemon;
  daemon.setProcessChannelMode(QProcess::MergedChannels);
  // The daemon refuses pushes unless receive-pack is enabled, and serves only marked repositories
  // unless told to export all. The base path turns "/origem.git" in the address into the bare
  // repository under raiz.
  daemon.start(QStringLiteral("git"), {QStringLiteral("daemon"), QStringLiteral("--reuseaddr"), QStringLiteral("--listen=127.0.0.1"),
                                       QStringLiteral("--port=%1").arg(porta), QStringLiteral("--export-all"),
                                       QStringLiteral("--enable=receive-pack"), QStringLiteral("--base-path=") + raiz.path(),
                                       raiz.path()});
  ASSERT_TRUE(daemon.waitForStarted(10000));
  // Ready once it accepts a connection.
  ASSERT_TRUE(QTest::qWaitFor([porta] {
    QTcpSocket s;
    s.connectToHost(QHostAddress::LocalHost, quint16(porta));
    return s.waitForConnected(200);
  }, 10000));
  gitOk(pasta, {QStringLiteral("remote"), QStringLiteral("set-url"), QStringLiteral("origin"),
                QStringLiteral("git://127.0.0.1:%1/origem.git").arg(porta)});
  gitOk(pasta, {QStringLiteral("switch"), QStringLiteral("-q"), QStringLiteral("-c"), QStringLiteral("rede/ção")});
  const Acao a = usar("git_push");
  EXPECT_TRUE(a.ok) << a.texto.toStdString();
  // No commit is made in this test, so the new remote branch must point at the same initial commit
  // as the local HEAD.
  EXPECT_EQ(gitOk(origem, {QStringLiteral("rev-parse"), QStringLiteral("rede/ção")}),
            gitOk(pasta, {QStringLiteral("rev-parse"), QStringLiteral("HEAD")}));
  // Terminated, not killed: `git` runs `git-daemon` as its child and stops
  // it only on a signal it can catch.
  daemon.terminate();
  if (!daemon.waitForFinished(5000)) daemon.kill();
}

} // namespace
