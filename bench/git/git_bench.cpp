// On a generated repository (50,000 files by default, VEXORA_BENCH_ARQUIVOS
// changes it) with 1% of the files changed and 500 new ones: the command
// snapshot beside its Git commands run one after another from a shell (the
// floor Git sets), the worktree preparation beside `git worktree add
// --detach`, a 30,000-file copy area beside `cp -a`, and the flow's state
// beside its four commands run one after another in a shell.
#include "tests/support/rodar.h"
#include "../razoes.h"

#include "core/git/fluxo_git.h"
#include "core/git/isolamento_git.h"
#include "core/git/snapshots_projeto.h"
#include "data/base/pastas.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// Owned by main, which creates it before the preparation and deletes it at the end. The paths
// below all lie inside it, so one delete clears the repositories, copies and worktrees.
QTemporaryDir *pasta = nullptr;
QString repo, copiavel, areas;

void gravar(const QString &c, const QByteArray &b) {
  QFile f(c);
  f.open(QIODevice::WriteOnly);
  f.write(b);
}

// Runs a script in a POSIX shell without a time limit and returns its exit code. An empty dir
// keeps the bench's own working directory.
int sh(const QString &script, const QString &dir = QString()) {
  QProcess p;
  if (!dir.isEmpty()) p.setWorkingDirectory(dir);
  p.start(QStringLiteral("sh"), {QStringLiteral("-c"), script});
  p.waitForFinished(-1);
  return p.exitCode();
}

// Quotes a path for the shell. Inside single quotes only the quote itself is special, so each one
// closes the string, adds an escaped quote and opens it again: a'b becomes 'a'\''b'.
QString aspas(const QString &s) {
  QString t = s;
  t.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
  return QLatin1Char('\'') + t + QLatin1Char('\'');
}

void arvore(const QString &raiz, int arquivos) {
  for (int i = 0; i < arquivos; ++i) {
    const QString dir = raiz + QStringLiteral("/d%1").arg(i / 100);
    // Folders hold 100 files, so each is created at its first one: d2 is made at i = 200 and also
    // receives file 250.
    if (i % 100 == 0) QDir().mkpath(dir);
    gravar(dir + QStringLiteral("/f%1.txt").arg(i), "conteudo " + QByteArray::number(i) + "\n");
  }
}

void prepararRepositorio(int arquivos) {
  repo = pasta->filePath(QStringLiteral("repo"));
  arvore(repo, arquivos);
  // The identity is given on the command line, so the commit works on a machine without Git user
  // settings.
  sh(QStringLiteral("git init -q && git add -A && git -c user.name=b -c user.email=b@b commit -qm base"), repo);
  // Changes the first file of every folder, using the same numbering as arvore: file 200 is
  // d2/f200.txt. With 50,000 files that is 500, or 1%. These edits and the new files below stay
  // uncommitted, which gives the snapshot something to record.
  for (int i = 0; i < arquivos; i += 100) gravar(repo + QStringLiteral("/d%1/f%2.txt").arg(i / 100).arg(i), "mudado\n");
  QDir().mkpath(repo + QStringLiteral("/novos"));
  for (int i = 0; i < 500; ++i) gravar(repo + QStringLiteral("/novos/n%1.txt").arg(i), "novo\n");
  copiavel = pasta->filePath(QStringLiteral("copiavel"));
  arvore(copiavel, 30000);
  areas = pasta->filePath(QStringLiteral("areas"));
}

void BM_SnapshotProprio(benchmark::State &s) {
  SnapshotsProjeto snapshots;
  for (auto _ : s) benchmark::DoNotOptimize(rodar(snapshots.antesDeComandoLocal(repo)));
}
void BM_SnapshotShell(benchmark::State &s) {
  // A separate index file, so the repository's own index is not touched. The script deletes it at
  // the end, and every iteration starts without one.
  const QString idx = pasta->filePath(QStringLiteral("idx"));
  // read-tree fills the new index from HEAD without file timestamps, so git add has to read the
  // files again to compare them. commit-tree needs the exported identity. The shell's process
  // number and the time in nanoseconds give each iteration its own ref.
  const QString script = QStringLiteral("export GIT_INDEX_FILE=") + aspas(idx) +
                         QStringLiteral(" GIT_AUTHOR_NAME=b GIT_COMMITTER_NAME=b GIT_AUTHOR_EMAIL=b@b GIT_COMMITTER_EMAIL=b@b;"
                                        " git rev-parse --show-toplevel >/dev/null && h=$(git rev-parse HEAD) &&"
                                        " git read-tree HEAD && git add -A -- . && t=$(git write-tree) &&"
                                        " c=$(git commit-tree $t -p $h -m x) && git update-ref refs/bench/$$-$(date +%s%N) $c;"
                                        " rm -f ") + aspas(idx);
  for (auto _ : s) benchmark::DoNotOptimize(sh(script, repo));
}

// Worktrees need a clean repository: a clean clone of the generated one.
QString limpo;
void BM_WorktreePropria(benchmark::State &s) {
  Projeto p;
  p.nome = QStringLiteral("bench");
  p.caminho = limpo;
  OpcoesDaArea o;
  // The plain git worktree add on the other side neither fetches nor tidies up, so both options
  // are switched off to compare like with like.
  o.buscarUpstream = false;
  o.limpezaAutomatica = false;
  o.raizWorktrees = areas;
  for (auto _ : s) {
    const auto a = rodar(IsolamentoGit::preparar(p, QStringLiteral("bench"), o));
    s.PauseTiming();
    // Removal runs with the timer paused, so only the preparation counts. It goes through Git,
    // which also drops its record of the worktree, and --force accepts one with changed files.
    sh(QStringLiteral("git worktree remove --force ") + aspas(a->caminho), limpo);
    s.ResumeTiming();
  }
}
void BM_WorktreeGit(benchmark::State &s) {
  // One fixed path serves all iterations, so each worktree must be gone before the next add, which
  // refuses a folder that already has content.
  const QString alvo = pasta->filePath(QStringLiteral("wt-git"));
  for (auto _ : s) {
    sh(QStringLiteral("git worktree add -q --detach ") + aspas(alvo) + QStringLiteral(" HEAD"), limpo);
    s.PauseTiming();
    sh(QStringLiteral("git worktree remove --force ") + aspas(alvo), limpo);
    s.ResumeTiming();
  }
}

void BM_CopiaPropria(benchmark::State &s) {
  Projeto p;
  p.nome = QStringLiteral("bench");
  p.caminho = copiavel;
  for (auto _ : s) {
    const auto a = rodar(AreaIsoladaCopia::preparar(p, QStringLiteral("bench"), areas));
    s.PauseTiming();
    QDir(a->caminho).removeRecursively();
    s.ResumeTiming();
  }
}
void BM_CopiaCp(benchmark::State &s) {
  const QString alvo = pasta->filePath(QStringLiteral("cp"));
  for (auto _ : s) {
    sh(QStringLiteral("cp -a ") + aspas(copiavel) + QLatin1Char(' ') + aspas(alvo));
    s.PauseTiming();
    // Needed for more than disk space: if the target still existed, the next cp -a would copy into
    // a subfolder of it instead of creating it.
    QDir(alvo).removeRecursively();
    s.ResumeTiming();
  }
}

void BM_EstadoProprio(benchmark::State &s) {
  for (auto _ : s) {
    // Built anew in each iteration, so nothing held in the object carries over from one reading to
    // the next.
    FluxoGit f(repo);
    benchmark::DoNotOptimize(rodar(f.estado()));
  }
}
void BM_EstadoShell(benchmark::State &s) {
  // The commands are joined by semicolons and end in true, so a missing gh or a logged-out account
  // does not stop the script or change its exit code.
  for (auto _ : s)
    benchmark::DoNotOptimize(sh(QStringLiteral("git rev-parse --show-toplevel >/dev/null; git branch --show-current >/dev/null;"
                                               " git status --porcelain=v1 >/dev/null; git remote >/dev/null;"
                                               " gh auth status >/dev/null 2>&1; true"),
                                repo));
}

} // namespace

BENCHMARK(BM_SnapshotProprio)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SnapshotShell)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WorktreePropria)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WorktreeGit)->Unit(benchmark::kMillisecond)->UseRealTime();
// A fixed count, since every iteration writes 30,000 files. It becomes part of the name, which is
// why the lookup in main contains "iterations:3".
BENCHMARK(BM_CopiaPropria)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_CopiaCp)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_EstadoProprio)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EstadoShell)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  pasta = new QTemporaryDir;
  // Points the application's folders into the temporary directory before any of the measured
  // project code runs.
  Pastas p;
  p.suporte = pasta->filePath(QStringLiteral("suporte"));
  p.temporaria = pasta->filePath(QStringLiteral("tmp"));
  p.home = pasta->filePath(QStringLiteral("home"));
  Pastas::definir(p);
  // The number sets the folders and edits too: 10000 gives 100 folders and 100 changed files,
  // while the 500 new files and the 30,000-file copy source stay the same.
  const int arquivos = qEnvironmentVariableIsSet("VEXORA_BENCH_ARQUIVOS") ? qEnvironmentVariableIntValue("VEXORA_BENCH_ARQUIVOS") : 50000;
  std::printf("[bench] gerando um repositório de %d arquivos e uma pasta de 30.000...\n", arquivos);
  std::fflush(stdout);
  prepararRepositorio(arquivos);
  limpo = pasta->filePath(QStringLiteral("limpo"));
  // A clone receives only what was committed, so the edited and new files of repo are absent and
  // the worktree benchmarks start from a clean state.
  sh(QStringLiteral("git clone -q ") + aspas(repo) + QLatin1Char(' ') + aspas(limpo));
  // Git writes the new files' objects once: a first snapshot outside the
  // timing, so that neither side pays for it.
  rodar(SnapshotsProjeto().antesDeComandoLocal(repo));
  benchmark::Initialize(&argc, argv);
  razoes::Coletor coletor;
  benchmark::RunSpecifiedBenchmarks(&coletor);
  coletor.linha("snapshot antes de comando", "BM_SnapshotProprio/real_time", "BM_SnapshotShell/real_time", 0);
  coletor.linha("worktree da área isolada", "BM_WorktreePropria/real_time", "BM_WorktreeGit/real_time", 0);
  coletor.linha("cópia de 30.000 arquivos", "BM_CopiaPropria/iterations:3/real_time", "BM_CopiaCp/iterations:3/real_time", 0);
  coletor.linha("estado do Git", "BM_EstadoProprio/real_time", "BM_EstadoShell/real_time", 0);
  benchmark::Shutdown();
  delete pasta;
  return 0;
}
