// Start to first frame of the root view, showing the list's first page, with
// a profile of 10,000 conversations in 200 folders and 100,000 messages,
// side by side with a bare Qt Quick window's first frame; resident memory of
// both at that frame. Both are timed from their process's start.
#include "bench/programa_real.h"
#include "bench/razoes.h"

#include <QTemporaryDir>

#include <algorithm>

#include <map>
#include <memory>
#include <vector>

namespace {

std::unique_ptr<programa_real::Bancada> bancada;
std::map<std::string, std::vector<double>> memorias, anonimas;

void rodar(benchmark::State &st, const char *lado, const QString &programa, const QStringList &args, const char *linha) {
  for (auto _ : st) {
    const auto m = bancada->medir(programa, args, QString::fromLatin1(linha));
    if (!m) {
      st.SkipWithError("o programa não desenhou");
      return;
    }
    st.SetIterationTime(m->segundos);
    memorias[lado].push_back(m->rssMb);
    anonimas[lado].push_back(m->anonimaMb);
  }
}

void BM_PrimeiroQuadro_Programa(benchmark::State &st) {
  rodar(st, "projeto", QStringLiteral(VEXORA_PROGRAMA), {}, programa_real::linhaDoPrograma);
}
void BM_PrimeiroQuadro_JanelaNua(benchmark::State &st) {
  rodar(st, "limite", QCoreApplication::applicationFilePath(), {QString::fromLatin1(programa_real::argumentoDaJanelaNua)},
        programa_real::linhaDaJanelaNua);
}
BENCHMARK(BM_PrimeiroQuadro_Programa)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_PrimeiroQuadro_JanelaNua)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

double mediana(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv) {
  if (argc > 1 && qstrcmp(argv[1], programa_real::argumentoDaJanelaNua) == 0) return programa_real::janelaNua(argc, argv);
  QCoreApplication app(argc, argv);
  // "--semear <pasta>": only seeds the profile there, to profile the
  // program by hand (HOME, XDG_DATA_HOME and XDG_CONFIG_HOME under it).
  if (argc > 2 && qstrcmp(argv[1], "--semear") == 0) {
    programa_real::Bancada(QString::fromLocal8Bit(argv[2])).semear({});
    return 0;
  }
  QTemporaryDir raiz;
  bancada = std::make_unique<programa_real::Bancada>(raiz.path());
  bancada->semear({});
  bancada->ligarTela();
  std::printf("[bench] tela: %s\n", bancada->display().isEmpty() ? "offscreen (sem Xvfb)" : qPrintable(bancada->display()));
  benchmark::Initialize(&argc, argv);
  razoes::Coletor coletor;
  benchmark::RunSpecifiedBenchmarks(&coletor);
  coletor.linha("primeiro quadro da raiz com a lista (10.000 conversas em 200 pastas, 100.000 mensagens)",
                "BM_PrimeiroQuadro_Programa/iterations:5/manual_time",
                "BM_PrimeiroQuadro_JanelaNua/iterations:5/manual_time", 2.0);
  const auto p = memorias.find("projeto");
  const auto l = memorias.find("limite");
  if (p != memorias.end() && l != memorias.end()) {
    const double d = mediana(p->second) - mediana(l->second);
    std::printf("[bench] memória residente no primeiro quadro (mediana): projeto %.1f MB, limite %.1f MB, "
                "diferença %.1f MB (meta até 30 MB) %s\n",
                mediana(p->second), mediana(l->second), d, d <= 30 ? "ok" : "ACIMA DA META");
    // The rest of the difference is code: the program's own and the libraries
    // the bare window does not load (Quick Controls, network, SQLite, TLS).
    std::printf("[bench] memória anônima no primeiro quadro (mediana, sem as páginas de arquivos mapeados): "
                "projeto %.1f MB, limite %.1f MB, diferença %.1f MB\n",
                mediana(anonimas["projeto"]), mediana(anonimas["limite"]),
                mediana(anonimas["projeto"]) - mediana(anonimas["limite"]));
  }
  benchmark::Shutdown();
  bancada.reset();
  return 0;
}
