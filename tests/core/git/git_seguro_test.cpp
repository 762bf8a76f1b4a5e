// A project's own Git configuration runs nothing when the program reads the
// repository on its own: the Git flow's reads (the agent's read tools and
// the Git panel), the metrics (also what folder sharing answers), the
// project map's activity and the snapshot before a command. A write the
// person asks for still runs the repository's hooks.

#include "core/codigo/inteligencia_projeto.h"
#include "core/codigo/metricas_projeto.h"
#include "core/git/fluxo_git.h"
#include "core/git/isolamento_git.h"
#include "core/git/snapshots_projeto.h"
#include "core/projetos/ganchos_de_permissoes.h"
#include "core/projetos/git_seguro.h"
#include "support/pastas_de_teste.h"
#include "support/repositorio_hostil.h"
#include "support/rodar.h"

#include <QSignalSpy>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace {

// Gives each test a fresh repository whose own commands leave marks when they run. The tests act
// on it and then ask which marks appeared; an empty list means none of those commands ran.
class GitSeguro : public ComPastas {
protected:
  void SetUp() override {
    ComPastas::SetUp();
    // GTEST_SKIP returns from SetUp at once, so the repository is not created, and the test body
    // does not run either.
    if (QStandardPaths::findExecutable(QStringLiteral("git")).isEmpty()) GTEST_SKIP() << "sem git";
    QDir().mkpath(raiz.path() + QStringLiteral("/hostil"));
    r = hostil::criar(raiz.path() + QStringLiteral("/hostil"));
  }
  hostil::Repositorio r;
};

TEST_F(GitSeguro, LeiturasDoProgramaNaoRodamOsComandosDoRepositorio) {
  struct Caso {
    const char *nome;
    // The return type has to be void because the ASSERT macros used in some cases return from the
    // lambda without a value. A failed one ends only that lambda, and the loop still checks the
    // marks.
    std::function<void()> ler;
  };
  const QString pasta = r.pasta;
  const QList<Caso> casos = {
      {"estado", [&] {
         // The temporary flow lives until the end of the full expression, so it is still there
         // while rodar waits for its task.
         const EstadoGit e = rodar(FluxoGit(pasta).estado());
         EXPECT_TRUE(e.repositorio);
         EXPECT_EQ(e.alteracoes.size(), 3);
       }},
      {"diff", [&] { EXPECT_TRUE(rodar(FluxoGit(pasta).diff()).saida.contains(QStringLiteral("+convertido 3"))); }},
      {"diff preparado", [&] { EXPECT_TRUE(rodar(FluxoGit(pasta).diff(true)).ok); }},
      {"mostrar", [&] { EXPECT_TRUE(rodar(FluxoGit(pasta).mostrar(QStringLiteral("HEAD"))).saida.contains(QStringLiteral("+convertido 2"))); }},
      {"histórico", [&] { EXPECT_TRUE(rodar(FluxoGit(pasta).historico(QString(), 5)).saida.contains(QStringLiteral("três"))); }},
      {"guardados", [&] { EXPECT_TRUE(rodar(FluxoGit(pasta).guardados()).ok); }},
      {"conflitos", [&] { EXPECT_TRUE(rodar(FluxoGit(pasta).conflitos()).isEmpty()); }},
      {"métricas", [&] { EXPECT_EQ(rodar(coletarMetricasProjetoLocal(pasta)).mudancas, 3); }},
      {"atividade do mapa", [&] {
         InteligenciaProjeto i(suporte());
         // The spy is attached before the mapping starts, since the signal may come at any moment
         // after that.
         QSignalSpy contou(&i, &InteligenciaProjeto::atividadeAtualizada);
         ASSERT_TRUE(rodar(i.mapear(pasta)));
         // The count is read first: if the signal has already arrived, waiting for another could
         // time out.
         ASSERT_TRUE(contou.count() > 0 || contou.wait(20000));
       }},
      {"snapshot", [&] {
         SnapshotsProjeto s;
         ASSERT_TRUE(rodar(s.antesDeComandoLocal(pasta)));
       }},
  };
  for (const Caso &c : casos) {
    c.ler();
    // The marks are joined into one string so that a failure prints which commands ran.
    EXPECT_EQ(r.marcasDeixadas().join(QLatin1Char(' ')).toStdString(), "") << c.nome;
    // Without this, a mark left by one read would be blamed on the cases after it.
    r.apagarMarcas();
  }
}

// Without the filters, the snapshot keeps the working tree's own bytes:
// read back as they are stored, they give the files exactly.
TEST_F(GitSeguro, SnapshotGuardaOsBytesDaPasta) {
  SnapshotsProjeto s;
  ASSERT_TRUE(rodar(s.antesDeComandoLocal(r.pasta)));
  // Plain Git finds the reference under which the snapshot is stored. The trailing newline is
  // trimmed because the name is used below to build "reference:file".
  const QByteArray ref = hostil::gitCru(r.pasta, {QStringLiteral("for-each-ref"), QStringLiteral("--format=%(refname)"),
                                                  QStringLiteral("refs/vexora")})
                             .trimmed();
  ASSERT_FALSE(ref.isEmpty());
  for (const char *f : {"a.f", "b.p", "c.t"}) {
    QFile arquivo(r.pasta + QLatin1Char('/') + QLatin1String(f));
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
    // cat-file with the type blob prints the stored bytes with no conversion, so a filter that had
    // changed them on the way in would show up as a difference.
    const QByteArray guardado = hostil::gitCru(
        r.pasta, {QStringLiteral("cat-file"), QStringLiteral("blob"), QString::fromUtf8(ref) + QLatin1Char(':') + QLatin1String(f)});
    EXPECT_EQ(guardado, arquivo.readAll()) << f;
  }
}

// The isolated area of a clean repository is a worktree the program makes,
// reads and applies back on its own: its checkout runs neither the
// repository's hooks nor its filters, and the turn's change comes back.
TEST_F(GitSeguro, AreaIsoladaNaoRodaOsComandosDoRepositorio) {
  // Clean, through plain Git with the filters emptied for this one run.
  hostil::gitCru(r.pasta, {QStringLiteral("-c"), QStringLiteral("filter.limpo.smudge="), QStringLiteral("-c"),
                           QStringLiteral("filter.limpo.clean="), QStringLiteral("-c"),
                           QStringLiteral("filter.processo.process="), QStringLiteral("-c"), QStringLiteral("core.fsmonitor=false"),
                           QStringLiteral("checkout"), QStringLiteral("--"), QStringLiteral(".")});
  // The checkout above is only preparation and may leave marks of its own; from here on, a mark
  // can come only from the isolated area's work.
  r.apagarMarcas();
  const GanchosDePermissoes antes = ganchosDePermissoes();
  // These hooks are global to the process. The replacement accepts whatever path it is asked
  // about, and the saved copy is put back at the end for the tests that follow.
  ganchosDePermissoes().dentroDaCerca = [](QString) { return true; };
  Projeto projeto;
  projeto.nome = QStringLiteral("hostil");
  projeto.caminho = r.pasta;
  OpcoesDaArea opcoes;
  opcoes.buscarUpstream = false;
  const std::shared_ptr<AreaIsoladaDeTarefa> area = rodar(IsolamentoGit::preparar(projeto, QStringLiteral("msg.1"), opcoes));
  ASSERT_TRUE(area);
  // Confirms that the repository really was clean: with pending changes the area would be a copy,
  // and no worktree checkout would be tested.
  EXPECT_EQ(area->tipo(), QStringLiteral("worktree"));
  hostil::gravar(area->caminho + QStringLiteral("/novo.txt"), "da tarefa\n");
  EXPECT_TRUE(rodar(area->inspecionar(true)).podeAplicar);
  EXPECT_EQ(rodar(area->aplicar()), QStringList{r.pasta + QStringLiteral("/novo.txt")});
  // Checked last, so it covers the checkout, the inspection and the application together.
  EXPECT_EQ(r.marcasDeixadas().join(QLatin1Char(' ')).toStdString(), "");
  ganchosDePermissoes() = antes;
}

TEST_F(GitSeguro, CommitDaPessoaRodaOsGanchosDoRepositorio) {
  // Without the failing process filter, which would end the add first.
  hostil::gitCru(r.pasta, {QStringLiteral("config"), QStringLiteral("--unset"), QStringLiteral("filter.processo.process")});
  FluxoGit f(r.pasta);
  // The result is not looked at, because the proof is the mark of the pre-commit hook, whether or
  // not the commit goes through.
  rodar(f.commit(QStringLiteral("pedido pela pessoa")));
  EXPECT_TRUE(r.marcasDeixadas().contains(QStringLiteral("gancho-pre-commit"))) << r.marcasDeixadas().join(' ').toStdString();
}

TEST(ComandosNeutros, SoOsDoRepositorioENenhumNomeQueOMinusCCorte) {
  // Each input line is a scope, a tab and a key. Keys from the global and system scopes are the
  // person's or the machine's and stay in force; those from the local and worktree scopes are
  // overridden.
  const std::optional<QStringList> c = git_seguro::comandosNeutros(
      QStringLiteral("global\tfilter.lfs.process\nsystem\tfilter.lfs.clean\nlocal\tfilter.a b.clean\n"
                     "local\tfilter.a b.smudge\nworktree\tfilter.w.process\nlocal\tremote.origem.uploadpack\n"));
  ASSERT_TRUE(c);
  const QString t = c->join(QLatin1Char(' '));
  EXPECT_FALSE(t.contains(QStringLiteral("lfs")));
  // The filter "a b" appears with two keys, clean and smudge, yet its override is written once.
  EXPECT_EQ(c->count(QStringLiteral("filter.a b.clean=")), 1);
  // Git treats a required filter that cannot run as an error, so emptying the commands without
  // this would make the read itself fail.
  EXPECT_TRUE(c->contains(QStringLiteral("filter.a b.required=false")));
  EXPECT_TRUE(c->contains(QStringLiteral("filter.w.process=")));
  // A remote needs some program on the other side, so this key gets Git's standard one instead of
  // an empty value.
  EXPECT_TRUE(c->contains(QStringLiteral("remote.origem.uploadpack=git-upload-pack")));
  // Git's -c splits at the first equals sign, so "filter.a=b.clean" could not be named there. The
  // answer is no list at all, rather than one that leaves this filter active.
  EXPECT_FALSE(git_seguro::comandosNeutros(QStringLiteral("local\tfilter.a=b.clean\n")));
}

TEST(ComandosNeutros, ComTextconvDesligadoOndeHaDiffEAntesDoSubcomando) {
  const QStringList a = git_seguro::argumentosNeutros(
      {QStringLiteral("-C"), QStringLiteral("/p"), QStringLiteral("-c"), QStringLiteral("core.quotePath=false"),
       QStringLiteral("show"), QStringLiteral("HEAD")},
      {QStringLiteral("-c"), QStringLiteral("filter.x.clean=")});
  // The options before the subcommand, -C and -c with their values, keep their place, and "/p" is
  // not mistaken for the subcommand.
  EXPECT_EQ(a.mid(0, 4), (QStringList{QStringLiteral("-C"), QStringLiteral("/p"), QStringLiteral("-c"),
                                      QStringLiteral("core.quotePath=false")}));
  const qsizetype sub = a.indexOf(QStringLiteral("show"));
  // The two switches belong to show, not to git, so they go right after it and before its own
  // arguments.
  EXPECT_EQ(a.mid(sub), (QStringList{QStringLiteral("show"), QStringLiteral("--no-textconv"),
                                     QStringLiteral("--no-ext-diff"), QStringLiteral("HEAD")}));
  // Configuration overrides work only as options of git itself, so they must stand before the
  // subcommand.
  EXPECT_TRUE(a.mid(0, sub).contains(QStringLiteral("filter.x.clean=")));
  EXPECT_TRUE(a.mid(0, sub).contains(QStringLiteral("core.fsmonitor=false")));
  const QStringList status = git_seguro::argumentosNeutros({QStringLiteral("status")}, {});
  // The status command stays the last argument: it prints no diff here, so it receives neither
  // switch.
  EXPECT_EQ(status.last(), QStringLiteral("status"));
}

} // namespace
