// The text search of the tools over a 200,000-file tree beside ripgrep over
// the same tree with the same ignore rules, the tools' own walk (the road
// where ripgrep cannot run) beside ripgrep on its 20,000-file share, and the
// line diff of two 100,000-line files with 1% changes and moved blocks beside
// `git diff --no-index`.
#include "../razoes.h"
#include "tests/support/rodar.h"

#include "core/ferramentas/busca_em_projeto.h"
#include "core/ferramentas/despachante.h"
#include "core/projetos/diff_profissional.h"
#include "core/projetos/ganchos_de_permissoes.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// Created in main after the application object and deleted there before returning, which removes
// the generated files. The strings below are filled by the two preparation functions and only read
// while timing.
QTemporaryDir *pasta = nullptr;
QString arvore, pedaco, antigo, novo;

// Creates or overwrites one file, which is flushed and closed when f goes out of scope. The folder
// must already exist, as QFile does not create it.
void gravar(const QString &c, const QByteArray &b) {
  QFile f(c);
  f.open(QIODevice::WriteOnly);
  f.write(b);
}

// 2,000 folders of 100 files; one file in 97 holds the needle. The first
// tenth of the folders is the walk's share.
void prepararArvore() {
  arvore = pasta->filePath(QStringLiteral("arvore"));
  // The walk's share sits inside the whole tree: d0 to d199 go under p, 20,000 files, and the rest
  // directly under arvore. A search from arvore therefore covers both.
  pedaco = pasta->filePath(QStringLiteral("arvore/p"));
  int n = 0;
  for (int d = 0; d < 2000; ++d) {
    const QString dir = (d < 200 ? pedaco : arvore) + QStringLiteral("/d%1").arg(d);
    QDir().mkpath(dir);
    for (int i = 0; i < 100; ++i, ++n) {
      QByteArray b = "linha comum " + QByteArray::number(n) + "\noutra linha\n";
      // The digit comes from the file number, so n = 97 holds agulha_7 and n = 873 holds agulha_3.
      // Over 200,000 files that makes 206 lines with agulha_3 and 412 ending in agulha_1 or
      // agulha_2.
      if (n % 97 == 0) b += "aqui mora a agulha_" + QByteArray::number(n % 10) + "\n";
      gravar(dir + QStringLiteral("/f%1.txt").arg(i), b);
    }
  }
  QDir().mkpath(arvore + QStringLiteral("/node_modules"));
  // One more line that the regex matches, placed under node_modules. A search that enters this
  // folder finds 413 lines and not 412.
  gravar(arvore + QStringLiteral("/node_modules/x.txt"), "agulha_1\n");
}

void prepararTextos() {
  // The fixed seed makes the two texts the same in every run, so results can be compared between
  // runs.
  QRandomGenerator g(7);
  QStringList a;
  for (int i = 0; i < 100000; ++i) a << QStringLiteral("linha %1 valor %2").arg(i).arg(g.bounded(1000));
  QStringList b = a;
  // Positions may repeat, in which case the later text wins, so at most 1,000 of the 100,000 lines
  // change.
  for (int i = 0; i < 1000; ++i) b[int(g.bounded(100000))] = QStringLiteral("mudada %1").arg(i);
  // Ten blocks of 50 lines moved elsewhere.
  for (int k = 0; k < 10; ++k) {
    const int de = int(g.bounded(99000));
    const QStringList bloco = b.mid(de, 50);
    b.remove(de, 50);
    // Drawn after the removal, from the 99,950 lines left, so the insertion point is always valid.
    // Inserting at para + i keeps the block's lines in order.
    const int para = int(g.bounded(b.size()));
    for (int i = 0; i < bloco.size(); ++i) b.insert(para + i, bloco[i]);
  }
  antigo = a.join(QLatin1Char('\n')) + QLatin1Char('\n');
  novo = b.join(QLatin1Char('\n')) + QLatin1Char('\n');
  gravar(pasta->filePath(QStringLiteral("antigo.txt")), antigo.toUtf8());
  gravar(pasta->filePath(QStringLiteral("novo.txt")), novo.toUtf8());
}

// Runs one search through the tool dispatcher. The static objects are built on the first call,
// which main makes before timing starts. args is taken by value, so adding the limit leaves the
// shared constants unchanged.
Acao buscar(const QString &raiz, const QString &programa, Json args) {
  static Projetos projetos(nullptr);
  static Checkpoints checkpoints(QString{});
  static Ferramentas f(&projetos, &checkpoints);
  f.ganchos.programaRg = programa;
  Projeto p;
  p.nome = QStringLiteral("bench");
  p.caminho = raiz;
  ContextoDaChamada c;
  c.projeto = p;
  // Above the 206 and 412 matches the tree was built to give, so the limit does not cut these
  // searches short.
  args["limite"] = 500;
  return rodar(f.executar(QStringLiteral("buscar_arquivos"), args, c));
}

// Runs ripgrep itself with arguments from the same builder the project provides, and returns the
// number of output lines. args must contain "texto", because reading a missing key of a const Json
// is undefined; "regex" may be absent and then counts as false.
int rg(const QString &raiz, const Json &args) {
  QProcess p;
  p.setWorkingDirectory(raiz);
  p.start(QStringLiteral("rg"), argumentosDoRg(QString::fromStdString(args["texto"].get<std::string>()), true, QString(),
                                                args.value("regex", false)));
  p.waitForFinished(-1);
  return int(p.readAllStandardOutput().count('\n'));
}

const Json literal{{"texto", "agulha_3"}};
const Json regex{{"texto", "agulha_[12]$"}, {"regex", true}};

void BM_BuscaLiteralPelaFerramenta(benchmark::State &s) {
  for (auto _ : s) benchmark::DoNotOptimize(buscar(arvore, QStringLiteral("rg"), literal));
}
void BM_BuscaLiteralRipgrep(benchmark::State &s) {
  for (auto _ : s) benchmark::DoNotOptimize(rg(arvore, literal));
}
void BM_BuscaRegexPelaFerramenta(benchmark::State &s) {
  for (auto _ : s) benchmark::DoNotOptimize(buscar(arvore, QStringLiteral("rg"), regex));
}
void BM_BuscaRegexRipgrep(benchmark::State &s) {
  for (auto _ : s) benchmark::DoNotOptimize(rg(arvore, regex));
}
// No program of this name is expected to exist, which sends the tool down its own walk.
void BM_CaminhadaPropria(benchmark::State &s) {
  for (auto _ : s) benchmark::DoNotOptimize(buscar(pedaco, QStringLiteral("sem-ripgrep-aqui"), literal));
}
void BM_CaminhadaRipgrep(benchmark::State &s) {
  for (auto _ : s) benchmark::DoNotOptimize(rg(pedaco, literal));
}
// Both texts are already in memory here, while the git side also pays for starting a process and
// reading two files.
void BM_DiffProprio(benchmark::State &s) {
  for (auto _ : s) benchmark::DoNotOptimize(DiffProfissional::criar(antigo, novo));
}
void BM_DiffGit(benchmark::State &s) {
  for (auto _ : s) {
    QProcess p;
    p.start(QStringLiteral("git"), {QStringLiteral("diff"), QStringLiteral("--no-index"), QStringLiteral("--color-moved"),
                                    pasta->filePath(QStringLiteral("antigo.txt")), pasta->filePath(QStringLiteral("novo.txt"))});
    p.waitForFinished(-1);
    benchmark::DoNotOptimize(p.readAllStandardOutput());
  }
}

} // namespace

// Real time matters because much of the work happens in child processes, which this process's CPU
// time would miss. It also adds "/real_time" to the benchmark's name, and main looks results up by
// that full name.
BENCHMARK(BM_BuscaLiteralPelaFerramenta)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BuscaLiteralRipgrep)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BuscaRegexPelaFerramenta)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BuscaRegexRipgrep)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CaminhadaPropria)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CaminhadaRipgrep)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DiffProprio)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DiffGit)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  GanchosDePermissoes &g = ganchosDePermissoes();
  // The permission hooks are replaced by ones that agree to everything at once, so no search waits
  // for an answer. This has to come before the first call to buscar.
  g.exigir = [](QString, QString) -> QCoro::Task<void> { co_return; };
  g.autorizar = [](QString, QString) -> QCoro::Task<bool> { co_return true; };
  g.de = [](QString) { return QStringLiteral("permitir"); };
  g.dentroDaCerca = [](QString) { return true; };
  pasta = new QTemporaryDir;
  std::printf("[bench] gerando 200.000 arquivos e dois textos de 100.000 linhas...\n");
  // Output to a pipe or file is buffered; flushing shows the message before the long preparation
  // instead of after it.
  std::fflush(stdout);
  prepararArvore();
  prepararTextos();
  // Both roads find the same lines before anything is timed.
  const QStringList a = buscar(pedaco, QStringLiteral("sem-ripgrep-aqui"), literal).texto.split(QLatin1Char('\n'));
  std::printf("[bench] linhas achadas: caminhada %d, ripgrep %d\n", int(a.size()), rg(pedaco, literal));
  benchmark::Initialize(&argc, argv);
  razoes::Coletor coletor;
  benchmark::RunSpecifiedBenchmarks(&coletor);
  // Results are looked up by name once all benchmarks have run. Renaming a function or changing
  // its registration means changing the strings here too.
  coletor.linha("busca literal, 200.000 arquivos", "BM_BuscaLiteralPelaFerramenta/real_time", "BM_BuscaLiteralRipgrep/real_time", 0);
  coletor.linha("busca regex, 200.000 arquivos", "BM_BuscaRegexPelaFerramenta/real_time", "BM_BuscaRegexRipgrep/real_time", 0);
  coletor.linha("caminhada própria, 20.000 arquivos", "BM_CaminhadaPropria/real_time", "BM_CaminhadaRipgrep/real_time", 0);
  coletor.linha("diff de 100.000 linhas", "BM_DiffProprio/real_time", "BM_DiffGit/real_time", 0);
  benchmark::Shutdown();
  delete pasta;
  return 0;
}
