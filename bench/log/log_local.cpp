// Log lines per second with scrubbing: the scrubber alone, and whole lines
// through the queue to the disk beside the floor of the same lines, already
// written out, appended one call each and put on the disk as the log does.
#include "../razoes.h"
#include "data/arquivos/arquivo_atomico_plataforma.h"
#include "data/arquivos/log_local.h"

#include <QCoreApplication>
#include <QFile>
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

void BM_AcrescentarCru(benchmark::State &estado) {
  QTemporaryDir pasta;
  const QString arquivo = pasta.filePath(QStringLiteral("vexora.log"));
  const Json linha = {{"ts", "2026-12-29T12:00:00.000Z"},
                      {"nivel", "erro"},
                      {"evento", "requisicao_falhou"},
                      {"pid", 1234},
                      {"dados", {{"url", json::u8(LogLocal::limpar(kLinhaTipica))}, {"status", 401}}}};
  const QByteArray bytes = QByteArray::fromStdString(json::texto(linha) + "\n");
  const int lote = int(estado.range(0));
  for (auto _ : estado)
    for (int i = 0; i < lote; ++i) {
      QFile f(arquivo);
      if (!f.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered) || f.write(bytes) != bytes.size())
        return estado.SkipWithError("não gravou");
      arquivo_atomico::descarregarNoDisco(f);
    }
  estado.SetItemsProcessed(estado.iterations() * lote);
}
BENCHMARK(BM_AcrescentarCru)->Arg(100)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  razoes::Coletor coletor;
  benchmark::RunSpecifiedBenchmarks(&coletor);
  coletor.linha("100 linhas com limpeza, pela fila até o disco x as mesmas linhas acrescentadas cruas",
                "BM_RegistrarComLimpeza/100/real_time", "BM_AcrescentarCru/100/real_time", 0, 100);
  benchmark::Shutdown();
  return 0;
}
