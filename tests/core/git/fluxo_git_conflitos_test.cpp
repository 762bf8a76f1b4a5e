// The conflict members of the Git flow on a real merge that stops on four
// kinds of conflict (both sides changed, a side deleted, binary and
// non-UTF-8 sides): the sides are the stages' exact bytes, a resolution is
// saved byte for byte with its backup and staged, from the top folder or one
// below it, and every refusal or failure leaves the file as it was.

#include "core/git/fluxo_git.h"
#include "repositorio.h"
#include "support/pastas_de_teste.h"
#include "support/rodar.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <gtest/gtest.h>

namespace {

// Builds a repository whose branches main and outra both depart from one base commit, and starts a
// merge that stops, so a test begins with the conflicts already in the index. The tests drive
// FluxoGit and check its answers against a second source: the stages as git itself prints them,
// the list of unmerged paths, and the bytes on disk. The last two tests abort that merge first and
// set up a different one. Files are compared as raw bytes, since any decoding on the test's side
// could hide a change.
QByteArray digesto(const QByteArray &b) { return QCryptographicHash::hash(b, QCryptographicHash::Sha256).toHex(); }

// Prints one index stage with git show: for n = 2 and texto.txt the argument is ":2:texto.txt".
// During a merge, stage 1 is the common base, 2 the current branch and 3 the branch being merged.
// The exit code is not looked at, so a stage that does not exist comes back as empty bytes.
QByteArray stage(const QString &pasta, int n, const QString &caminho) {
  QProcess p;
  p.setWorkingDirectory(pasta);
  p.start(QStringLiteral("git"), {QStringLiteral("show"), QStringLiteral(":%1:%2").arg(n).arg(caminho)});
  p.waitForFinished(60000);
  return p.readAllStandardOutput();
}

// A text side of more than 240,000 characters with a final line break and
// CR LF line ends, which a trimmed, cut or normalised reading would change.
QByteArray grande(const char *primeira) {
  QByteArray b = QByteArray(primeira) + "\r\n";
  // Each line has 29 fixed characters plus the digits of its number, which gives 261,000 + 34,890
  // = 295,890 characters before the first line is counted. The accented letters take two bytes in
  // UTF-8, so a limit counted in bytes and one counted in characters would cut at different
  // places.
  for (int i = 0; i < 9000; ++i) b += "linha " + QByteArray::number(i) + " com acentuação ção  \r\n";
  return b;
}

class Conflitos : public ComPastas {
protected:
  // The order makes the conflicts: commit the base, change the files on outra, go back to main and
  // change the same files differently, then merge. app/main.py and README.md are the same on both
  // branches, so they stay out of the conflict and serve as a subfolder and as a tracked file
  // without conflict.
  void SetUp() override {
    ComPastas::SetUp();
    pasta = raiz.path() + QStringLiteral("/projeto");
    novoRepositorio(pasta);
    // The 300 zero bytes added after this signature make Git treat the file as binary, so the
    // merge writes no markers into it.
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    escrever(arquivo("texto.txt"), grande("base"));
    escrever(arquivo("apagado.txt"), "fica?\n");
    escrever(arquivo("imagem.png"), png + QByteArray(300, '\0'));
    // The byte E1 followed by a space is not valid UTF-8. It is also not a zero byte, so this file
    // takes another path than the image. The space ends the hex escape as well; a letter from a to
    // f there would be read as part of it.
    escrever(arquivo("latin.txt"), "ol\xe1 base\n");
    escrever(arquivo("app/main.py"), "print('oi')\n");
    commitar("base");
    gitOk(pasta, {QStringLiteral("switch"), QStringLiteral("-q"), QStringLiteral("-c"), QStringLiteral("outra")});
    // The versions differ in their first line alone, so the conflict sits there and the 9000 lines
    // after it merge unchanged.
    escrever(arquivo("texto.txt"), grande("da outra"));
    escrever(arquivo("apagado.txt"), "mudado na outra\n");
    escrever(arquivo("imagem.png"), png + QByteArray(300, '\0') + "outra");
    escrever(arquivo("latin.txt"), "ol\xe1 outra\n");
    commitar("outra");
    gitOk(pasta, {QStringLiteral("switch"), QStringLiteral("-q"), QStringLiteral("main")});
    escrever(arquivo("texto.txt"), grande("da main"));
    // Deleted on main but modified on outra, so the index has stages 1 and 3 for this path and no
    // stage 2.
    QFile::remove(arquivo("apagado.txt"));
    escrever(arquivo("imagem.png"), png + QByteArray(300, '\0') + "main");
    escrever(arquivo("latin.txt"), "ol\xe1 main\n");
    commitar("main");
    EXPECT_NE(git(pasta, {QStringLiteral("merge"), QStringLiteral("outra")}).codigo, 0);
    // Taken while the file still has the merge's markers, because resolving overwrites it. This is
    // what the backup must contain.
    conflitado = lerBytes(arquivo("texto.txt"));
    ASSERT_TRUE(conflitado.contains("<<<<<<<"));
  }
  QString arquivo(const char *relativo) const { return pasta + QLatin1Char('/') + QString::fromUtf8(relativo); }
  // With -A the deletion of apagado.txt is staged too, not just new and changed files.
  void commitar(const char *mensagem) {
    gitOk(pasta, {QStringLiteral("add"), QStringLiteral("-A")});
    gitOk(pasta, {QStringLiteral("commit"), QStringLiteral("-qm"), QString::fromUtf8(mensagem)});
  }
  // Asks Git directly for the unmerged paths, so that a check on the index does not depend on the
  // class under test.
  QStringList emConflito() {
    return gitOk(pasta, {QStringLiteral("diff"), QStringLiteral("--name-only"), QStringLiteral("--diff-filter=U")})
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  }
  QString pasta;
  // The bytes of texto.txt as the stopped merge left them, markers included.
  QByteArray conflitado;
};

TEST(CaminhoDeConflito, SoRelativosQueNaoSobem) {
  // Backslashes count as separators before the check, so "a\..\b" is refused like "a/../b", while
  // " src\a.txt " comes back trimmed as "src/a.txt". Dots inside a name are fine: just a whole
  // ".." segment is refused. A drive letter is refused with or without a slash after it.
  const QList<std::pair<const char *, std::optional<QString>>> casos = {
      {" src\\a.txt ", QStringLiteral("src/a.txt")},
      {"a..b/c...txt", QStringLiteral("a..b/c...txt")},
      {"../a", std::nullopt},
      {"a/../../b", std::nullopt},
      {"a\\..\\b", std::nullopt},
      {"/etc/passwd", std::nullopt},
      {"\\\\servidor\\pasta\\a", std::nullopt},
      {"C:/x.txt", std::nullopt},
      {"c:x.txt", std::nullopt},
      {"", std::nullopt},
      {"   ", std::nullopt},
  };
  for (const auto &[c, esperado] : casos) EXPECT_EQ(FluxoGit::_caminhoRelativoSeguro(QString::fromUtf8(c)), esperado) << c;
  // Kept out of the table because its entries are C strings, which would end at the zero
  // character.
  EXPECT_FALSE(FluxoGit::_caminhoRelativoSeguro(QStringLiteral("a") + QChar(0) + QStringLiteral("b")));
}

TEST_F(Conflitos, LadosSaoOsBytesDeCadaStage) {
  FluxoGit topo(pasta);
  // From a folder below the top the paths are the same: Git's, from the top.
  FluxoGit abaixo(arquivo("app"));
  // The comparison includes the order, so the names are listed alphabetically.
  const QStringList esperados = {QStringLiteral("apagado.txt"), QStringLiteral("imagem.png"), QStringLiteral("latin.txt"),
                                 QStringLiteral("texto.txt")};
  EXPECT_EQ(rodar(topo.conflitos()), esperados);
  EXPECT_EQ(rodar(abaixo.conflitos()), esperados);

  const std::optional<ConteudoConflitoGit> t = rodar(abaixo.carregarConflito(QStringLiteral("texto.txt")));
  ASSERT_TRUE(t);
  EXPECT_EQ(t->caminho, QStringLiteral("texto.txt"));
  EXPECT_GT(t->atual.size(), 240000);
  // Encoding the loaded text back to UTF-8 must give the stage's exact bytes, which fails if a
  // line end or a trailing space was lost on the way.
  EXPECT_EQ(t->atual.toUtf8(), stage(pasta, 2, QStringLiteral("texto.txt")));
  EXPECT_EQ(t->recebido.toUtf8(), stage(pasta, 3, QStringLiteral("texto.txt")));
  EXPECT_TRUE(t->atual.endsWith(QStringLiteral("\r\n")));
  EXPECT_TRUE(t->motivoAtual.isEmpty() && t->motivoRecebido.isEmpty());

  // Deleted on the current branch: an empty side, with nothing to explain.
  const std::optional<ConteudoConflitoGit> d = rodar(topo.carregarConflito(QStringLiteral("apagado.txt")));
  ASSERT_TRUE(d);
  EXPECT_TRUE(d->atual.isEmpty() && d->motivoAtual.isEmpty());
  EXPECT_EQ(d->recebido, QStringLiteral("mudado na outra\n"));

  // Sides that are no editable text say why and load nothing.
  const std::optional<ConteudoConflitoGit> b = rodar(topo.carregarConflito(QStringLiteral("imagem.png")));
  ASSERT_TRUE(b);
  EXPECT_TRUE(b->atual.isEmpty() && b->recebido.isEmpty());
  EXPECT_TRUE(b->motivoAtual.contains(QStringLiteral("binário")) && b->motivoRecebido.contains(QStringLiteral("binário")))
      << b->motivoAtual.toStdString();
  const std::optional<ConteudoConflitoGit> l = rodar(topo.carregarConflito(QStringLiteral("latin.txt")));
  ASSERT_TRUE(l);
  EXPECT_TRUE(l->motivoAtual.contains(QStringLiteral("UTF-8")) && l->motivoRecebido.contains(QStringLiteral("UTF-8")));

  // README.md is tracked but has no conflict, so being in the repository is not enough to load.
  // The others are refused as paths or do not exist.
  for (const char *c : {"README.md", "../texto.txt", "/etc/passwd", "C:/texto.txt", "nao-existe.txt"})
    EXPECT_FALSE(rodar(topo.carregarConflito(QString::fromUtf8(c)))) << c;
}

TEST_F(Conflitos, ResolucaoGravaOsBytesComBackupEMarcaNoGit) {
  FluxoGit abaixo(arquivo("app"));
  const std::optional<ConteudoConflitoGit> t = rodar(abaixo.carregarConflito(QStringLiteral("texto.txt")));
  ASSERT_TRUE(t);
  // Read before resolving, since staging the result removes stages 2 and 3 of the path from the
  // index.
  const QByteArray nosso = stage(pasta, 2, QStringLiteral("texto.txt"));
  const ResultadoGit r = rodar(abaixo.resolverConflito(QStringLiteral("texto.txt"), t->atual));
  ASSERT_TRUE(r.ok) << r.saida.toStdString();
  // Comparing digests keeps a failure message to 64 characters a side instead of two files of
  // about 300 KB.
  EXPECT_EQ(digesto(lerBytes(arquivo("texto.txt"))), digesto(nosso));
  const QString prefixo = QStringLiteral("Conflito resolvido e marcado no Git. Backup: ");
  ASSERT_TRUE(r.saida.startsWith(prefixo)) << r.saida.toStdString();
  // What follows the prefix is the full path of the backup, so the message itself leads to the
  // file to compare.
  const QString backup = r.saida.mid(prefixo.size());
  EXPECT_TRUE(backup.startsWith(pasta + QStringLiteral("/.git/vexora-conflicts/")));
  EXPECT_TRUE(backup.endsWith(QStringLiteral("/texto.txt")));
  EXPECT_EQ(lerBytes(backup), conflitado);
  EXPECT_FALSE(emConflito().contains(QStringLiteral("texto.txt")));
  // Resolved, it is no conflict any more.
  EXPECT_FALSE(rodar(abaixo.carregarConflito(QStringLiteral("texto.txt"))));
  EXPECT_EQ(rodar(abaixo.resolverConflito(QStringLiteral("texto.txt"), QStringLiteral("x"))).saida,
            QStringLiteral("O arquivo não está marcado como conflito pelo Git."));

  // Deleted here and taken from the other side, with the file gone from
  // the folder meanwhile: there was nothing to keep.
  QFile::remove(arquivo("apagado.txt"));
  FluxoGit topo(pasta);
  // The message is compared whole: with no file on disk beforehand, it must not mention a backup.
  const ResultadoGit d = rodar(topo.resolverConflito(QStringLiteral("apagado.txt"), QStringLiteral("mudado na outra\n")));
  ASSERT_TRUE(d.ok) << d.saida.toStdString();
  EXPECT_EQ(d.saida, QStringLiteral("Conflito resolvido e marcado no Git."));
  EXPECT_EQ(lerBytes(arquivo("apagado.txt")), QByteArray("mudado na outra\n"));
}

TEST_F(Conflitos, RecusasEFalhasDeixamOArquivoComoEstava) {
  const QByteArray antes = lerBytes(arquivo("latin.txt"));
  FluxoGit f(pasta);
  struct Caso {
    const char *caminho;
    QString texto;
    const char *recusa;
  };
  const char *invalido = "Arquivo ou resultado de conflito inválido.";
  const QList<Caso> casos = {
      {"latin.txt", QString(FluxoGit::limiteDaResolucao + 1, QLatin1Char('x')), invalido},
      {"../latin.txt", QStringLiteral("x"), invalido},
      {"C:\\latin.txt", QStringLiteral("x"), invalido},
      {"README.md", QStringLiteral("x"), "O arquivo não está marcado como conflito pelo Git."},
  };
  for (const Caso &c : casos) {
    const ResultadoGit r = rodar(f.resolverConflito(QString::fromUtf8(c.caminho), c.texto));
    EXPECT_FALSE(r.ok) << c.caminho;
    EXPECT_EQ(r.saida, QString::fromUtf8(c.recusa)) << c.caminho;
  }
  // Checked once after the loop: none of the refused calls may have touched the file, including
  // those whose path merely ends in latin.txt.
  EXPECT_EQ(lerBytes(arquivo("latin.txt")), antes);
  EXPECT_EQ(lerBytes(arquivo("README.md")), QByteArray("# projeto\n"));

  // A failed add puts the conflicted bytes back.
  const ExecutorDeComando local = executorLocal();
  // Runs the real commands except those with "add" as a whole argument, which fail with code 128.
  // The resolution therefore gets as far as writing the file and fails at staging, the point where
  // the old bytes must come back.
  FluxoGit semAdd(pasta, [local](QString programa, QStringList args, QString p) -> QCoro::Task<ResultadoDoProcesso> {
    if (args.contains(QStringLiteral("add"))) co_return ResultadoDoProcesso{128, QString(), QStringLiteral("fatal: index.lock")};
    ResultadoDoProcesso r = co_await local(programa, args, p);
    co_return r;
  });
  const ResultadoGit r = rodar(semAdd.resolverConflito(QStringLiteral("latin.txt"), QStringLiteral("olá\n")));
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.saida, QStringLiteral("fatal: index.lock"));
  EXPECT_EQ(lerBytes(arquivo("latin.txt")), antes);
  EXPECT_TRUE(emConflito().contains(QStringLiteral("latin.txt")));

  // The largest resolution passes.
  const ResultadoGit maior = rodar(f.resolverConflito(QStringLiteral("latin.txt"), QString(FluxoGit::limiteDaResolucao, QLatin1Char('x'))));
  EXPECT_TRUE(maior.ok) << maior.saida.toStdString();
  EXPECT_EQ(lerBytes(arquivo("latin.txt")).size(), FluxoGit::limiteDaResolucao);
}

// In a linked worktree ".git" is a file: the backup cannot be written, so
// nothing is.
TEST_F(Conflitos, SemPastaGitNaoHaBackupNemGravacao) {
  gitOk(pasta, {QStringLiteral("merge"), QStringLiteral("--abort")});
  const QString area = raiz.path() + QStringLiteral("/area");
  // A new branch is made from main because Git refuses to check out in a second worktree a branch
  // that is already in use.
  gitOk(pasta, {QStringLiteral("worktree"), QStringLiteral("add"), QStringLiteral("-q"), QStringLiteral("-b"),
                QStringLiteral("na-area"), area, QStringLiteral("main")});
  EXPECT_NE(git(area, {QStringLiteral("merge"), QStringLiteral("outra")}).codigo, 0);
  const QByteArray antes = lerBytes(area + QStringLiteral("/texto.txt"));
  FluxoGit f(area);
  const ResultadoGit r = rodar(f.resolverConflito(QStringLiteral("texto.txt"), QStringLiteral("fim\n")));
  EXPECT_FALSE(r.ok);
  // Some reason must be given, but its wording is left open here.
  EXPECT_FALSE(r.saida.isEmpty());
  EXPECT_EQ(lerBytes(area + QStringLiteral("/texto.txt")), antes);
}

// Deleted on both sides: neither stage is there to show.
TEST_F(Conflitos, ApagadoDosDoisLadosNaoCarrega) {
  gitOk(pasta, {QStringLiteral("merge"), QStringLiteral("--abort")});
  gitOk(pasta, {QStringLiteral("switch"), QStringLiteral("-q"), QStringLiteral("-c"), QStringLiteral("renomeia-a")});
  // README.md becomes a.md on this branch and b.md on main. Git reports a conflict for the old
  // name and leaves it with stage 1 alone.
  gitOk(pasta, {QStringLiteral("mv"), QStringLiteral("README.md"), QStringLiteral("a.md")});
  commitar("a");
  gitOk(pasta, {QStringLiteral("switch"), QStringLiteral("-q"), QStringLiteral("main")});
  gitOk(pasta, {QStringLiteral("mv"), QStringLiteral("README.md"), QStringLiteral("b.md")});
  commitar("b");
  EXPECT_NE(git(pasta, {QStringLiteral("merge"), QStringLiteral("renomeia-a")}).codigo, 0);
  FluxoGit f(pasta);
  // Asserted first, so that the empty load below comes from the missing sides and not from a path
  // that is not in conflict.
  ASSERT_TRUE(rodar(f.conflitos()).contains(QStringLiteral("README.md")));
  EXPECT_FALSE(rodar(f.carregarConflito(QStringLiteral("README.md"))));
}

} // namespace
