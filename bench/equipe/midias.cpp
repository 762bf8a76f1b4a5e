// The room's media gathered from 100,000 held messages holding 20,000 links
// and 5,000 attachments (MidiasDaConversa.de), beside a bare
// QRegularExpression global match of the same link pattern over the same
// texts.
#include "equipe/acoes_da_conversa.h"
#include "razoes.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <benchmark/benchmark.h>

namespace {

// Builds one fixed set of attachment and text pairs, then times the project's media gathering and
// a plain link match over that same set. montar has to run before the benchmarks, which only read
// the list.
QList<QPair<QList<AnexoDaSala>, QString>> pares;

void montar() {
  pares.reserve(100'000);
  for (int i = 0; i < 100'000; ++i) {
    QList<AnexoDaSala> anexos;
    // Every 20th message has a file, 5,000 in all, and half of them are images: message 40 is
    // image/png, while message 20 is application/pdf despite its .png name.
    if (i % 20 == 0)
      anexos << AnexoDaSala{QString::number(i), QStringLiteral("foto%1.png").arg(i),
                            i % 40 == 0 ? QStringLiteral("image/png") : QStringLiteral("application/pdf"), 2048};
    QString texto = QStringLiteral("Mensagem %1 sobre o andamento do projeto, com algumas palavras a mais.").arg(i);
    // Links repeat: multiples of 5 below 7,000 give 1,400 distinct addresses, and message 7,000
    // points to page 0 again.
    if (i % 5 == 0) texto += QStringLiteral(" Veja https://exemplo.com/pagina/%1.").arg(i % 7000);
    pares << qMakePair(anexos, texto);
  }
}

void midiasDoProjeto(benchmark::State &s) {
  for (auto _ : s) {
    const equipe::MidiasDaConversa m = equipe::MidiasDaConversa::de(pares);
    benchmark::DoNotOptimize(m.total());
  }
}

void casamentoCru(benchmark::State &s) {
  // Compiled once outside the loop, so only matching is timed. The class does not exclude the full
  // stop, so the sentence's final one counts in the captured length.
  const QRegularExpression padrao(QStringLiteral(R"x(https?://[^\s<>()\[\]"]+)x"));
  for (auto _ : s) {
    qsizetype n = 0;
    for (const auto &p : pares) {
      auto it = padrao.globalMatch(p.second);
      while (it.hasNext()) n += it.next().capturedLength();
    }
    benchmark::DoNotOptimize(n);
  }
}

BENCHMARK(midiasDoProjeto)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(casamentoCru)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  montar();
  benchmark::Initialize(&argc, argv);
  razoes::Coletor coletor;
  benchmark::RunSpecifiedBenchmarks(&coletor);
  coletor.linha("mídias de 100.000 mensagens (20.000 links, 5.000 anexos)", "midiasDoProjeto/iterations:10",
                "casamentoCru/iterations:10", 0);
  return 0;
}
