// The model sheet's filter over a provider of 20,000 models: one keystroke
// of the sheet (filtering and laying out its rows) beside a plain
// QString::contains over the same labels.
#include "bench/razoes.h"
#include "core/conversa/app_state.h"
#include "data/preferencias/cofre_seguro.h"
#include "ui/zade/folha_de_modelos.h"
#include "ui/zade/servicos_do_zade.h"

#include <QGuiApplication>
#include <QTemporaryDir>

namespace {

constexpr int kModelos = 20000;
// Keystrokes that narrow and widen again, as a person types and erases.
const char *const kFiltros[] = {"m", "mo", "modelo-1", "modelo-19", "modelo-199", "modelo-19", "modelo-1", "mo"};
FolhaDeModelos *g_folha = nullptr;
QStringList g_rotulos;

void BM_FolhaDeModelos(benchmark::State &state) {
  int i = 0;
  for (auto _ : state) {
    g_folha->definirFiltro(QString::fromLatin1(kFiltros[i++ % std::size(kFiltros)]));
    benchmark::DoNotOptimize(g_folha->rowCount());
  }
}

void BM_ContainsSimples(benchmark::State &state) {
  int i = 0;
  for (auto _ : state) {
    const QString f = QString::fromLatin1(kFiltros[i++ % std::size(kFiltros)]);
    int n = 0;
    for (const QString &r : g_rotulos) n += r.contains(f);
    benchmark::DoNotOptimize(n);
  }
}

} // namespace

BENCHMARK(BM_FolhaDeModelos)->Unit(benchmark::kMillisecond)->Iterations(64);
BENCHMARK(BM_ContainsSimples)->Unit(benchmark::kMillisecond)->Iterations(64);

int main(int argc, char **argv) {
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  QTemporaryDir pasta;
  Store store(pasta.path(), std::make_shared<CofreEmMemoria>());
  Db db(pasta.path());
  AppState estado(store, db);
  ProviderProfile p;
  p.id = QStringLiteral("p1");
  p.name = QStringLiteral("Muitos");
  for (int i = 0; i < kModelos; ++i) p.models << QStringLiteral("modelo-%1").arg(i);
  p.model = p.models.first();
  estado.providers = {p};
  g_rotulos = p.models;
  ServicosDoZade::instance().ganchos.folhas.estado = [&estado] { return &estado; };
  FolhaDeModelos folha;
  folha.alternarSecao(QStringLiteral("p1"));
  folha.alternarFiltro();
  g_folha = &folha;
  razoes::Coletor coletor;
  benchmark::RunSpecifiedBenchmarks(&coletor);
  coletor.linha("filtro de 20.000 modelos por tecla (limite = QString::contains)", "BM_FolhaDeModelos/iterations:64",
                "BM_ContainsSimples/iterations:64", 0);
  benchmark::Shutdown();
  return 0;
}
