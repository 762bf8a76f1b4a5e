// Compaction of a 24-megapixel photo (6000 x 4000 JPEG) against the plain way
// (QImage decodes it whole, scales it and saves a JPEG): time and peak memory.
// Prints the ratios.
#include "bench/razoes.h"
#include "llm/imagens.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QRandomGenerator>
#include <benchmark/benchmark.h>

#include <atomic>
#include <fstream>
#include <iostream>
#include <map>
#include <thread>
#include <unistd.h>

namespace {

// Measures time and peak memory on one synthetic photo that is encoded once and then shared by
// both benchmarks. main builds the photo before the benchmarks start, so its cost stays out of the
// timings. Each timed pass runs its work under a memory sampler and keeps the highest peak in
// g_pico, which main reads after the run to print the memory ratio beside the time ratio.
QByteArray foto() {
  static const QByteArray f = [] {
    QImage img(6000, 4000, QImage::Format_RGB32);
    QRandomGenerator g(3);
    for (int y = 0; y < img.height(); ++y) {
      auto *l = reinterpret_cast<QRgb *>(img.scanLine(y));
      for (int x = 0; x < img.width(); ++x) {
        const int ruido = int(g.bounded(24));
        // One noise value, 0 to 23, shifts red and green together; the mask wraps sums past 255:
        // at x = 5999, 249 + 23 = 272 becomes 16.
        l[x] = qRgb((x / 24 + ruido) & 0xFF, (y / 16 + ruido) & 0xFF, ((x + y) / 40) & 0xFF);
      }
    }
    QByteArray b;
    QBuffer buf(&b);
    buf.open(QIODevice::WriteOnly);
    QImageWriter w(&buf, "jpeg");
    w.setQuality(90);
    w.write(img);
    return b;
  }();
  return f;
}

long rssKb() {
  std::ifstream f("/proc/self/statm");
  long total = 0, residente = 0;
  f >> total >> residente;
  // statm counts pages: with 4096-byte pages, 1000 resident pages give 4000 KB.
  return residente * (sysconf(_SC_PAGESIZE) / 1024);
}

// Highest resident size while `trabalho` runs, above what was resident before.
template <typename F> double picoMb(F &&trabalho) {
  std::atomic<bool> fim{false};
  std::atomic<long> pico{0};
  const long base = rssKb();
  std::thread amostra([&] {
    while (!fim) {
      pico = std::max(pico.load(), rssKb());
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  trabalho();
  fim = true;
  amostra.join();
  // The join comes first, so the sampler no longer writes pico; the extra reading covers work that
  // ended before a first sample was taken.
  return double(std::max(pico.load(), rssKb()) - base) / 1024.0;
}

std::map<std::string, double> g_pico;

void BM_Projeto(benchmark::State &state) {
  const QByteArray f = foto();
  size_t tamanho = 0;
  for (auto _ : state) {
    // operator[] starts a missing entry at 0, and the maximum keeps the highest peak of the passes
    // rather than the last one.
    g_pico["Projeto"] = std::max(g_pico["Projeto"], picoMb([&] { tamanho = size_t(compactarImagemAgora(f).bytes.size()); }));
  }
  state.counters["pico_MB"] = g_pico["Projeto"];
  state.counters["saida_KB"] = double(tamanho) / 1024.0;
}

void BM_QImageSimples(benchmark::State &state) {
  const QByteArray f = foto();
  size_t tamanho = 0;
  for (auto _ : state) {
    g_pico["QImageSimples"] = std::max(g_pico["QImageSimples"], picoMb([&] {
      const QImage img = QImage::fromData(f).scaled(1920, 1280, Qt::KeepAspectRatio, Qt::SmoothTransformation);
      QByteArray saida;
      QBuffer buf(&saida);
      buf.open(QIODevice::WriteOnly);
      img.save(&buf, "JPEG", 84);
      tamanho = size_t(saida.size());
    }));
  }
  state.counters["pico_MB"] = g_pico["QImageSimples"];
  state.counters["saida_KB"] = double(tamanho) / 1024.0;
}

} // namespace

BENCHMARK(BM_Projeto)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_QImageSimples)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char **argv) {
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  foto();
  razoes::Coletor coletor;
  benchmark::RunSpecifiedBenchmarks(&coletor);
  // The names carry the suffix that Iterations(3) adds, so both must change together. A
  // filtered-out QImage benchmark leaves its g_pico entry at 0, and the check below then avoids
  // the division.
  if (coletor.linha("compactação 24 MP, tempo (limite = QImage simples)", "BM_Projeto/iterations:3",
                    "BM_QImageSimples/iterations:3", 0) &&
      g_pico["QImageSimples"] > 0)
    std::printf("[bench] compactação 24 MP, pico de memória: projeto %.1f MB, limite (QImage simples) %.1f MB, "
                "razão %.2fx\n",
                g_pico["Projeto"], g_pico["QImageSimples"], g_pico["Projeto"] / g_pico["QImageSimples"]);
  benchmark::Shutdown();
  return 0;
}
