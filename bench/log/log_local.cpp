// Log lines per second with scrubbing: the scrubber alone, and whole lines
// through the queue to the disk.
#include "data/arquivos/log_local.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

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

void BM_RegistrarComLimpeza(benchmark::State &estado) {
  QTemporaryDir pasta;
  LogLocal log(pasta.path());
  const Json dados = {{"url", json::u8(kLinhaTipica)}, {"status", 401}};
  const int lote = int(estado.range(0));
  for (auto _ : estado) {
    for (int i = 0; i < lote; ++i)
      log.registrar(QStringLiteral("requisicao_falhou"), QStringLiteral("erro"), dados);
    log.esvaziar();
    QCoreApplication::processEvents();
  }
  estado.SetItemsProcessed(estado.iterations() * lote);
}
BENCHMARK(BM_RegistrarComLimpeza)->Arg(100)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
