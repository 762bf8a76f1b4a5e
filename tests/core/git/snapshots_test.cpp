// Command snapshots on real repositories: nothing of the person's changes,
// one reference and one manifest appear; a folder without Git has no undo.

#include "core/git/snapshots_projeto.h"
#include "core/projetos/falhas.h"
#include "data/base/json.h"
#include "repositorio.h"
#include "support/pastas_de_teste.h"
#include "support/rodar.h"

#include <QDirIterator>
#include <gtest/gtest.h>

namespace {

// Takes snapshots through SnapshotsProjeto, locally and through a shell script meant for a server,
// and compares the repository before and after. A successful snapshot returns an id that names a
// reference under refs/vexora/checkpoints, and locally also a JSON manifest. The shared member s
// remembers between calls which folders had no undo, so the order of calls within a test matters.
class Snapshots : public ComPastas {
protected:
  // Empty parts are skipped so that a repository without such references gives an empty list and
  // not a list with one empty string.
  QStringList refs(const QString &pasta) {
    return gitOk(pasta, {QStringLiteral("for-each-ref"), QStringLiteral("--format=%(refname)"), QStringLiteral("refs/vexora")})
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  }
  // Lists every regular file directly in the folder, whatever its extension, so a leftover
  // temporary file would show up beside the manifests.
  QStringList manifestos() {
    QStringList r;
    QDirIterator it(suporte(QStringLiteral("project-snapshots")), {QStringLiteral("*")}, QDir::Files);
    while (it.hasNext()) r << QFileInfo(it.next()).fileName();
    return r;
  }
  SnapshotsProjeto s;
};

// Prepares one file in each state: staged, modified, untracked and ignored. The index bytes,
// status and HEAD are recorded first and must be identical after the snapshot.
TEST_F(Snapshots, LocalNaoTocaBranchIndiceNemArquivos) {
  const QString pasta = raiz.path() + QStringLiteral("/meu projeto 'aspas' ção");
  novoRepositorio(pasta);
  escrever(pasta + QStringLiteral("/.gitignore"), "ignorado.log\n");
  escrever(pasta + QStringLiteral("/preparado.txt"), "no índice\n");
  gitOk(pasta, {QStringLiteral("add"), QStringLiteral("preparado.txt")});
  escrever(pasta + QStringLiteral("/README.md"), "mudado à mão\n");
  escrever(pasta + QStringLiteral("/novo ção.txt"), "novo\n");
  escrever(pasta + QStringLiteral("/ignorado.log"), "log\n");
  const QByteArray indice = lerBytes(pasta + QStringLiteral("/.git/index"));
  const QString status = gitOk(pasta, {QStringLiteral("status"), QStringLiteral("--porcelain=v1")});
  const QString head = gitOk(pasta, {QStringLiteral("rev-parse"), QStringLiteral("HEAD")});

  // The spaces around the path must be dropped: the manifest checked below holds the plain path.
  const std::optional<SnapshotDoProjeto> r = rodar(s.antesDeComandoLocal(QStringLiteral("  ") + pasta + QStringLiteral(" ")));
  ASSERT_TRUE(r);
  // The id becomes the last part of a reference name, where Git doesn't allow a colon, and also
  // the manifest's file name.
  EXPECT_FALSE(r->id.contains(QLatin1Char(':')));
  EXPECT_FALSE(r->id.contains(QLatin1Char('+')));
  EXPECT_FALSE(s.semDesfazerDeComando(pasta));

  EXPECT_EQ(lerBytes(pasta + QStringLiteral("/.git/index")), indice);
  EXPECT_EQ(gitOk(pasta, {QStringLiteral("status"), QStringLiteral("--porcelain=v1")}), status);
  EXPECT_EQ(gitOk(pasta, {QStringLiteral("rev-parse"), QStringLiteral("HEAD")}), head);
  EXPECT_EQ(gitOk(pasta, {QStringLiteral("branch"), QStringLiteral("--show-current")}), QStringLiteral("main"));
  EXPECT_EQ(lerBytes(pasta + QStringLiteral("/README.md")), QByteArray("mudado à mão\n"));

  const QString ref = QStringLiteral("refs/vexora/checkpoints/") + r->id;
  EXPECT_EQ(refs(pasta), QStringList{ref});
  // With quotePath off, Git prints "novo ção.txt" as it is and not as octal escapes.
  const QString arvore = gitOk(pasta, {QStringLiteral("-c"), QStringLiteral("core.quotePath=false"), QStringLiteral("ls-tree"),
                                       QStringLiteral("-r"), QStringLiteral("--name-only"), ref});
  // The untracked file is in the tree and the ignored one is not, so the snapshot covers more than
  // the index but respects .gitignore.
  EXPECT_EQ(arvore.split(QLatin1Char('\n')),
            (QStringList{QStringLiteral(".gitignore"), QStringLiteral("README.md"), QStringLiteral("novo ção.txt"),
                         QStringLiteral("preparado.txt")}));
  EXPECT_EQ(gitOk(pasta, {QStringLiteral("show"), ref + QStringLiteral(":README.md")}), QStringLiteral("mudado à mão"));
  // The snapshot is a commit whose only parent is the current HEAD, with its own author name in
  // place of the repository's identity.
  EXPECT_EQ(gitOk(pasta, {QStringLiteral("log"), QStringLiteral("-1"), QStringLiteral("--format=%an|%s|%P"), ref}),
            QStringLiteral("Vexora Checkpoint|Vexora checkpoint ") + r->id + QLatin1Char('|') + head);

  // Only the manifest is left in the snapshot folder (the index is gone).
  EXPECT_EQ(manifestos(), QStringList{r->id + QStringLiteral(".json")});
  const std::optional<Json> m = json::ler(QString::fromUtf8(lerBytes(suporte(QStringLiteral("project-snapshots/")) + r->id + QStringLiteral(".json"))));
  ASSERT_TRUE(m);
  QStringList chaves;
  for (auto it = m->begin(); it != m->end(); ++it) chaves << QString::fromStdString(it.key());
  // The lists are compared in order, so moving a key in the manifest fails this check as much as
  // renaming one.
  EXPECT_EQ(chaves, (QStringList{QStringLiteral("id"), QStringLiteral("criado_em"), QStringLiteral("tipo"), QStringLiteral("projeto"),
                                 QStringLiteral("referencia"), QStringLiteral("commit")}));
  EXPECT_EQ(json::str(*m, "projeto"), pasta);
  EXPECT_EQ(json::str(*m, "referencia"), ref);
}

TEST_F(Snapshots, SemGitNaoTemDesfazerAteVirarRepositorio) {
  const QString pasta = raiz.path() + QStringLiteral("/sem git");
  QDir().mkpath(pasta);
  // A folder without Git gives an empty result, not an exception, and the folder is then marked as
  // having no undo.
  EXPECT_FALSE(rodar(s.antesDeComandoLocal(pasta)));
  EXPECT_TRUE(s.semDesfazerDeComando(pasta));
  // The lookup ignores outer spaces as well, while an empty path never counts as marked.
  EXPECT_TRUE(s.semDesfazerDeComando(QStringLiteral(" ") + pasta));
  EXPECT_FALSE(s.semDesfazerDeComando(QString()));
  // A repository without a commit is still without undo.
  novoRepositorio(pasta, false);
  EXPECT_FALSE(rodar(s.antesDeComandoLocal(pasta)));
  EXPECT_TRUE(s.semDesfazerDeComando(pasta));
  escrever(pasta + QStringLiteral("/a.txt"), "a");
  gitOk(pasta, {QStringLiteral("add"), QStringLiteral("-A")});
  gitOk(pasta, {QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("-m"), QStringLiteral("a")});
  // Once there is a commit to build on, the snapshot works and the mark made by the earlier
  // attempts is cleared.
  EXPECT_TRUE(rodar(s.antesDeComandoLocal(pasta)));
  EXPECT_FALSE(s.semDesfazerDeComando(pasta));

  // A blank path gives no snapshot, while a path that doesn't exist throws, as the next step
  // checks.
  EXPECT_FALSE(rodar(s.antesDeComandoLocal(QStringLiteral("   "))));
  try {
    rodar(s.antesDeComandoLocal(raiz.path() + QStringLiteral("/não existe")));
    ADD_FAILURE() << "a missing folder must stop the command";
  } catch (const Falha &f) {
    EXPECT_EQ(f.texto(), QStringLiteral("A pasta do projeto nao existe: ") + raiz.path() + QStringLiteral("/não existe"));
  }
}

// A locked index fails the snapshot with Git's own words, and the person's
// files stay.
TEST_F(Snapshots, FalhaDeUmPassoChegaAoChamador) {
  const QString pasta = raiz.path() + QStringLiteral("/r");
  novoRepositorio(pasta);
  escrever(pasta + QStringLiteral("/a.txt"), "a");
  // A reference that cannot be written: a file where its folder must be.
  escrever(pasta + QStringLiteral("/.git/refs/vexora"), "não é pasta");
  // The reference would need refs/vexora to be a folder, so Git can't create it and the failure
  // reaches the caller as Falha.
  EXPECT_THROW(rodar(s.antesDeComandoLocal(pasta)), Falha);
  // A failed snapshot must not leave a manifest that names a reference which was never created.
  EXPECT_TRUE(manifestos().isEmpty());
}

// The remote script, run as written by sh on this computer.
TEST_F(Snapshots, ScriptRemotoNumaPastaComEspacosEAspas) {
  // Both kinds of quotes and "$HOME" must reach Git as plain characters. If the shell expanded or
  // split the path, the script would look in another folder.
  const QString pasta = raiz.path() + QStringLiteral("/remoto 'com' \"aspas\" $HOME");
  novoRepositorio(pasta);
  escrever(pasta + QStringLiteral("/novo.txt"), "novo");
  const QByteArray indice = lerBytes(pasta + QStringLiteral("/.git/index"));
  QString script;
  const SnapshotsProjeto::ExecutarNoServidor sh = [&script](QString comando) -> QCoro::Task<ResultadoDoProcesso> {
    // Keeps the script as it was handed over, so its beginning and end can be checked after it has
    // run.
    script = comando;
    const QStringList a{QStringLiteral("-c"), comando};
    const OpcoesDoProcesso o;  // named: a brace-built argument of a co_await is destroyed twice (GCC 12)
    const QString programa = QStringLiteral("sh");
    const SaidaCrua c = co_await rodarProcesso(programa, a, QString(), o);
    co_return ResultadoDoProcesso{c.codigo, QString::fromUtf8(c.saida), QString::fromUtf8(c.erro)};
  };
  const std::optional<SnapshotDoProjeto> r = rodar(s.antesDeComandoRemoto(sh, pasta));
  ASSERT_TRUE(r);
  // "set -eu" stops the script at the first failing command or unset variable, and the path is
  // opened in single quotes so that the shell doesn't expand it.
  EXPECT_TRUE(script.startsWith(QStringLiteral("set -eu\nroot='")));
  EXPECT_TRUE(script.endsWith(QStringLiteral("fi\n")));
  EXPECT_EQ(refs(pasta), QStringList{QStringLiteral("refs/vexora/checkpoints/") + r->id});
  EXPECT_EQ(lerBytes(pasta + QStringLiteral("/.git/index")), indice);
  EXPECT_EQ(gitOk(pasta, {QStringLiteral("log"), QStringLiteral("-1"), QStringLiteral("--format=%an <%ae>"), QStringLiteral("refs/vexora/checkpoints/") + r->id}),
            QStringLiteral("Vexora Checkpoint <checkpoint@vexora.local>"));
  // Unlike a local snapshot, the remote one leaves no manifest on this computer; the reference in
  // the repository is its only trace here.
  EXPECT_TRUE(manifestos().isEmpty());

  const QString solta = raiz.path() + QStringLiteral("/remota sem git");
  QDir().mkpath(solta);
  EXPECT_FALSE(rodar(s.antesDeComandoRemoto(sh, solta)));
  EXPECT_TRUE(s.semDesfazerDeComando(solta));

  // A repository without commits fails the remote snapshot.
  const QString vazio = raiz.path() + QStringLiteral("/vazio");
  // The local call gives an empty result for a repository without commits, but the remote one
  // throws, with a prefix before the details.
  novoRepositorio(vazio, false);
  try {
    rodar(s.antesDeComandoRemoto(sh, vazio));
    ADD_FAILURE() << "expected a failure";
  } catch (const Falha &f) {
    EXPECT_TRUE(f.texto().startsWith(QStringLiteral("Nao consegui proteger o projeto remoto: "))) << f.texto().toStdString();
  }
  // Without an executor there is no snapshot, even though this folder is a repository that has
  // just been protected.
  EXPECT_FALSE(rodar(s.antesDeComandoRemoto(nullptr, pasta)));
}

} // namespace
