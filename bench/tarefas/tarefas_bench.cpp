// A 200-process tree measured by the monitor (count, memory, processor)
// beside `ps -eo pid,ppid,rss,time` over the same machine; 10,000 tasks
// loaded and saved by the store beside nlohmann's bare parse and dump of
// the same "commands.json".
#include "tests/support/rodar.h"
#include "../razoes.h"

#include "core/tarefas/isolamento_tarefa.h"
#include "core/tarefas/tarefas.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <csignal>
#include <fstream>
#include <sstream>

namespace {

QTemporaryDir *pasta = nullptr;
// Set once by main, before the benchmarks run. The pid goes with the identity below in each call
// on the tree.
qint64 raizDaArvore = 0;
IdentidadeDoProcesso identidadeDaRaiz;
Tarefas *tarefas = nullptr;
QString arquivo;

void BM_MedirArvore(benchmark::State &s) {
  // Declared outside the loop so that successive processor readings share one sample instead of
  // starting from an empty one each round.
  arvore_local::AmostraCpu amostra;
  for (auto _ : s) {
    const auto n = rodar(arvore_local::contar(raizDaArvore, identidadeDaRaiz));
    const auto m = rodar(arvore_local::memoriaBytes(raizDaArvore, identidadeDaRaiz));
    const auto c = rodar(arvore_local::cpuPercentual(raizDaArvore, identidadeDaRaiz, &amostra));
    benchmark::DoNotOptimize(n);
    benchmark::DoNotOptimize(m);
    benchmark::DoNotOptimize(c);
    // The count includes the root: 1 shell + 199 sleeps = 200. A null or different count marks the
    // run as failed, since its time would describe another tree.
    if (!n || *n != 200) s.SkipWithError("a árvore não tem 200 processos");
  }
}

void BM_Ps(benchmark::State &s) {
  for (auto _ : s) {
    QProcess p;
    p.start(QStringLiteral("ps"), {QStringLiteral("-eo"), QStringLiteral("pid,ppid,rss,time")});
    // -1 removes QProcess's default 30-second limit, so the timing covers the whole life of `ps`,
    // start included.
    p.waitForFinished(-1);
    benchmark::DoNotOptimize(p.readAllStandardOutput());
  }
}

void BM_CarregarProprio(benchmark::State &s) {
  for (auto _ : s) rodar(tarefas->carregarComandos());
  // Checked once after the loop, so the check adds nothing to the measured time; it sees the
  // result of the last load.
  if (tarefas->tudo().size() != 10000) s.SkipWithError("não carregou as 10.000");
}

// Saves whatever the store holds at this point. In a full run the load benchmark, registered
// earlier, has gone before it.
void BM_GravarProprio(benchmark::State &s) {
  for (auto _ : s) rodar(tarefas->_persistir());
}

// The file is opened and read anew in each round, so disk reading counts here as well as parsing.
void BM_LerNlohmann(benchmark::State &s) {
  for (auto _ : s) {
    std::ifstream f(arquivo.toStdString());
    std::stringstream b;
    b << f.rdbuf();
    benchmark::DoNotOptimize(Json::parse(b.str()));
  }
}

void BM_GravarNlohmann(benchmark::State &s) {
  std::ifstream f(arquivo.toStdString());
  // Parsed once, outside the loop: only the dump and the write are timed.
  const Json doc = Json::parse(f);
  // A separate destination keeps "commands.json" as the load benchmarks expect it.
  const std::string destino = QString(arquivo + QStringLiteral(".nlohmann")).toStdString();
  for (auto _ : s) {
    std::ofstream o(destino, std::ios::trunc);
    o << doc.dump();
  }
}

} // namespace

// Real time matters because part of the work is waiting on other processes or on disk, which this
// thread's CPU time would miss. It also adds "/real_time" to the names that main looks up.
BENCHMARK(BM_MedirArvore)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Ps)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CarregarProprio)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LerNlohmann)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GravarProprio)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GravarNlohmann)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  pasta = new QTemporaryDir;
  // The tree: one shell and 199 sleeping children.
  QProcess arvore;
  // The final `wait` keeps the shell alive as parent of the sleeps; without it the shell would
  // exit and the root of the tree would be gone.
  arvore.start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("i=0; while [ $i -lt 199 ]; do sleep 600 & "
                                                                          "i=$((i+1)); done; wait")});
  // The pid is 0 until the process has started, so this wait must come before processId().
  arvore.waitForStarted();
  raizDaArvore = arvore.processId();
  identidadeDaRaiz = arvore_local::identidade(raizDaArvore).value_or(IdentidadeDoProcesso{});
  while (rodar(arvore_local::contar(raizDaArvore, identidadeDaRaiz)).value_or(0) < 200) QCoreApplication::processEvents();

  Tarefas::Servicos sv;
  sv.raiz = pasta->filePath(QStringLiteral("tasks"));
  tarefas = new Tarefas(sv);
  arquivo = sv.raiz + QStringLiteral("/commands.json");
  Json lista = Json::array();
  for (int i = 0; i < 10000; ++i) {
    Tarefa t;
    t.id = QStringLiteral("t%1").arg(i);
    t.titulo = QStringLiteral("build %1").arg(i);
    t.comando = QStringLiteral("make -j8 alvo-%1 && ctest --output-on-failure").arg(i);
    // i % 50 spreads the tasks over 50 conversations of 200 each.
    t.conversaId = QStringLiteral("c%1").arg(i % 50);
    // Multiples of 3 fail with exit code 2 and the rest finish with 0: task 0 fails, 1 and 2
    // finish, 3 fails. That gives 3,334 failures and 6,666 successes.
    t.estado = i % 3 ? EstadoTarefa::terminou : EstadoTarefa::falhou;
    t.codigoSaida = i % 3 ? 0 : 2;
    t.inicio = 1700000000000 + i;
    t.fim = t.inicio + 5000;
    t._adicionarEvento(QStringLiteral("inicio"), QStringLiteral("Iniciada"), {}, t.inicio);
    lista.push_back(t.toJson());
  }
  Json doc = Json::object();
  doc["versao"] = 1;
  doc["tarefas"] = lista;
  {
    QDir().mkpath(sv.raiz);
    // The inner block destroys the QFile, which flushes and closes it before any benchmark reads
    // the file.
    QFile f(arquivo);
    f.open(QIODevice::WriteOnly);
    f.write(QByteArray::fromStdString(doc.dump()));
  }
  benchmark::Initialize(&argc, argv);
  razoes::Coletor coletor;
  benchmark::RunSpecifiedBenchmarks(&coletor);
  // These names must match the registered ones, suffix included.
  coletor.linha("medir a árvore de 200 processos", "BM_MedirArvore/real_time", "BM_Ps/real_time", 0);
  coletor.linha("carregar 10.000 tarefas", "BM_CarregarProprio/real_time", "BM_LerNlohmann/real_time", 0);
  coletor.linha("gravar 10.000 tarefas", "BM_GravarProprio/real_time", "BM_GravarNlohmann/real_time", 0);
  benchmark::Shutdown();
  // Stopping the tree comes first: the shell is waiting on its 600-second sleeps and would not end
  // by itself within waitForFinished's default 30 seconds.
  rodar(arvore_local::parar(raizDaArvore, identidadeDaRaiz));
  arvore.waitForFinished();
  delete tarefas;
  // Deleting the QTemporaryDir removes the folder from disk, so the store that works inside it
  // goes first.
  delete pasta;
  return 0;
}
