// The Git flow: its refusals (nothing runs), its runner's limit and caps,
// and the state of real repositories.

#include "core/git/fluxo_git.h"
#include "core/projetos/git_seguro.h"
#include "repositorio.h"
#include "support/pastas_de_teste.h"
#include "support/rodar.h"

#include <QElapsedTimer>
#include <QTest>
#include <csignal>
#include <gtest/gtest.h>

namespace {

// Records what would run and answers success; a refusal leaves it empty.
// The neutral runs' query of the configuration is answered as finding
// nothing and left out, and their fixed options are taken off the record
// (counted in `neutras`): what stays is the flow's own arguments.
struct Gravador {
  // One entry per recorded run, in call order, with the program name first and its arguments after
  // it, so a test can compare whole argument lists.
  QList<QStringList> chamadas;
  // Stripping the neutral options hides them from the record, so this count is the way left to
  // tell that a read was run with them.
  int neutras = 0;
  ExecutorDeComando executor() {
    // The lambda keeps a pointer to this recorder, so the recorder must outlive the flow that
    // holds the executor. The tests declare the recorder first for that reason.
    return [this](QString programa, QStringList args, QString) -> QCoro::Task<ResultadoDoProcesso> {
      // Exit code 1 with no output is how git config says that no key matched. Returning here,
      // before the append below, keeps the query out of the record.
      if (args.contains(QStringLiteral("--show-scope"))) co_return ResultadoDoProcesso{1, QString(), QString()};
      const QStringList n = git_seguro::opcoesNeutras();
      // Looks for the second element of the option block, so the block itself starts at i - 1. A
      // search for the first element could stop at an equal argument that is not part of the
      // block.
      const qsizetype i = args.indexOf(n.at(1));
      // Testing i > 0 rules out both "not found" (-1) and a match at 0, where i - 1 would be
      // negative. The whole block has to match, so a run with only part of it keeps its arguments
      // and is not counted.
      if (i > 0 && args.mid(i - 1, n.size()) == n) {
        ++neutras;
        args.remove(i - 1, n.size());
        const qsizetype t = args.indexOf(QStringLiteral("--no-textconv"));
        // The two switches go only when they stand side by side. QStringList::value answers an
        // empty string past the end, so a lone switch in last place is not read out of range.
        if (t > 0 && args.value(t + 1) == u"--no-ext-diff") args.remove(t, 2);
      }
      chamadas << (QStringList{programa} + args);
      co_return ResultadoDoProcesso{0, QStringLiteral("feature/x"), QString()};
    };
  }
};

class Fluxo : public ComPastas {};

TEST_F(Fluxo, RecusasDaTabelaNaoRodamNada) {
  struct Caso {
    const char *nome;
    // Each case receives its flow by reference, which lets the loop below give it a flow and a
    // recorder of its own.
    std::function<QCoro::Task<ResultadoGit>(FluxoGit &)> operacao;
    QString texto;
  };
  // One letter plus 79 gives 80 characters, the longest name the next test sees accepted. The
  // first case adds a single letter, and 81 is refused.
  const QString branch80 = QStringLiteral("a") + QString(79, QLatin1Char('b'));
  const QString longa = QString(241, QLatin1Char('m'));
  // Several cases sit one step outside a limit: 2 and 241 for a commit message or a title, 121 for
  // a stash description, 81 for a reference. Blank and null paths count as no path at all, and one
  // bad path refuses the whole list, as with "../fora" next to the valid "a.txt". Some lambdas
  // capture the strings above by reference, so the table must stay inside this test.
  const QList<Caso> casos = {
      {"branch de 81", [&](FluxoGit &f) { return f.criarBranch(branch80 + QLatin1Char('c')); }, QStringLiteral("Nome de branch inválido.")},
      {"branch com barra no fim", [](FluxoGit &f) { return f.criarBranch(QStringLiteral("feat/")); }, QStringLiteral("Nome de branch inválido.")},
      {"branch .lock", [](FluxoGit &f) { return f.criarBranch(QStringLiteral("feat.lock")); }, QStringLiteral("Nome de branch inválido.")},
      {"branch com ..", [](FluxoGit &f) { return f.criarBranch(QStringLiteral("a..b")); }, QStringLiteral("Nome de branch inválido.")},
      {"branch com hífen", [](FluxoGit &f) { return f.criarBranch(QStringLiteral("-f")); }, QStringLiteral("Nome de branch inválido.")},
      {"branch com @{", [](FluxoGit &f) { return f.criarBranch(QStringLiteral("a@{1}")); }, QStringLiteral("Nome de branch inválido.")},
      {"branch parecida", [](FluxoGit &f) { return f.criarBranch(QStringLiteral("fеature")); }, QStringLiteral("Nome de branch inválido.")},
      {"commit de 2", [](FluxoGit &f) { return f.commit(QStringLiteral("ok")); }, QStringLiteral("Use uma mensagem de commit entre 3 e 240 caracteres.")},
      {"commit de 241", [&](FluxoGit &f) { return f.commit(longa); }, QStringLiteral("Use uma mensagem de commit entre 3 e 240 caracteres.")},
      {"commit com quebra", [](FluxoGit &f) { return f.commit(QStringLiteral("uma\nduas")); }, QStringLiteral("Use uma mensagem de commit entre 3 e 240 caracteres.")},
      {"stash de 121", [](FluxoGit &f) { return f.guardar(QString(121, QLatin1Char('d'))); }, QStringLiteral("Descrição longa demais.")},
      {"stash com quebra", [](FluxoGit &f) { return f.guardar(QStringLiteral("a\nb")); }, QStringLiteral("Descrição longa demais.")},
      {"restaurar nada", [](FluxoGit &f) { return f.restaurar({QStringLiteral("  "), QString()}, QString()); },
       QStringLiteral("Diga quais arquivos restaurar. Restaurar a pasta inteira apagaria também o que a pessoa escreveu à mão.")},
      {"restaurar ..", [](FluxoGit &f) { return f.restaurar({QStringLiteral("a.txt"), QStringLiteral("../fora")}, QString()); },
       QStringLiteral("Caminho inválido: ../fora")},
      {"restaurar opção", [](FluxoGit &f) { return f.restaurar({QStringLiteral("--staged")}, QString()); },
       QStringLiteral("Caminho inválido: --staged")},
      {"restaurar controle", [](FluxoGit &f) { return f.restaurar({QStringLiteral("a\tb")}, QString()); },
       QStringLiteral("Caminho inválido: a\tb")},
      {"restaurar origem ruim", [](FluxoGit &f) { return f.restaurar({QStringLiteral("a")}, QStringLiteral("HEAD..x")); },
       QStringLiteral("Referência inválida.")},
      {"mostrar vazio", [](FluxoGit &f) { return f.mostrar(QString()); }, QStringLiteral("Referência inválida.")},
      {"mostrar opção", [](FluxoGit &f) { return f.mostrar(QStringLiteral("--output=/tmp/x")); }, QStringLiteral("Referência inválida.")},
      {"mostrar 81", [](FluxoGit &f) { return f.mostrar(QString(81, QLatin1Char('a'))); }, QStringLiteral("Referência inválida.")},
      {"histórico ..", [](FluxoGit &f) { return f.historico(QStringLiteral("a/../../b"), 5); }, QStringLiteral("Caminho inválido.")},
      {"histórico opção", [](FluxoGit &f) { return f.historico(QStringLiteral("-p"), 5); }, QStringLiteral("Caminho inválido.")},
      {"título de 2", [](FluxoGit &f) { return f.abrirPr(QStringLiteral("corpo"), QStringLiteral("ab")); }, QStringLiteral("Título da PR inválido.")},
      {"título de 241", [&](FluxoGit &f) { return f.abrirPr(QString(), longa); }, QStringLiteral("Título da PR inválido.")},
  };
  for (const Caso &c : casos) {
    Gravador g;
    FluxoGit f(raiz.path(), g.executor());
    const ResultadoGit r = rodar(c.operacao(f));
    EXPECT_FALSE(r.ok) << c.nome;
    EXPECT_EQ(r.saida, c.texto) << c.nome;
    // The text alone would not prove that the refusal came before the command; the empty record
    // does, for every run except the configuration query, which the recorder drops.
    EXPECT_TRUE(g.chamadas.isEmpty()) << c.nome;
  }
}

TEST_F(Fluxo, AceitosPassamComoArgumentosInteiros) {
  Gravador g;
  FluxoGit f(raiz.path(), g.executor());
  const QString branch80 = QStringLiteral("a") + QString(79, QLatin1Char('b'));
  EXPECT_TRUE(rodar(f.criarBranch(branch80)).ok);
  // Refused before anything runs, so it adds no entry: the record goes from the 80-letter branch
  // at index 0 to "feature/x" at index 1.
  EXPECT_TRUE(rodar(f.criarBranch(QStringLiteral(" feature/ção-1 "))).ok == false);  // outside ASCII: refused
  EXPECT_TRUE(rodar(f.criarBranch(QStringLiteral("feature/x"))).ok);
  EXPECT_TRUE(rodar(f.historico(QString(), 0)).ok);
  EXPECT_TRUE(rodar(f.historico(QStringLiteral("src/a b.txt"), 500)).ok);
  EXPECT_TRUE(rodar(f.guardar(QString())).ok);
  EXPECT_TRUE(rodar(f.restaurar({QStringLiteral(" a.txt ")}, QString())).ok);
  EXPECT_TRUE(rodar(f.mostrar(QStringLiteral("HEAD~2"))).ok);
  // The arguments travel as a list and not through a shell, so the semicolon and what follows it
  // stay part of the message.
  EXPECT_TRUE(rodar(f.commit(QStringLiteral("uma linha; rm -rf /"))).ok);
  // These four elements open each command checked below, so index 4 is where the Git subcommand
  // stands.
  const QStringList pre{QStringLiteral("git"), QStringLiteral("-c"), QStringLiteral("core.quotePath=false"),
                        QStringLiteral("--literal-pathspecs")};
  // Eight calls are accepted and the commit accounts for two runs, its last one at index 8, which
  // makes nine. This is an ASSERT because the lines below index the list and would read past a
  // shorter one.
  ASSERT_EQ(g.chamadas.size(), 9);
  // The history and the commit view read neutrally; the writes run as Git would.
  EXPECT_EQ(g.neutras, 3);
  EXPECT_EQ(g.chamadas[0], (pre + QStringList{QStringLiteral("switch"), QStringLiteral("-c"), branch80}));
  // A limit of 0 is raised to 1. The five elements from index 4 are the subcommand, the date
  // style, the format, -n and the number.
  EXPECT_EQ(g.chamadas[2].mid(4, 5).join(QLatin1Char('|')),
            QStringLiteral("log|--date=short|--pretty=format:%h %ad %an — %s|-n|1"));
  // Index 8 is the number: four prefix elements, then log, the date style, the format and -n. The
  // 500 asked for is lowered to 200, and "--" keeps Git from reading the path as a revision or an
  // option.
  EXPECT_EQ(g.chamadas[3].mid(8), (QStringList{QStringLiteral("200"), QStringLiteral("--"), QStringLiteral("src/a b.txt")}));
  // With an empty description no message option is passed at all, rather than an empty one.
  EXPECT_EQ(g.chamadas[4].mid(4), (QStringList{QStringLiteral("stash"), QStringLiteral("push"), QStringLiteral("--include-untracked")}));
  // The spaces around " a.txt " are trimmed, and a null origin leaves out any source argument.
  EXPECT_EQ(g.chamadas[5].mid(4), (QStringList{QStringLiteral("restore"), QStringLiteral("--worktree"), QStringLiteral("--"), QStringLiteral("a.txt")}));
  EXPECT_EQ(g.chamadas[8].mid(4), (QStringList{QStringLiteral("commit"), QStringLiteral("-m"), QStringLiteral("uma linha; rm -rf /")}));
}

TEST_F(Fluxo, CorteDaSaidaEUrlNoTextoInteiro) {
  // The address begins after 130000 characters, beyond the point where the output is cut, so it
  // can be found only by searching the text before the cut.
  const QString longo = QString(130000, QLatin1Char('x')) + QStringLiteral(" https://exemplo.test/pr/9 fim");
  FluxoGit f(raiz.path(), [longo](QString, QStringList, QString) -> QCoro::Task<ResultadoDoProcesso> {
    co_return ResultadoDoProcesso{1, longo, QStringLiteral("erro")};
  });
  const ResultadoGit r = rodar(f.diff());
  EXPECT_FALSE(r.ok);
  // 120000 characters are kept and the ellipsis adds one.
  EXPECT_EQ(r.saida.size(), 120001);
  EXPECT_TRUE(r.saida.endsWith(QStringLiteral("…")));
  EXPECT_EQ(r.url, QStringLiteral("https://exemplo.test/pr/9"));
}

// At the limit the program and what it started are ended: a Git process
// left running keeps its locks and fails every later command.
TEST_F(Fluxo, NoLimiteOProcessoESeusFilhosAcabam) {
  const QString pidDoNeto = raiz.path() + QStringLiteral("/neto.pid");
  QElapsedTimer relogio;
  relogio.start();
  FluxoGit f(raiz.path(), executorLocal(400));
  // The shell starts a background sleep, writes that child's process id to the file and waits for
  // it. Ending only the shell would leave the sleep alive, which is what the last check looks for.
  const ResultadoGit r = rodar(f._rodar(QStringLiteral("sh"), {QStringLiteral("-c"),
                                                               QStringLiteral("sleep 60 & echo $! > '") + pidDoNeto +
                                                                   QStringLiteral("'; wait")}));
  EXPECT_FALSE(r.ok);
  EXPECT_TRUE(r.saida.contains(QStringLiteral("passou de"))) << r.saida.toStdString();
  // The bound of 20 seconds is far below the 60 of the sleep, so passing it shows that the run did
  // not simply wait for the child.
  EXPECT_LT(relogio.elapsed(), 20000);
  const pid_t neto = pid_t(lerBytes(pidDoNeto).trimmed().toLongLong());
  // An empty or missing file converts to 0, and kill with process id 0 addresses the caller's own
  // process group, so the check below would no longer be about the child.
  ASSERT_GT(neto, 0);
  // The kill is sent; the child is reaped by its parent shell's end.
  EXPECT_TRUE(QTest::qWaitFor([neto] { return ::kill(neto, 0) != 0; }, 10000));
}

TEST_F(Fluxo, ProgramaAusenteEPromptDeCredencialDesligado) {
  FluxoGit f(raiz.path());
  const ResultadoGit r = rodar(f._rodar(QStringLiteral("programa-que-nao-existe-vx"), {}));
  EXPECT_FALSE(r.ok);
  EXPECT_TRUE(r.saida.startsWith(QStringLiteral("Não consegui iniciar"))) << r.saida.toStdString();
  // The shell prints the variable it inherited. At 0, Git fails instead of waiting for a user name
  // or password on a terminal. The result is compared without the newline echo adds.
  const ResultadoGit env = rodar(f._rodar(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("echo $GIT_TERMINAL_PROMPT")}));
  EXPECT_EQ(env.saida, QStringLiteral("0"));
}

TEST_F(Fluxo, EstadoDeUmRepositorioReal) {
  const QString pasta = raiz.path() + QStringLiteral("/repositório ação");
  novoRepositorio(pasta);
  for (int i = 0; i < 300; ++i) escrever(pasta + QStringLiteral("/pasta/arquivo_%1.txt").arg(i), "x");
  escrever(pasta + QStringLiteral("/ção.txt"), "y");
  FluxoGit f(pasta);
  const EstadoGit e = rodar(f.estado());
  EXPECT_TRUE(e.repositorio);
  EXPECT_EQ(e.branch, QStringLiteral("main"));
  EXPECT_FALSE(e.temRemoto);
  // Untracked files listed one by one would be 301; the short status folds
  // the new folder into one line.
  EXPECT_EQ(e.alteracoes.size(), 2);
  // Git by default escapes non-ASCII names and puts them in quotes; core.quotePath=false is what
  // lets this one arrive readable.
  EXPECT_TRUE(e.alteracoes.contains(QStringLiteral("?? ção.txt")));
  gitOk(pasta, {QStringLiteral("add"), QStringLiteral("-A")});
  const EstadoGit e2 = rodar(f.estado());
  // Once staged, the files are no longer folded: 300 in the folder plus one at the top.
  EXPECT_EQ(e2.alteracoes.size(), 301);
  // The first column is the index state and the second, blank here, the working tree's. Trimming
  // the line's inner spaces would lose that difference.
  EXPECT_TRUE(e2.alteracoes.last().startsWith(QStringLiteral("A  ")));

  FluxoGit fora(raiz.path() + QStringLiteral("/nada"));
  QDir().mkpath(raiz.path() + QStringLiteral("/nada"));
  const EstadoGit n = rodar(fora.estado());
  // Git also searches the parent folders for a repository, so this holds only while the temporary
  // root is not inside one.
  EXPECT_FALSE(n.repositorio);
  EXPECT_TRUE(n.alteracoes.isEmpty());
}

// One file that is not UTF-8 in a commit must not lose the whole view.
TEST_F(Fluxo, MostrarComArquivoQueNaoEUtf8) {
  const QString pasta = raiz.path() + QStringLiteral("/r");
  novoRepositorio(pasta);
  // The byte E1 opens a three-byte sequence in UTF-8, and the space after it cannot continue one,
  // so decoding puts a single replacement character there. The space also ends the hexadecimal
  // escape in the literal.
  escrever(pasta + QStringLiteral("/latin1.txt"), QByteArray("ol\xe1 mundo\n"));
  gitOk(pasta, {QStringLiteral("add"), QStringLiteral("-A")});
  gitOk(pasta, {QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("-m"), QStringLiteral("latin1")});
  FluxoGit f(pasta);
  const ResultadoGit r = rodar(f.mostrar(QStringLiteral("HEAD")));
  EXPECT_TRUE(r.ok) << r.saida.toStdString();
  EXPECT_TRUE(r.saida.contains(QStringLiteral("ol\uFFFD mundo"))) << r.saida.toStdString();
  const ResultadoGit h = rodar(f.historico(QStringLiteral("latin1.txt"), 20));
  EXPECT_TRUE(h.saida.contains(QStringLiteral("Pessoa Teste — latin1"))) << h.saida.toStdString();
}

} // namespace

namespace {

// A path argument is a path: pathspec magic from the model never widens a
// restore to files it did not name; a locked index fails with Git's words.
TEST_F(Fluxo, CaminhoLiteralEIndiceTravado) {
  const QString pasta = raiz.path() + QStringLiteral("/r");
  novoRepositorio(pasta);
  escrever(pasta + QStringLiteral("/a.txt"), "a\n");
  escrever(pasta + QStringLiteral("/b.txt"), "b\n");
  gitOk(pasta, {QStringLiteral("add"), QStringLiteral("-A")});
  gitOk(pasta, {QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("-m"), QStringLiteral("ab")});
  escrever(pasta + QStringLiteral("/a.txt"), "mudado a\n");
  escrever(pasta + QStringLiteral("/b.txt"), "mudado b\n");
  FluxoGit f(pasta);
  // Read as magic, this pattern would match both changed files and restore them. Taken literally
  // it names a file that does not exist, so Git fails and both edits stay.
  const ResultadoGit r = rodar(f.restaurar({QStringLiteral(":(glob)*.txt")}, QString()));
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(lerBytes(pasta + QStringLiteral("/a.txt")), QByteArray("mudado a\n"));
  EXPECT_EQ(lerBytes(pasta + QStringLiteral("/b.txt")), QByteArray("mudado b\n"));

  // The mere existence of this file makes Git refuse to write the index, so an empty one is
  // enough.
  escrever(pasta + QStringLiteral("/.git/index.lock"), "");
  const QByteArray indice = lerBytes(pasta + QStringLiteral("/.git/index"));
  const ResultadoGit c = rodar(f.commit(QStringLiteral("com trava")));
  EXPECT_FALSE(c.ok);
  EXPECT_TRUE(c.saida.contains(QStringLiteral("index.lock"))) << c.saida.toStdString();
  EXPECT_EQ(lerBytes(pasta + QStringLiteral("/.git/index")), indice);
}

} // namespace
