// The pull-request members of the Git flow: what gh's answers read as, the
// refusals that run nothing, and real runs through the gh stand-in and a
// real rebase on a bare origin.

#include "core/git/fluxo_git.h"
#include "repositorio.h"
#include "support/pastas_de_teste.h"
#include "support/rodar.h"

#include <gtest/gtest.h>

namespace {

struct Gravador {
  QList<QStringList> chamadas;
  // The function keeps a pointer to this recorder, so the recorder must outlive the FluxoGit that
  // uses it; the tests declare it first. Answering code 0 with empty output lets an operation of
  // several commands go on to its next one, as with fetch followed by rebase.
  ExecutorDeComando executor() {
    return [this](QString programa, QStringList args, QString) -> QCoro::Task<ResultadoDoProcesso> {
      chamadas << (QStringList{programa} + args);
      co_return ResultadoDoProcesso{0, QString(), QString()};
    };
  }
};

TEST(PullRequest, RespostasDoGh) {
  struct Caso {
    const char *nome;
    const char *json;
    bool existe;
    int numero;
    bool aprovada;
    QStringList nomes;
    QStringList situacoes;
  };
  // A check's name comes from "name", or from "context" when that is null, or is "Check" when
  // neither is there. Its situation is the conclusion if present, even when empty: "conclusion":""
  // with "status":"QUEUED" gives "", not "QUEUED". The plain 5 in that list is skipped. Fields of
  // the wrong type, such as a number given as text, make the whole answer count as no pull
  // request, while a missing number still gives one with number 0.
  const QList<Caso> casos = {
      {"todos passaram em qualquer caixa",
       R"({"number":7,"state":"OPEN","mergeable":"MERGEABLE","statusCheckRollup":[
           {"name":"build","conclusion":"success","status":"COMPLETED"},
           {"context":"ci/lint","state":"PASS"},{"name":"docs","conclusion":"Skipping"}]})",
       true, 7, true, {"build", "ci/lint", "docs"}, {"success", "PASS", "Skipping"}},
      {"um pendente", R"({"number":7,"statusCheckRollup":[{"name":"a","conclusion":"SUCCESS"},{"name":"b","status":"IN_PROGRESS"}]})",
       true, 7, false, {"a", "b"}, {"SUCCESS", "IN_PROGRESS"}},
      {"sem checks nunca aprova", R"({"number":3,"statusCheckRollup":[]})", true, 3, false, {}, {}},
      {"rollup nulo", R"({"number":3,"statusCheckRollup":null})", true, 3, false, {}, {}},
      {"nome nulo e vazio", R"({"number":1,"statusCheckRollup":[{"name":null,"context":"ctx","conclusion":"","status":"QUEUED"},{},5]})",
       true, 1, false, {"ctx", "Check"}, {"", ""}},
      {"número como texto", R"({"number":"7"})", false, 0, false, {}, {}},
      {"rollup de tipo errado", R"({"number":7,"statusCheckRollup":{}})", false, 0, false, {}, {}},
      {"não é JSON", "no pull requests found", false, 0, false, {}, {}},
      {"cortado pelo limite", "{\"number\":7,\"url\":\"https://x…", false, 0, false, {}, {}},
      {"sem número", R"({"state":"OPEN"})", true, 0, false, {}, {}},
  };
  for (const Caso &c : casos) {
    const EstadoPullRequest pr = FluxoGit::_lerPullRequest(QString::fromUtf8(c.json));
    EXPECT_EQ(pr.existe, c.existe) << c.nome;
    EXPECT_EQ(pr.numero, c.numero) << c.nome;
    // Approval needs at least one check, so an empty or null list gives false and not the true
    // that "all passed" would give for no elements.
    EXPECT_EQ(pr.ciAprovada(), c.aprovada) << c.nome;
    QStringList nomes, situacoes;
    for (const CheckPullRequest &k : pr.checks) {
      nomes << k.nome;
      situacoes << k.situacao;
    }
    EXPECT_EQ(nomes, c.nomes) << c.nome;
    EXPECT_EQ(situacoes, c.situacoes) << c.nome;
  }
}

TEST(PullRequest, ExecucaoDoCheck) {
  // Just the link varies between the cases; name and situation are fixed fillers.
  auto id = [](const char *link) { return CheckPullRequest{QStringLiteral("c"), QStringLiteral("FAILURE"), QString::fromUtf8(link)}.execucaoId(); };
  // The number is the one after "runs/", 123456, and not the 9 of the job at the end. A link
  // without digits there, or to another service, gives no value.
  EXPECT_EQ(id("https://github.com/o/r/actions/runs/123456/job/9"), 123456);
  EXPECT_FALSE(id("https://github.com/o/r/actions/runs/abc").has_value());
  EXPECT_FALSE(id("https://ci.example.com/build/5").has_value());
  EXPECT_FALSE(id("").has_value());
}

TEST(PullRequest, RecusasNaoRodamNada) {
  struct Caso {
    const char *nome;
    // The operation is stored as a function that takes the FluxoGit, so that the loop can give
    // each case its own instance and recorder.
    std::function<QCoro::Task<ResultadoGit>(FluxoGit &)> operacao;
    const char *texto;
  };
  const char *linha = "Arquivo, linha ou comentário inválido.";
  const char *base = "Branch base inválida.";
  // Lengths are taken after trimming: "  ok  " counts as 2 characters and is refused. The values
  // just past a limit are here, 10001 for a comment and 129 for a base name; a comment of 3 and a
  // base of 128 pass further down.
  const QList<Caso> casos = {
      {"estratégia", [](FluxoGit &f) { return f.mesclarPr(QStringLiteral("octopus")); }, "Estratégia de merge inválida."},
      {"comentário de 2", [](FluxoGit &f) { return f.comentarPr(QStringLiteral("  ok  ")); }, "Comentário precisa ter entre 3 e 10000 caracteres."},
      {"comentário de 10001", [](FluxoGit &f) { return f.comentarPr(QString(10001, QLatin1Char('c'))); }, "Comentário precisa ter entre 3 e 10000 caracteres."},
      {"linha 0", [](FluxoGit &f) { return f.comentarLinhaPr(QStringLiteral("a.cpp"), QStringLiteral("bom"), 0); }, linha},
      {"caminho absoluto", [](FluxoGit &f) { return f.comentarLinhaPr(QStringLiteral("/etc/passwd"), QStringLiteral("bom"), 1); }, linha},
      {"caminho com ..", [](FluxoGit &f) { return f.comentarLinhaPr(QStringLiteral("a\\..\\b"), QStringLiteral("bom"), 1); }, linha},
      {"comentário de 10001 na linha", [](FluxoGit &f) { return f.comentarLinhaPr(QStringLiteral("a"), QString(10001, QLatin1Char('c')), 1); }, linha},
      {"base vazia", [](FluxoGit &f) { return f.atualizarComBase(QString()); }, base},
      {"base com ..", [](FluxoGit &f) { return f.atualizarComBase(QStringLiteral("main..x")); }, base},
      {"base com hífen", [](FluxoGit &f) { return f.atualizarComBase(QStringLiteral("-main")); }, base},
      {"base com barra no fim", [](FluxoGit &f) { return f.atualizarComBase(QStringLiteral("release/")); }, base},
      {"base .lock", [](FluxoGit &f) { return f.atualizarComBase(QStringLiteral("main.lock")); }, base},
      {"base de 129", [](FluxoGit &f) { return f.atualizarComBase(QString(129, QLatin1Char('b'))); }, base},
      {"check que passou", [](FluxoGit &f) { return f.reexecutarCheck({QStringLiteral("a"), QStringLiteral("SUCCESS"), QStringLiteral("https://github.com/o/r/actions/runs/5")}); },
       "Este check não possui uma execução falha reexecutável."},
      {"check sem execução", [](FluxoGit &f) { return f.reexecutarCheck({QStringLiteral("a"), QStringLiteral("FAILURE"), QStringLiteral("https://ci.example.com/5")}); },
       "Este check não possui uma execução falha reexecutável."},
  };
  for (const Caso &c : casos) {
    // A fresh recorder for each case, so a recorded call can only come from the operation just
    // run.
    Gravador g;
    // The folder need not exist, because the recorder starts no process in it.
    FluxoGit f(QStringLiteral("/nao/existe"), g.executor());
    const ResultadoGit r = rodar(c.operacao(f));
    EXPECT_FALSE(r.ok) << c.nome;
    EXPECT_EQ(r.saida, QString::fromUtf8(c.texto)) << c.nome;
    EXPECT_TRUE(g.chamadas.isEmpty()) << c.nome;
  }
  // The edges that pass.
  Gravador g;
  FluxoGit f(QStringLiteral("/nao/existe"), g.executor());
  rodar(f.comentarPr(QStringLiteral("abc")));
  // One update gives two commands: a fetch of the bare name and a rebase on the same name with
  // "origin/" in front. That is why the five calls here lead to seven expected entries.
  rodar(f.atualizarComBase(QStringLiteral("release/2026")));
  rodar(f.atualizarComBase(QString(128, QLatin1Char('b'))));
  // Called without a strategy, it must come out as a squash merge.
  rodar(f.mesclarPr());
  // The situation is in lower case on purpose: "failure" must be accepted as a failed check just
  // like "FAILURE". The 42 in the expected command is taken from the link.
  rodar(f.reexecutarCheck({QStringLiteral("a"), QStringLiteral("failure"), QStringLiteral("https://github.com/o/r/actions/runs/42/job/1")}));
  // The git commands carry the two options on quoting and literal paths before the subcommand, and
  // the gh commands have none of them.
  const QList<QStringList> esperado = {
      {"gh", "pr", "comment", "--body", "abc"},
      {"git", "-c", "core.quotePath=false", "--literal-pathspecs", "fetch", "origin", "release/2026"},
      {"git", "-c", "core.quotePath=false", "--literal-pathspecs", "rebase", "origin/release/2026"},
      {"git", "-c", "core.quotePath=false", "--literal-pathspecs", "fetch", "origin", QString(128, QLatin1Char('b'))},
      {"git", "-c", "core.quotePath=false", "--literal-pathspecs", "rebase", "origin/" + QString(128, QLatin1Char('b'))},
      {"gh", "pr", "merge", "--squash"},
      {"gh", "run", "rerun", "42", "--failed"},
  };
  EXPECT_EQ(g.chamadas, esperado);
}

// A real repository with a bare origin and the gh stand-in on the path.
class PullRequestReal : public ComPastas {
protected:
  // The bare origin is created before the push, and main is pushed so that a clone or a fetch
  // finds a branch there. The file for the pull request is given a path but not written, so a test
  // starts with no pull request until it writes one.
  void SetUp() override {
    ComPastas::SetUp();
    origem = raiz.path() + QStringLiteral("/origem.git");
    gitOk(raiz.path(), {QStringLiteral("init"), QStringLiteral("-q"), QStringLiteral("--bare"), origem});
    pasta = raiz.path() + QStringLiteral("/projeto");
    novoRepositorio(pasta);
    gitOk(pasta, {QStringLiteral("remote"), QStringLiteral("add"), QStringLiteral("origin"), origem});
    gitOk(pasta, {QStringLiteral("push"), QStringLiteral("-q"), QStringLiteral("origin"), QStringLiteral("main")});
    registro = raiz.path() + QStringLiteral("/gh.log");
    arquivoDaPr = raiz.path() + QStringLiteral("/pr.json");
    QProcessEnvironment e;
    e.insert(QStringLiteral("PATH"), aoLadoDoTeste(VEXORA_GH) + QLatin1Char(':') + qEnvironmentVariable("PATH"));
    e.insert(QStringLiteral("GH_STANDIN_REGISTRO"), registro);
    e.insert(QStringLiteral("GH_STANDIN_AUTENTICADO"), QStringLiteral("1"));
    e.insert(QStringLiteral("GH_STANDIN_PR"), arquivoDaPr);
    executor = executorLocal(180000, e);
  }
  // The log has one call a line with the arguments separated by tabs, so an argument with spaces
  // such as "path=src/a b.cpp" can still be told apart.
  QStringList chamadasDoGh() {
    return QString::fromUtf8(lerBytes(registro)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  }
  QString origem, pasta, registro, arquivoDaPr;
  ExecutorDeComando executor;
};

TEST_F(PullRequestReal, LeAPrEComentaUmaLinha) {
  FluxoGit f(pasta, executor);
  // No pull request file has been written yet, so the answer is that none exists.
  EXPECT_FALSE(rodar(f.pullRequestAtual()).existe);
  escrever(arquivoDaPr, R"({"number":12,"url":"https://github.com/vexora-teste/projeto/pull/12","state":"OPEN",
    "reviewDecision":"","mergeable":"MERGEABLE","headRefOid":"abc123","baseRefName":"main","headRefName":"feature/x",
    "statusCheckRollup":[{"name":"build","conclusion":"FAILURE","detailsUrl":"https://github.com/vexora-teste/projeto/actions/runs/777/job/1"}]})");
  const EstadoPullRequest pr = rodar(f.pullRequestAtual());
  ASSERT_TRUE(pr.existe);
  EXPECT_EQ(pr.numero, 12);
  EXPECT_EQ(pr.estado, QStringLiteral("OPEN"));
  ASSERT_EQ(pr.checks.size(), 1);
  EXPECT_EQ(pr.checks[0].execucaoId(), 777);
  EXPECT_FALSE(pr.ciAprovada());

  // Both texts have spaces around them and the path uses a backslash. The request must carry
  // "src/a b.cpp" and "Veja isto".
  const ResultadoGit r = rodar(f.comentarLinhaPr(QStringLiteral(" src\\a b.cpp "), QStringLiteral(" Veja isto "), 9));
  EXPECT_TRUE(r.ok) << r.saida.toStdString();
  EXPECT_TRUE(r.url.startsWith(QStringLiteral("https://github.com/vexora-teste/projeto/pull/1#discussion_r1")));
  const QStringList c = chamadasDoGh();
  // Guards the indexing from the end below, which would go out of range on a shorter list.
  ASSERT_GE(c.size(), 4);
  // A line comment takes three calls in this order: the pull request's number and head commit, the
  // repository's name, and the request built from them. The 12 and abc123 in the last call come
  // from the first answer.
  EXPECT_EQ(c[c.size() - 3], QStringLiteral("pr\tview\t--json\tnumber,headRefOid"));
  EXPECT_EQ(c[c.size() - 2], QStringLiteral("repo\tview\t--json\tnameWithOwner"));
  // The line goes with -F, which gh sends as a number, while the -f fields are sent as text.
  EXPECT_EQ(c.last(), QStringLiteral("api\trepos/vexora-teste/projeto/pulls/12/comments\t--method\tPOST\t-f\tbody=Veja isto\t"
                                     "-f\tcommit_id=abc123\t-f\tpath=src/a b.cpp\t-F\tline=9\t-f\tside=RIGHT"));
}

TEST_F(PullRequestReal, PrSemIdentidadeNaoComenta) {
  // There is a number but no headRefOid, so the comment has no commit to be attached to.
  escrever(arquivoDaPr, R"({"number":12})");
  FluxoGit f(pasta, executor);
  const ResultadoGit r = rodar(f.comentarLinhaPr(QStringLiteral("a.cpp"), QStringLiteral("bom"), 1));
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.saida, QStringLiteral("PR sem identidade completa."));
  // Reading calls may have been logged, but the posting one must not be there.
  EXPECT_FALSE(chamadasDoGh().join(QLatin1Char('\n')).contains(QStringLiteral("api")));
}

TEST_F(PullRequestReal, AtualizarComBaseParaNoConflito) {
  // The branch leaves main before the other clone pushes, so its commit and the new one on the
  // origin share the same parent.
  gitOk(pasta, {QStringLiteral("switch"), QStringLiteral("-q"), QStringLiteral("-c"), QStringLiteral("feature/x")});
  escrever(pasta + QStringLiteral("/README.md"), "# da branch\n");
  gitOk(pasta, {QStringLiteral("commit"), QStringLiteral("-qam"), QStringLiteral("branch")});
  // Someone else changes the same line on main at the origin.
  const QString outro = raiz.path() + QStringLiteral("/outro");
  gitOk(raiz.path(), {QStringLiteral("clone"), QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("main"), origem, outro});
  // The name and address are set in this clone because a repository's own configuration is not
  // copied by cloning, and the commit needs an identity.
  gitOk(outro, {QStringLiteral("config"), QStringLiteral("user.name"), QStringLiteral("Outra")});
  gitOk(outro, {QStringLiteral("config"), QStringLiteral("user.email"), QStringLiteral("outra@teste.local")});
  escrever(outro + QStringLiteral("/README.md"), "# da main\n");
  gitOk(outro, {QStringLiteral("commit"), QStringLiteral("-qam"), QStringLiteral("main")});
  gitOk(outro, {QStringLiteral("push"), QStringLiteral("-q"), QStringLiteral("origin"), QStringLiteral("main")});

  FluxoGit f(pasta, executor);
  // The fetch brings in the other clone's commit. The rebase then replays "# da branch" over "# da
  // main", and as both replace the same first line, it stops.
  const ResultadoGit r = rodar(f.atualizarComBase(QStringLiteral("main")));
  EXPECT_FALSE(r.ok);
  // Git's own conflict text must reach the caller, not just the failure.
  EXPECT_TRUE(r.saida.contains(QStringLiteral("CONFLICT"))) << r.saida.toStdString();
  // Left stopped for the person: no abort.
  EXPECT_EQ(gitOk(pasta, {QStringLiteral("diff"), QStringLiteral("--name-only"), QStringLiteral("--diff-filter=U")}),
            QStringLiteral("README.md"));
}

} // namespace
