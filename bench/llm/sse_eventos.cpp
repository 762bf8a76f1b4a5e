// SSE bytes to LlmEvents through the real line splitter, stream reader and
// tool-call assembler, beside a bare line splitter over the same bytes (the
// limit: no decoding, no JSON). Prints events per second and the ratio.
#include "bench/razoes.h"
#include "llm/http.h"
#include "llm/openai_compat.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <iostream>
#include <map>
#include <string>
#include <vector>

namespace {

// Builds provider-like event streams and times two consumers on the same chunks: Leitura, which
// runs the full path from bytes to events, and Divisor, which only splits and counts lines.
// fluxos() holds one long stream and seven with an eighth of its text; the single-stream
// benchmarks use the first and the others rotate through all eight. Both consumers keep state
// between chunks, so each stream has its own object, fed in order; Leitura also needs terminar()
// after its last chunk. main matches the two sides by the ending of their names to print the
// ratios.
std::string evento(const Json &chunk) { return "data: " + chunk.dump() + "\n\n"; }

// One long answer: some text, then escrever_arquivo whose 5 MB "conteudo"
// streams in small argument fragments, as a provider sends it.
std::string respostaLonga(size_t tamanho, int semente) {
  std::string sse;
  for (int i = 0; i < 50; ++i)
    sse += evento({{"choices", {{{"index", 0}, {"delta", {{"content", "Vou escrever o arquivo. "}}}}}}});
  // Opens the call: the id and name come only here, and the arguments stop inside an open JSON
  // string. Later pieces are tied to the call by index 0 alone.
  sse += evento({{"choices",
                  {{{"index", 0},
                    {"delta",
                     {{"tool_calls",
                       {{{"index", 0},
                         {"id", "call_" + std::to_string(semente)},
                         {"type", "function"},
                         {"function", {{"name", "escrever_arquivo"}, {"arguments", "{\"caminho\": \"src/gerado.txt\", \"conteudo\": \""}}}}}}}}}}}});
  // The file's text as JSON escapes it: a line break every ~45 bytes.
  const std::string linha = "linha de texto gerado " + std::to_string(semente) + " com algum conteúdo\\n";
  std::string texto;
  texto.reserve(tamanho + linha.size());
  while (texto.size() < tamanho) texto += linha;
  // A cut must not split the two-byte ú, or half a character would land in a JSON string. This
  // holds for 45-byte lines and 24-byte pieces: both are multiples of 3, so a cut falls only at
  // offsets 0, 3, 6 and so on within a line, while ú fills bytes 39 and 40. A seed of two digits,
  // other text or another piece size needs this sum redone.
  for (size_t i = 0; i < texto.size(); i += 24)
    sse += evento({{"choices", {{{"index", 0}, {"delta", {{"tool_calls", {{{"index", 0}, {"function", {{"arguments", texto.substr(i, 24)}}}}}}}}}}}});
  // Closes the string and the object that the first fragment opened, so the joined arguments parse
  // as JSON.
  sse += evento({{"choices", {{{"index", 0}, {"delta", {{"tool_calls", {{{"index", 0}, {"function", {{"arguments", "\"}"}}}}}}}}}}}});
  sse += evento({{"choices", {{{"index", 0}, {"delta", Json::object()}, {"finish_reason", "tool_calls"}}}},
                 {"usage", {{"prompt_tokens", 10}, {"completion_tokens", 20}}}});
  sse += "data: [DONE]\n\n";
  return sse;
}

constexpr size_t kPedacoDeRede = 16 * 1024;
constexpr size_t kCincoMega = 5 * 1024 * 1024;

struct Leitura {
  DivisorDeLinhas divisor;
  LeitorDeStreamOpenAi leitor;
  std::vector<std::string> linhas;
  std::vector<LlmEvent> eventos;
  bool fim = false;
  size_t contagem = 0;

  void alimentar(const char *p, size_t n) {
    linhas.clear();
    divisor.alimentar(p, n, linhas);
    for (const auto &l : linhas) {
      // After the end of the answer, the rest of this chunk and later chunks are still split but
      // no longer read.
      if (fim) break;
      eventos.clear();
      leitor.linha(l, eventos);
      contagem += eventos.size();
      if (leitor.terminou()) fim = true;
    }
  }
  void terminar() {
    linhas.clear();
    divisor.terminar(linhas);
    eventos.clear();
    leitor.fechar(eventos);
    contagem += eventos.size();
  }
};

// The limit: split the same bytes at line ends and count the data lines.
struct Divisor {
  // The start of a line whose end has not arrived. With chunks "data: a\nda" and "ta: b\n", the
  // first call counts one line and keeps "da"; the second completes "data: b" and counts it.
  std::string pendente;
  size_t linhas = 0;
  void alimentar(const char *p, size_t n) {
    const char *fim = p + n;
    while (p < fim) {
      const char *nl = static_cast<const char *>(std::memchr(p, '\n', size_t(fim - p)));
      if (!nl) {
        pendente.append(p, size_t(fim - p));
        return;
      }
      pendente.append(p, size_t(nl - p));
      // Skips the blank lines between events; "data:" alone, 5 bytes, would not count either,
      // while the 12-byte end mark line does.
      if (pendente.size() > 5) ++linhas;
      pendente.clear();
      p = nl + 1;
    }
  }
};

const std::vector<std::string> &fluxos() {
  static const std::vector<std::string> f = [] {
    std::vector<std::string> v;
    v.push_back(respostaLonga(kCincoMega, 0));
    for (int i = 1; i < 8; ++i) v.push_back(respostaLonga(kCincoMega / 8, i));
    return v;
  }();
  return f;
}

void BM_Leitor_RespostaLonga(benchmark::State &state) {
  const std::string &sse = fluxos()[0];
  size_t eventos = 0;
  for (auto _ : state) {
    // A new object for each pass, since fim stays set once a stream has ended.
    Leitura l;
    for (size_t i = 0; i < sse.size(); i += kPedacoDeRede)
      l.alimentar(sse.data() + i, std::min(kPedacoDeRede, sse.size() - i));
    l.terminar();
    eventos = l.contagem;
    benchmark::DoNotOptimize(l.contagem);
  }
  state.SetBytesProcessed(int64_t(state.iterations() * sse.size()));
  state.counters["eventos"] = double(eventos);
  // The value is one pass's count and the flag multiplies it by the passes: 1,000 events over 200
  // passes in 2 s show as 100,000 per second.
  state.counters["eventos/s"] = benchmark::Counter(double(eventos), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_Divisor_RespostaLonga(benchmark::State &state) {
  const std::string &sse = fluxos()[0];
  size_t linhas = 0;
  for (auto _ : state) {
    Divisor d;
    for (size_t i = 0; i < sse.size(); i += kPedacoDeRede)
      d.alimentar(sse.data() + i, std::min(kPedacoDeRede, sse.size() - i));
    linhas = d.linhas;
    benchmark::DoNotOptimize(d.linhas);
  }
  state.SetBytesProcessed(int64_t(state.iterations() * sse.size()));
  state.counters["linhas/s"] = benchmark::Counter(double(linhas), benchmark::Counter::kIsIterationInvariantRate);
}

// Eight streams at once on one thread, their network chunks interleaved, as
// eight conversations answering together on the UI thread.
void BM_Leitor_OitoFluxos(benchmark::State &state) {
  const auto &f = fluxos();
  size_t total = 0, eventos = 0;
  for (const auto &s : f) total += s.size();
  for (auto _ : state) {
    std::vector<Leitura> leituras(f.size());
    std::vector<size_t> pos(f.size(), 0);
    bool algum = true;
    while (algum) {
      // One round hands each unfinished stream one chunk; a round that hands out nothing ends the
      // loop. The short streams run out first and the long one goes on alone.
      algum = false;
      for (size_t k = 0; k < f.size(); ++k) {
        if (pos[k] >= f[k].size()) continue;
        const size_t n = std::min(kPedacoDeRede, f[k].size() - pos[k]);
        leituras[k].alimentar(f[k].data() + pos[k], n);
        pos[k] += n;
        algum = true;
      }
    }
    // Reset here so the reported figure is one pass's sum, as the rate counter expects.
    eventos = 0;
    for (auto &l : leituras) {
      l.terminar();
      eventos += l.contagem;
    }
    benchmark::DoNotOptimize(eventos);
  }
  state.SetBytesProcessed(int64_t(state.iterations() * total));
  state.counters["eventos"] = double(eventos);
  state.counters["eventos/s"] = benchmark::Counter(double(eventos), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_Divisor_OitoFluxos(benchmark::State &state) {
  const auto &f = fluxos();
  size_t total = 0, linhas = 0;
  for (const auto &s : f) total += s.size();
  for (auto _ : state) {
    std::vector<Divisor> ds(f.size());
    std::vector<size_t> pos(f.size(), 0);
    bool algum = true;
    // The same rotation as on the reader side, so both meet the same chunk boundaries.
    while (algum) {
      algum = false;
      for (size_t k = 0; k < f.size(); ++k) {
        if (pos[k] >= f[k].size()) continue;
        const size_t n = std::min(kPedacoDeRede, f[k].size() - pos[k]);
        ds[k].alimentar(f[k].data() + pos[k], n);
        pos[k] += n;
        algum = true;
      }
    }
    linhas = 0;
    for (auto &d : ds) linhas += d.linhas;
    benchmark::DoNotOptimize(linhas);
  }
  state.SetBytesProcessed(int64_t(state.iterations() * total));
  state.counters["linhas/s"] = benchmark::Counter(double(linhas), benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(BM_Leitor_RespostaLonga)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Divisor_RespostaLonga)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Leitor_OitoFluxos)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Divisor_OitoFluxos)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  razoes::Coletor coletor;
  benchmark::RunSpecifiedBenchmarks(&coletor);
  for (const char *caso : {"RespostaLonga", "OitoFluxos"})
    coletor.linha((std::string("SSE ") + caso + ", leitor completo / divisor de linhas").c_str(),
                  std::string("BM_Leitor_") + caso, std::string("BM_Divisor_") + caso, 0);
  benchmark::Shutdown();
  return 0;
}
