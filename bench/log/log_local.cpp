// Log lines per second with scrubbing: the scrubber alone, and whole lines
// through the queue to the disk beside the floor of the same lines, already
// written out, appended one call each and put on the disk as the log does,
// the two taking turns for the ratio.
#include "data/arquivos/arquivo_atomico_plataforma.h"
#include "data/arquivos/log_local.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

const QString kLinhaTipica = QStringLiteral(
    "POST https://api.exemplo.com/v1/chat falhou: 401 Authorization: Bearer abc.def-123, "
    "corpo {\"api_key\": \"sk-proj-0123456789abcdefXYZ\", \"modelo\": \"m\"} em https://u:p@h/x");

void BM_Limpar(benchmark::State &estado) {
  for (auto _ : estado) benchmark::DoNotOptimize(LogLocal::limpar(kLinhaTipica));
  estado.SetItemsProcessed(estado.iterations());
}
BENCHMARK(BM_Limpar);

void BM_Limpar4000(benchmark::State &estado) {
  const QString longo = QString(5000, QLatin1Char('a'));
  for (auto _ : estado) benchmark::DoNotOptimize(LogLocal::limpar(longo));
  estado.SetItemsProcessed(estado.iterations());
}
BENCHMARK(BM_Limpar4000);

const Json kDados = {{"url", json::u8(kLinhaTipica)}, {"status", 401}};

// The floor's bytes: the line the log writes for kDados, already scrubbed
// and written out.
QByteArray linhaCrua() {
  const Json linha = {{"ts", "2026-12-29T12:00:00.000Z"},
                      {"nivel", "erro"},
                      {"evento", "requisicao_falhou"},
                      {"pid", 1234},
                      {"dados", {{"url", json::u8(LogLocal::limpar(kLinhaTipica))}, {"status", 401}}}};
  return QByteArray::fromStdString(json::texto(linha) + "\n");
}

// One batch of each side, in milliseconds: the log's lines through its
// queue to the disk, and the same lines appended one call each and put on
// the disk as the log does (negative when a write failed).
double loteDoLog(LogLocal &log, int lote) {
  QElapsedTimer t;
  t.start();
  for (int i = 0; i < lote; ++i) log.registrar(QStringLiteral("requisicao_falhou"), QStringLiteral("erro"), kDados);
  log.esvaziar();
  QCoreApplication::processEvents();
  return double(t.nsecsElapsed()) / 1e6;
}
double loteCru(const QString &arquivo, const QByteArray &bytes, int lote) {
  QElapsedTimer t;
  t.start();
  for (int i = 0; i < lote; ++i) {
    QFile f(arquivo);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered) || f.write(bytes) != bytes.size())
      return -1;
    arquivo_atomico::descarregarNoDisco(f);
  }
  return double(t.nsecsElapsed()) / 1e6;
}

void BM_RegistrarComLimpeza(benchmark::State &estado) {
  QTemporaryDir pasta;
  LogLocal log(pasta.path());
  const int lote = int(estado.range(0));
  for (auto _ : estado) loteDoLog(log, lote);
  estado.SetItemsProcessed(estado.iterations() * lote);
}
BENCHMARK(BM_RegistrarComLimpeza)->Arg(100)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_AcrescentarCru(benchmark::State &estado) {
  QTemporaryDir pasta;
  const QString arquivo = pasta.filePath(QStringLiteral("vexora.log"));
  const QByteArray bytes = linhaCrua();
  const int lote = int(estado.range(0));
  for (auto _ : estado)
    if (loteCru(arquivo, bytes, lote) < 0) return estado.SkipWithError("não gravou");
  estado.SetItemsProcessed(estado.iterations() * lote);
}
BENCHMARK(BM_AcrescentarCru)->Arg(100)->UseRealTime()->Unit(benchmark::kMillisecond);

// The ratio: the two sides take turns, a batch each (which goes first
// alternating), and their median batches are compared. An fsync on a shared
// disk waits for other writers' data, so the two benchmarks above, timed
// seconds apart, can meet different disks (their ratio swung from 0.6x to
// 90x between runs here).
void emTurnos(int turnos, int lote) {
  QTemporaryDir pasta;
  LogLocal log(pasta.filePath(QStringLiteral("log")));
  const QString arquivo = pasta.filePath(QStringLiteral("cru.log"));
  const QByteArray bytes = linhaCrua();
  std::vector<double> projeto, limite;
  for (int i = 0; i < turnos; ++i) {
    if (i % 2) projeto.push_back(loteDoLog(log, lote));
    limite.push_back(loteCru(arquivo, bytes, lote));
    if (limite.back() < 0) return;
    if (i % 2 == 0) projeto.push_back(loteDoLog(log, lote));
  }
  const auto mediana = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  const double p = mediana(projeto) / lote, l = mediana(limite) / lote;
  std::printf("[bench] %d linhas com limpeza, pela fila até o disco x as mesmas linhas acrescentadas cruas, %d turnos: "
              "projeto %.4f ms, limite %.4f ms, razão %.2fx\n",
              lote, turnos, p, l, l > 0 ? p / l : 0.0);
  std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  emTurnos(15, 100);
  benchmark::Shutdown();
  return 0;
}
