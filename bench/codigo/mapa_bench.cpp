// The project map on a generated Git tree (40,000 project files and a
// node_modules of 200,000 by default; VEXORA_BENCH_ARQUIVOS and
// VEXORA_BENCH_MODULOS change them): a cold walk beside `git ls-files` plus
// `rg --files` (the listing floor), a warm walk after 10 files changed beside
// the same listing, a cached map beside a bare stat of the root, and the
// request-fitted map text and a "@a" suggestion over a 5,000-file map, each
// beside a plain scan of the same paths.
#include "tests/support/rodar.h"
#include "../razoes.h"

#include "core/codigo/atalhos_do_compositor.h"
#include "core/codigo/inteligencia_projeto.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// A pointer, so that main can create the folder after the application object and delete it, with
// the whole tree, before returning.
QTemporaryDir *pasta = nullptr;
QString raiz;
// Set before the tree is generated. The warm benchmark also takes a remainder by projeto, so it
// must not be zero there.
int projeto = 40000, modulos = 200000;

void gravar(const QString &c, const QByteArray &b) {
  QFile f(c);
  f.open(QIODevice::WriteOnly);
  f.write(b);
}

// Waits with no time limit, as generating and committing a large tree can take long. Output goes
// to the null device, so no listing is collected in this process.
int sh(const QString &script, const QString &dir = QString()) {
  QProcess p;
  if (!dir.isEmpty()) p.setWorkingDirectory(dir);
  p.setStandardOutputFile(QProcess::nullDevice());
  p.start(QStringLiteral("sh"), {QStringLiteral("-c"), script});
  p.waitForFinished(-1);
  return p.exitCode();
}

// The text depends only on i, so a file can be rebuilt later and differ just by what is appended.
// For i = 100 it imports util3 and declares funcao100 and Classe100.
QByteArray fonte(int i) {
  return "import { util" + QByteArray::number(i % 97) + " } from './util';\nexport function funcao" +
         QByteArray::number(i) + "() {\n  return util" + QByteArray::number(i % 97) + "();\n}\nexport class Classe" +
         QByteArray::number(i) + " {}\n";
}

void prepararArvore() {
  raiz = pasta->filePath(QStringLiteral("projeto"));
  QDir().mkpath(raiz);
  // Must exist before "git add -A", or node_modules would be committed and listed. ripgrep honours
  // it too.
  gravar(QDir(raiz).filePath(QStringLiteral(".gitignore")), "node_modules/\n");
  gravar(QDir(raiz).filePath(QStringLiteral("package.json")), R"({"scripts":{"test":"jest"}})");
  for (int i = 0; i < projeto; ++i) {
    const QString dir = raiz + QStringLiteral("/src/m%1").arg(i / 200);
    // The folder is made at the first file of each block of 200: file 450 goes into m2, created
    // when i was 400.
    if (i % 200 == 0) QDir().mkpath(dir);
    gravar(dir + QStringLiteral("/arquivo%1.ts").arg(i), fonte(i));
  }
  for (int i = 0; i < modulos; ++i) {
    const QString dir = raiz + QStringLiteral("/node_modules/p%1/lib").arg(i / 500);
    if (i % 500 == 0) QDir().mkpath(dir);
    gravar(dir + QStringLiteral("/i%1.js").arg(i), "module.exports = 1;\n");
  }
  // The identity is given on the command line, so the commit works on a machine where Git has none
  // configured.
  sh(QStringLiteral("git init -q && git add -A && git -c user.name=b -c user.email=b@b commit -qm base"), raiz);
}

// Returns a new path on each call, so no benchmark starts from an index stored by another.
QString suporteNovo() {
  static int n = 0;
  return pasta->filePath(QStringLiteral("suporte%1").arg(++n));
}

// Cold means without a stored index: each round has its own support folder, whose creation is not
// timed. The system's file cache is not emptied between rounds.
void BM_MapearFrio(benchmark::State &s) {
  for (auto _ : s) {
    s.PauseTiming();
    InteligenciaProjeto servico(suporteNovo());
    s.ResumeTiming();
    benchmark::DoNotOptimize(rodar(servico.mapear(raiz)));
  }
}
// Both listings run in one shell, whose start is part of the time; rg runs only if git succeeds.
void BM_ListagemGitERg(benchmark::State &s) {
  for (auto _ : s) benchmark::DoNotOptimize(sh(QStringLiteral("git ls-files && rg --files"), raiz));
}

// The stored index is the start: a fresh service over the same support
// folder finds every file unchanged but the 10 touched since.
void BM_MapearMorno(benchmark::State &s) {
  const QString suporte = suporteNovo();
  {
    // The inner scope destroys this service before the rounds begin, leaving the support folder to
    // carry the index to the next ones.
    InteligenciaProjeto primeiro(suporte);
    rodar(primeiro.mapear(raiz));
  }
  int rodada = 0;
  for (auto _ : s) {
    s.PauseTiming();
    ++rodada;
    for (int i = 0; i < 10; ++i) {
      // Spreads the changes over the tree: round 1 touches files 370, 407, 444 and so on, in
      // folders m1, m2 and m2. With 40,000 files the ten are distinct, since 37 shares no factor
      // with that number.
      const int n = (rodada * 10 + i) * 37 % projeto;
      // The round number at the end makes both size and content differ from the generated file.
      gravar(raiz + QStringLiteral("/src/m%1/arquivo%2.ts").arg(n / 200).arg(n), fonte(n) + "// " + QByteArray::number(rodada) + '\n');
    }
    InteligenciaProjeto servico(suporte);
    s.ResumeTiming();
    benchmark::DoNotOptimize(rodar(servico.mapear(raiz)));
  }
}

void BM_MapaEmCache(benchmark::State &s) {
  InteligenciaProjeto servico(suporteNovo());
  // This first map fills the service outside the timing; the loop then asks the same object about
  // an unchanged tree.
  rodar(servico.mapear(raiz));
  for (auto _ : s) benchmark::DoNotOptimize(rodar(servico.mapear(raiz)));
}
void BM_StatDaRaiz(benchmark::State &s) {
  // QFileInfo remembers what it read, so a new one is built each round to force a real stat.
  for (auto _ : s) benchmark::DoNotOptimize(QFileInfo(raiz).lastModified());
}

// Built in memory, with the same naming as the tree on disk, so these benchmarks measure no file
// access. The last entry is src/m24/arquivo4999.ts.
MapaDoProjeto mapaDe5000() {
  MapaDoProjeto m;
  m.raiz = QStringLiteral("/projeto");
  for (int i = 0; i < 5000; ++i) {
    ArquivoIndexado a;
    a.caminho = QStringLiteral("src/m%1/arquivo%2.ts").arg(i / 200).arg(i);
    a.tamanho = 200;
    a.linguagem = QStringLiteral("TypeScript");
    a.simbolos = {QStringLiteral("funcao%1").arg(i), QStringLiteral("Classe%1").arg(i)};
    a.importacoes = {QStringLiteral("./util")};
    m.arquivos << a;
  }
  m.linguagens = {{QStringLiteral("TypeScript"), 5000}};
  m.marcadores = {QStringLiteral("package.json")};
  m.comandos = {QStringLiteral("npm test")};
  return m;
}
// Names a symbol and a file of the last entry, so a search that goes in order meets them only at
// the end.
const QString kPedido = QStringLiteral("corrija a funcao4999 do arquivo4999 e rode os testes");

void BM_ContextoDoPedido(benchmark::State &s) {
  const MapaDoProjeto m = mapaDe5000();
  for (auto _ : s) {
    benchmark::DoNotOptimize(m.relevantes(kPedido));
    benchmark::DoNotOptimize(m.contextoPara(kPedido));
  }
}
// The plain way: every path and symbol against every word of the request.
void BM_VarreduraDoPedido(benchmark::State &s) {
  const MapaDoProjeto m = mapaDe5000();
  // Gives nine words, so the scan below makes up to 45,000 pairs of file and word.
  const QStringList palavras = kPedido.split(u' ', Qt::SkipEmptyParts);
  for (auto _ : s) {
    int achados = 0;
    for (const ArquivoIndexado &a : m.arquivos)
      for (const QString &p : palavras)
        if (a.caminho.contains(p, Qt::CaseInsensitive) || a.simbolos.join(u' ').contains(p, Qt::CaseInsensitive))
          ++achados;
    benchmark::DoNotOptimize(achados);
  }
}

void BM_SugestaoArroba(benchmark::State &s) {
  const MapaDoProjeto m = mapaDe5000();
  const QString texto = QStringLiteral("veja @a");
  // The size, 7, is the position just after "@a".
  for (auto _ : s) benchmark::DoNotOptimize(AtalhosDoCompositor::sugerir({}, texto.size(), &m, texto));
}
void BM_VarreduraArroba(benchmark::State &s) {
  const MapaDoProjeto m = mapaDe5000();
  for (auto _ : s) {
    QStringList r;
    for (const ArquivoIndexado &a : m.arquivos) {
      // Every path here contains an "a", so the scan ends after eight entries and its time does
      // not grow with the map.
      if (r.size() >= 8) break;
      if (a.caminho.contains(u'a', Qt::CaseInsensitive)) r << a.caminho;
    }
    benchmark::DoNotOptimize(r);
  }
}

} // namespace

// Real time is needed because part of the work happens in child processes, whose CPU time is not
// counted for this thread. The fixed count keeps these slow benchmarks to three rounds.
BENCHMARK(BM_MapearFrio)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_ListagemGitERg)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_MapearMorno)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_MapaEmCache)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_StatDaRaiz)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_ContextoDoPedido)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_VarreduraDoPedido)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SugestaoArroba)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_VarreduraArroba)->Unit(benchmark::kMicrosecond)->UseRealTime();

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  pasta = new QTemporaryDir;
  if (qEnvironmentVariableIsSet("VEXORA_BENCH_ARQUIVOS")) projeto = qEnvironmentVariableIntValue("VEXORA_BENCH_ARQUIVOS");
  if (qEnvironmentVariableIsSet("VEXORA_BENCH_MODULOS")) modulos = qEnvironmentVariableIntValue("VEXORA_BENCH_MODULOS");
  std::printf("[bench] gerando %d arquivos de projeto e %d em node_modules...\n", projeto, modulos);
  // Generating takes a while, and a buffered line would otherwise show up only afterwards.
  std::fflush(stdout);
  prepararArvore();
  benchmark::Initialize(&argc, argv);
  razoes::Coletor coletor;
  benchmark::RunSpecifiedBenchmarks(&coletor);
  // The names must match the registered ones with their suffixes: Iterations(3) adds
  // "/iterations:3" and UseRealTime adds "/real_time". Changing either above means changing it
  // here; the benchmarks without a fixed count have only the second.
  coletor.linha("mapa frio", "BM_MapearFrio/iterations:3/real_time", "BM_ListagemGitERg/iterations:3/real_time", 0);
  coletor.linha("mapa morno (10 mudados)", "BM_MapearMorno/iterations:3/real_time",
                "BM_ListagemGitERg/iterations:3/real_time", 0);
  coletor.linha("mapa em cache", "BM_MapaEmCache/real_time", "BM_StatDaRaiz/real_time", 0);
  coletor.linha("relevantes + contexto (5.000 arquivos)", "BM_ContextoDoPedido/real_time",
                "BM_VarreduraDoPedido/real_time", 0);
  coletor.linha("sugestão de @a (5.000 arquivos)", "BM_SugestaoArroba/real_time", "BM_VarreduraArroba/real_time", 0);
  benchmark::Shutdown();
  delete pasta;
  return 0;
}
