// Isolated work areas on real repositories and folders: a worktree for a
// clean repository, a private copy otherwise, applied back as a whole or
// not at all.

#include "core/git/isolamento_git.h"
#include "core/projetos/falhas.h"
#include "core/projetos/ganchos_de_permissoes.h"
#include "repositorio.h"
#include "support/pastas_de_teste.h"
#include "support/rodar.h"

#include <QDirIterator>
#include <gtest/gtest.h>

namespace {

// Every file of a folder (but ".git") by its digest.
QMap<QString, QString> digestos(const QString &pasta) {
  // The keys are relative paths, so the maps of two different folders can be compared directly.
  QMap<QString, QString> r;
  // Hidden is needed for names that begin with a dot; without it, a change to such a file would go
  // unseen.
  QDirIterator it(pasta, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString c = it.next();
    const QString rel = QDir(pasta).relativeFilePath(c);
    // In a linked worktree ".git" is a file rather than a folder, and the prefix covers both. It
    // also leaves out names such as ".gitignore" at the top of the folder.
    if (rel.startsWith(QLatin1String(".git"))) continue;
    r.insert(rel, AreaIsoladaCopia::_hash(c));
  }
  return r;
}

QStringList serializadas(const InspecaoDaAreaIsolada &i) {
  QStringList r;
  for (const MudancaNaAreaIsolada &m : i.mudancas) r << m.serializada();
  // Sorting makes the comparison independent of the order in which the inspection found the
  // changes. Each entry is a letter, a tab and the path.
  r.sort();
  return r;
}

// Each test starts from a clean repository with two commits, so an area prepared without further
// edits is a worktree. A test that wants a copy first leaves something uncommitted.
class Isolamento : public ComPastas {
protected:
  void SetUp() override {
    ComPastas::SetUp();
    antes = ganchosDePermissoes();
    ganchosDePermissoes().dentroDaCerca = [](QString) { return true; };
    pasta = raiz.path() + QStringLiteral("/projeto ação");
    novoRepositorio(pasta);
    escrever(pasta + QStringLiteral("/apagar.txt"), "vai sumir\n");
    gitOk(pasta, {QStringLiteral("add"), QStringLiteral("-A")});
    gitOk(pasta, {QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("-m"), QStringLiteral("dois")});
    projeto.nome = QStringLiteral("projeto");
    projeto.caminho = pasta;
    opcoes.buscarUpstream = false;
  }
  void TearDown() override {
    // Both the hooks and the Git program name are shared by the whole process; a test that changed
    // them must not affect the next one.
    ganchosDePermissoes() = antes;
    IsolamentoGit::programaGit() = QStringLiteral("git");
    ComPastas::TearDown();
  }
  // The same three changes a turn makes in any area.
  static void mudar(const QString &area) {
    // One file is modified, one added and one deleted, giving one entry of each letter. The added
    // name has quotes, a space and accents, which Git would escape in its plain output.
    escrever(area + QStringLiteral("/README.md"), "# projeto mudado\n");
    escrever(area + QStringLiteral("/novo ção/arquivo \"x\".txt"), "novo\n");
    ASSERT_TRUE(QFile::remove(area + QStringLiteral("/apagar.txt")));
  }
  std::shared_ptr<AreaIsoladaDeTarefa> preparar(const QString &tarefa = QStringLiteral("msg.1")) {
    return rodar(IsolamentoGit::preparar(projeto, tarefa, opcoes));
  }

  GanchosDePermissoes antes;
  QString pasta;
  Projeto projeto;
  // Tests change these options before calling preparar, which reads them on each call.
  OpcoesDaArea opcoes;
};

TEST_F(Isolamento, WorktreeDeRepositorioLimpoAplicaExatamenteAsMudancas) {
  const std::shared_ptr<AreaIsoladaDeTarefa> area = preparar();
  ASSERT_TRUE(area);
  EXPECT_EQ(area->tipo(), QStringLiteral("worktree"));
  // The task name "msg.1" becomes "msg-1" in the folder name, because the dot is replaced.
  EXPECT_TRUE(area->caminho.startsWith(suporte(QStringLiteral("areas_de_tarefa/msg-1-"))));
  EXPECT_EQ(area->projeto().caminho, area->caminho);
  // The area's path is replaced wherever it occurs in a text, not only at its start: here it
  // appears twice.
  EXPECT_EQ(area->noProjetoReal(area->caminho + QStringLiteral("/a.txt e ") + area->caminho),
            pasta + QStringLiteral("/a.txt e ") + pasta);
  mudar(area->caminho);
  // Taken now because a successful application removes the area, and there would be nothing left
  // to compare with.
  const QMap<QString, QString> esperado = digestos(area->caminho);

  const InspecaoDaAreaIsolada viva = rodar(area->inspecionar(false));
  EXPECT_EQ(serializadas(viva), (QStringList{QStringLiteral("A\tnovo ção/arquivo \"x\".txt"), QStringLiteral("D\tapagar.txt"),
                                             QStringLiteral("M\tREADME.md")}));
  EXPECT_EQ(digestos(pasta).value(QStringLiteral("README.md")), AreaIsoladaCopia::_hash(pasta + QStringLiteral("/README.md")));
  const InspecaoDaAreaIsolada conferida = rodar(area->inspecionar(true));
  EXPECT_TRUE(conferida.podeAplicar) << conferida.motivo.toStdString();

  QStringList aplicados = rodar(area->aplicar());
  aplicados.sort();
  EXPECT_EQ(aplicados, (QStringList{pasta + QStringLiteral("/README.md"), pasta + QStringLiteral("/apagar.txt"),
                                    pasta + QStringLiteral("/novo ção/arquivo \"x\".txt")}));
  EXPECT_EQ(digestos(pasta), esperado);
  EXPECT_FALSE(QFileInfo::exists(area->caminho));
  EXPECT_FALSE(gitOk(pasta, {QStringLiteral("worktree"), QStringLiteral("list")}).contains(area->caminho));
  // A second application has nothing left to do and returns an empty list instead of failing.
  EXPECT_TRUE(rodar(area->aplicar()).isEmpty());
}

TEST_F(Isolamento, EdicaoDaPessoaDuranteATarefaDeixaConflito) {
  const std::shared_ptr<AreaIsoladaDeTarefa> area = preparar();
  ASSERT_TRUE(area);
  mudar(area->caminho);
  // The person's file has nothing to do with the three the turn changed, yet for a worktree any
  // difference in the destination is enough to block the application.
  escrever(pasta + QStringLiteral("/outro.txt"), "da pessoa\n");
  const QMap<QString, QString> real = digestos(pasta);
  const InspecaoDaAreaIsolada i = rodar(area->inspecionar(true));
  EXPECT_FALSE(i.podeAplicar);
  EXPECT_EQ(i.motivo, QStringLiteral("O projeto de destino mudou durante a tarefa."));
  // The refusal still carries the list of changes, so they can be shown together with the reason.
  EXPECT_EQ(i.mudancas.size(), 3);
  try {
    rodar(area->aplicar());
    // This line is reached only if aplicar did not throw. The failure is recorded without ending
    // the test, so the state of both folders is still checked.
    ADD_FAILURE() << "applied over the person's edit";
  } catch (const Falha &f) {
    EXPECT_EQ(f.texto(), QStringLiteral("O projeto real mudou durante a tarefa. A área isolada foi preservada em ") +
                             area->caminho + QLatin1Char('.'));
  }
  EXPECT_EQ(digestos(pasta), real);
  EXPECT_TRUE(QFileInfo(area->caminho + QStringLiteral("/README.md")).isFile());
}

TEST_F(Isolamento, CopiaQuandoHaMudancasOuNaoHaGit) {
  for (const bool comGit : {true, false}) {
    SCOPED_TRACE(comGit ? "com git" : "sem git");
    IsolamentoGit::programaGit() = comGit ? QStringLiteral("git") : QStringLiteral("git-que-nao-existe-vx");
    // The uncommitted file is what leads to a copy in the round with Git; in the other round the
    // missing program does.
    escrever(pasta + QStringLiteral("/pendente.txt"), "não commitado\n");
    escrever(pasta + QStringLiteral("/node_modules/pacote/index.js"), "pulado\n");
    escrever(pasta + QStringLiteral("/sub/Build/fica.txt"), "copiado\n");
    escrever(pasta + QStringLiteral("/.vexora/notas.md"), "a\n");
    escrever(pasta + QStringLiteral("/.vexora/cache/x"), "pulado\n");
    // A null task name falls back to "tarefa", the prefix checked in the label below.
    const std::shared_ptr<AreaIsoladaDeTarefa> area = preparar(QString());
    ASSERT_TRUE(area);
    // The cast gives null for any other kind of area, and the assertion stops before the copy's
    // own fields are read.
    auto *copia = dynamic_cast<AreaIsoladaCopia *>(area.get());
    ASSERT_TRUE(copia);
    EXPECT_EQ(copia->temGit, comGit);
    EXPECT_TRUE(area->rotulo().startsWith(QStringLiteral("tarefa-")));
    // The notes are remembered as they were when the area was made, to serve as the base when both
    // sides have changed them.
    EXPECT_EQ(copia->notasIniciais, std::optional<QString>(QStringLiteral("a\n")));
    EXPECT_FALSE(QFileInfo::exists(area->caminho + QStringLiteral("/node_modules")));
    EXPECT_FALSE(QFileInfo::exists(area->caminho + QStringLiteral("/.vexora/cache/x")));
    EXPECT_TRUE(QFileInfo(area->caminho + QStringLiteral("/sub/Build/fica.txt")).isFile());
    mudar(area->caminho);
    // "pendente.txt" is absent from the list although Git sees it as a change: the comparison is
    // with the moment of the copy, and it was already there.
    EXPECT_EQ(serializadas(rodar(area->inspecionar(false))),
              (QStringList{QStringLiteral("A\tnovo ção/arquivo \"x\".txt"), QStringLiteral("D\tapagar.txt"),
                           QStringLiteral("M\tREADME.md")}));
    EXPECT_TRUE(rodar(area->inspecionar(true)).podeAplicar);
    const QStringList aplicados = rodar(area->aplicar());
    EXPECT_EQ(aplicados.size(), 3);
    EXPECT_EQ(lerBytes(pasta + QStringLiteral("/README.md")), QByteArray("# projeto mudado\n"));
    EXPECT_EQ(lerBytes(pasta + QStringLiteral("/novo ção/arquivo \"x\".txt")), QByteArray("novo\n"));
    EXPECT_FALSE(QFileInfo::exists(pasta + QStringLiteral("/apagar.txt")));
    EXPECT_FALSE(QFileInfo::exists(area->caminho));
    // Back to the start for the next round.
    IsolamentoGit::programaGit() = QStringLiteral("git");
    gitOk(pasta, {QStringLiteral("checkout"), QStringLiteral("-q"), QStringLiteral("--"), QStringLiteral(".")});
    // With -d and -x, folders and ignored files go too, so the next round starts from the last
    // commit alone.
    gitOk(pasta, {QStringLiteral("clean"), QStringLiteral("-qfdx")});
  }
}

TEST_F(Isolamento, CopiaRecusaArquivoMudadoENovoComMesmoNome) {
  escrever(pasta + QStringLiteral("/pendente.txt"), "não commitado\n");
  std::shared_ptr<AreaIsoladaDeTarefa> area = preparar();
  ASSERT_TRUE(area);
  mudar(area->caminho);
  // Creates, in the real project, the very file the turn added. Nothing that was copied has
  // changed yet, so the reason given is the name clash.
  escrever(pasta + QStringLiteral("/novo ção/arquivo \"x\".txt"), "da pessoa\n");
  InspecaoDaAreaIsolada i = rodar(area->inspecionar(true));
  EXPECT_EQ(i.motivo, QStringLiteral("Um arquivo novo com o mesmo nome apareceu no projeto de destino."));
  // Now a file that existed when the copy was made differs as well. Both conditions hold, and the
  // changed destination is the one reported.
  escrever(pasta + QStringLiteral("/pendente.txt"), "mudado pela pessoa\n");
  i = rodar(area->inspecionar(true));
  EXPECT_EQ(i.motivo, QStringLiteral("O projeto de destino mudou durante a tarefa."));
  EXPECT_THROW(rodar(area->aplicar()), Falha);
  // The README keeps its committed text although the turn changed it: the refusal comes with
  // nothing written.
  EXPECT_EQ(lerBytes(pasta + QStringLiteral("/README.md")), QByteArray("# projeto\n"));
  EXPECT_TRUE(QFileInfo::exists(area->caminho));
}

// A folder the turn made in the copy is a link in the real project: the
// write would land outside the project, so the whole change set rolls back.
TEST_F(Isolamento, LinkNoProjetoRealNaoLevaAEscritaParaFora) {
  const QString fora = raiz.path() + QStringLiteral("/fora");
  QDir().mkpath(fora);
  escrever(pasta + QStringLiteral("/pendente.txt"), "não commitado\n");
  std::shared_ptr<AreaIsoladaDeTarefa> area = preparar();
  ASSERT_TRUE(area);
  escrever(area->caminho + QStringLiteral("/README.md"), "mudado\n");
  escrever(area->caminho + QStringLiteral("/saida/x.txt"), "escapou\n");
  // The link is made after the area, so the copy knows nothing of it and holds "saida" as an
  // ordinary folder.
  ASSERT_TRUE(QFile::link(fora, pasta + QStringLiteral("/saida")));
  try {
    rodar(area->aplicar());
    ADD_FAILURE() << "wrote through the link";
  } catch (const Falha &f) {
    EXPECT_TRUE(f.texto().startsWith(QStringLiteral("A aplicação transacional falhou e todas as mudanças foram revertidas: "
                                                    "O caminho saida/x.txt leva para fora do projeto")))
        << f.texto().toStdString();
  }
  EXPECT_FALSE(QFileInfo::exists(fora + QStringLiteral("/x.txt")));
  // The README is a valid change of the same set, and it too must end with its original text: one
  // bad path undoes the whole set.
  EXPECT_EQ(lerBytes(pasta + QStringLiteral("/README.md")), QByteArray("# projeto\n"));
  EXPECT_TRUE(QFileInfo::exists(area->caminho));
  // The kept area still shows only the turn's own changes.
  EXPECT_EQ(serializadas(rodar(area->inspecionar(false))),
            (QStringList{QStringLiteral("A\tsaida/x.txt"), QStringLiteral("M\tREADME.md")}));
}

TEST_F(Isolamento, RepositorioSemCommitNaoTemAreaESubpastaViraCopia) {
  const QString vazio = raiz.path() + QStringLiteral("/vazio");
  novoRepositorio(vazio, false);
  Projeto p = projeto;
  p.caminho = vazio;
  // Without a commit there is nothing to check out into a worktree, and the answer is a null area
  // rather than an exception.
  EXPECT_FALSE(rodar(IsolamentoGit::preparar(p, QStringLiteral("t"), opcoes)));
  escrever(pasta + QStringLiteral("/sub/a.txt"), "a");
  gitOk(pasta, {QStringLiteral("add"), QStringLiteral("-A")});
  gitOk(pasta, {QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("-m"), QStringLiteral("sub")});
  // A folder inside a repository is not the repository's root, so even with everything committed
  // the area is a copy, whose type is "cofre".
  p.caminho = pasta + QStringLiteral("/sub");
  const auto area = rodar(IsolamentoGit::preparar(p, QStringLiteral("t"), opcoes));
  ASSERT_TRUE(area);
  EXPECT_EQ(area->tipo(), QStringLiteral("cofre"));
  // The same folder that has just given an area gives none once the project is marked as living
  // over ssh.
  p.onde = OndeMora::ssh;
  EXPECT_FALSE(rodar(IsolamentoGit::preparar(p, QStringLiteral("t"), opcoes)));
}

TEST_F(Isolamento, NomeSeguroDaTarefa) {
  // Each dot becomes a hyphen and the result is cut at 32 characters: 16 letters with a hyphen
  // after each, so it stops after "p-" and the final hyphen stays.
  EXPECT_EQ(IsolamentoGit::nomeSeguro(QStringLiteral("a.b.c.d.e.f.g.h.i.j.k.l.m.n.o.p.q.r.s.t")),
            QStringLiteral("a-b-c-d-e-f-g-h-i-j-k-l-m-n-o-p-"));
  EXPECT_EQ(IsolamentoGit::nomeSeguro(QString()), QStringLiteral("tarefa"));
  EXPECT_TRUE(IsolamentoGit::temFormaDeArea(IsolamentoGit::nomeDaArea(pasta, QStringLiteral("x"), true)));
  EXPECT_FALSE(IsolamentoGit::temFormaDeArea(QStringLiteral("meu-projeto")));
}

// The cleanup keeps the newest clean areas, every preserved one and every
// one a live turn holds; a root that is a folder of projects loses nothing.
TEST_F(Isolamento, LimpezaPoupaPreservadasEmUsoEPastasQueNaoSaoAreas) {
  const QString raizAreas = raiz.path() + QStringLiteral("/minhas áreas");
  opcoes.raizWorktrees = raizAreas;
  QList<std::shared_ptr<AreaIsoladaDeTarefa>> areas;
  for (int i = 0; i < 6; ++i) areas << preparar(QStringLiteral("t%1").arg(i));
  for (int i = 0; i < 6; ++i) ASSERT_TRUE(areas[i]);
  // An uncommitted change is what makes this area count as preserved.
  escrever(areas[1]->caminho + QStringLiteral("/README.md"), "com mudança\n");
  for (int i = 0; i < 6; ++i) {
    // Gives the folders distinct times one minute apart: area 0 is 600 seconds old and area 5 is
    // 300. It comes after the edit above, so that writing cannot alter the order.
    const qint64 quando = QDateTime::currentSecsSinceEpoch() - 600 + i * 60;
    ASSERT_EQ(QProcess::execute(QStringLiteral("touch"), {QStringLiteral("-d"), QStringLiteral("@%1").arg(quando),
                                                          areas[i]->caminho}), 0);
  }
  const QString repoAlheio = raizAreas + QStringLiteral("/um-projeto-qualquer");
  novoRepositorio(repoAlheio);
  // This one has the name of an area but is a repository in its own right, not a worktree made
  // from another. The name alone must not be enough to list or delete it.
  const QString comForma = raizAreas + QStringLiteral("/x-0123456789abcdef-1700000000000000");
  novoRepositorio(comForma);

  const QList<WorktreeGerenciada> lista = rodar(IsolamentoGit::listar(raizAreas));
  EXPECT_EQ(lista.size(), 6);
  EXPECT_EQ(lista.first().caminho, areas[5]->caminho);
  // The list goes from newest to oldest, so index 0 is area 5 and index 4 is area 1, the edited
  // one.
  EXPECT_TRUE(lista[4].preservada);

  const QSet<QString> emUso{IsolamentoGit::canonica(areas[0]->caminho)};
  // Two clean areas are kept, 5 and 4. Area 3 and area 2 are removed, which gives the 2 returned.
  // Area 1 survives for its change, and area 0, the oldest, because it is in use.
  EXPECT_EQ(rodar(IsolamentoGit::limparAntigas(raizAreas, 2, emUso)), 2);
  EXPECT_TRUE(QFileInfo::exists(areas[0]->caminho));
  EXPECT_TRUE(QFileInfo::exists(areas[1]->caminho));
  EXPECT_FALSE(QFileInfo::exists(areas[2]->caminho));
  EXPECT_FALSE(QFileInfo::exists(areas[3]->caminho));
  EXPECT_TRUE(QFileInfo::exists(areas[4]->caminho));
  EXPECT_TRUE(QFileInfo::exists(areas[5]->caminho));
  EXPECT_TRUE(QFileInfo(repoAlheio + QStringLiteral("/README.md")).isFile());
  EXPECT_TRUE(QFileInfo(comForma + QStringLiteral("/README.md")).isFile());
  EXPECT_FALSE(gitOk(pasta, {QStringLiteral("worktree"), QStringLiteral("list")}).contains(areas[2]->caminho));

  // An entry built by hand, with its flags false, for the repository that only has the name of an
  // area. The removal must look at the folder itself and refuse.
  WorktreeGerenciada alheia{comForma, {}, false, false};
  EXPECT_FALSE(rodar(IsolamentoGit::remover(alheia)));
  EXPECT_TRUE(QFileInfo::exists(comForma));
  // The preserved area is refused here as well, not only in the cleanup, while the clean one at
  // index 0 is removed on request.
  EXPECT_FALSE(rodar(IsolamentoGit::remover(lista[4])));
  EXPECT_TRUE(rodar(IsolamentoGit::remover(lista[0])));
  EXPECT_FALSE(QFileInfo::exists(areas[5]->caminho));
}

TEST_F(Isolamento, RaizQueEArquivo) {
  const QString arquivo = raiz.path() + QStringLiteral("/arquivo");
  escrever(arquivo, "x");
  opcoes.raizWorktrees = arquivo;
  // Preparing an area needs to create a folder under the root, so a file there raises an error.
  // Listing only reads, so the same root, or one that does not exist, gives an empty list.
  EXPECT_THROW(preparar(), Falha);
  EXPECT_TRUE(rodar(IsolamentoGit::listar(arquivo)).isEmpty());
  EXPECT_TRUE(rodar(IsolamentoGit::listar(raiz.path() + QStringLiteral("/não existe"))).isEmpty());
}

TEST_F(Isolamento, NotasDoProjetoSaoMescladas) {
  struct Caso {
    const char *nome;
    QString gravada, real, daArea, esperado;
  };
  // In the first case the area only added to the base, and its "c" goes after the person's "b". In
  // the second the area no longer starts with the base, so only its lines missing from the real
  // file, "y" and "z", are appended and "x" is not repeated. In the third the area equals the base
  // and the person's text stays.
  const QList<Caso> casos = {
      {"os dois acrescentaram", QStringLiteral("a"), QStringLiteral("a\nb"), QStringLiteral("a\nc"), QStringLiteral("a\nb\nc")},
      {"a tarefa reescreveu", QStringLiteral("a"), QStringLiteral("x"), QStringLiteral("y\nx\nz"), QStringLiteral("x\ny\nz\n")},
      {"só a pessoa mudou", QStringLiteral("a"), QStringLiteral("pessoa"), QStringLiteral("a"), QStringLiteral("pessoa")},
  };
  for (const Caso &c : casos) {
    AreaIsoladaCopia a;
    a.notasIniciais = c.gravada;
    escrever(raiz.path() + QStringLiteral("/area.md"), c.daArea.toUtf8());
    escrever(raiz.path() + QStringLiteral("/real.md"), c.real.toUtf8());
    // The area's file comes first and the real one second; the merged text is written to the
    // second.
    a._mesclarNotasVexora(raiz.path() + QStringLiteral("/area.md"), raiz.path() + QStringLiteral("/real.md"));
    EXPECT_EQ(QString::fromUtf8(lerBytes(raiz.path() + QStringLiteral("/real.md"))), c.esperado) << c.nome;
  }
}

TEST_F(Isolamento, CopiaAcimaDeTrintaMilArquivosNaoDeixaPasta) {
  const QString grande = raiz.path() + QStringLiteral("/grande");
  QDir().mkpath(grande);
  // The loop includes 30000, so it creates 30001 files, one above the limit. Each QFile closes as
  // it leaves the scope, so the open handles do not pile up.
  for (int i = 0; i <= 30000; ++i) {
    QFile f(grande + QStringLiteral("/%1").arg(i));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  Projeto p = projeto;
  p.caminho = grande;
  try {
    rodar(IsolamentoGit::preparar(p, QStringLiteral("g"), opcoes));
    ADD_FAILURE() << "copied 30,001 files";
  } catch (const Falha &f) {
    EXPECT_TRUE(f.texto().startsWith(QStringLiteral("Projeto sem Git ultrapassa o teto seguro"))) << f.texto().toStdString();
  }
  // What was copied before the limit was hit must be gone. The list is also empty if the parent
  // folder was never created.
  EXPECT_TRUE(QDir(suporte(QStringLiteral("areas_de_tarefa"))).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());
}

} // namespace
