// The same long answer (text, a long streamed file write, usage) in the three
// vendors' stream formats, each read to events by its transport's reader,
// beside a bare line splitter over the same bytes (the limit: no decoding, no
// JSON). Prints one ratio line per vendor.
#include "bench/razoes.h"
#include "llm/anthropic_transport.h"
#include "llm/gemini_transport.h"
#include "llm/http.h"
#include "llm/openai_compat.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <iostream>
#include <map>

namespace {

// Measures how much decoding and JSON work the stream readers add to plain line splitting. Each
// vendor's body is built once, in corpos(), and looked up by name by both benchmarks of that
// vendor. The reader side feeds the body in network-sized chunks through the line splitter and
// then line by line into the vendor's reader, while the floor scans the whole body in one go. main
// registers the pairs under matching names and finds the results by those names afterwards.
constexpr size_t kPedacoDeRede = 16 * 1024;
// A minimum, not an exact size: conteudo() adds whole 41-byte lines until it is reached, so it
// returns 102,301 lines, or 4,194,341 bytes.
constexpr size_t kConteudo = 4 * 1024 * 1024;

std::string conteudo() {
  std::string t;
  const std::string linha = "linha de texto gerado com algum conteudo\n";
  while (t.size() < kConteudo) t += linha;
  return t;
}

// The blank line ends the event. dump() escapes line breaks inside strings, so the payload stays
// on its single data line.
std::string sse(const Json &j) { return "data: " + j.dump() + "\n\n"; }

std::string openai() {
  std::string s;
  for (int i = 0; i < 200; ++i) s += sse({{"choices", {{{"index", 0}, {"delta", {{"content", "Vou escrever. "}}}}}}});
  s += sse({{"choices", {{{"index", 0}, {"delta", {{"tool_calls", {{{"index", 0}, {"id", "c"}, {"type", "function"},
                                                                   {"function", {{"name", "escrever_arquivo"}, {"arguments", ""}}}}}}}}}}}});
  // args is JSON text that travels as a string inside other JSON, so a line break in the file has
  // been escaped twice by the time it is on the wire.
  const std::string args = Json{{"caminho", "a.txt"}, {"conteudo", conteudo()}}.dump();
  // The cuts fall wherever 24 bytes end, even inside an escape: the first line break's backslash
  // is byte 71 of args, counting from 0, the last of the third piece, and its n opens the fourth.
  // The text is ASCII, so no cut splits a character.
  for (size_t i = 0; i < args.size(); i += 24)
    s += sse({{"choices", {{{"index", 0}, {"delta", {{"tool_calls", {{{"index", 0}, {"function", {{"arguments", args.substr(i, 24)}}}}}}}}}}}});
  s += sse({{"choices", {{{"index", 0}, {"delta", Json::object()}, {"finish_reason", "tool_calls"}}}}, {"usage", {{"prompt_tokens", 1}}}});
  return s + "data: [DONE]\n\n";
}

std::string anthropic() {
  auto ev = [](const Json &j) { return "event: " + j["type"].get<std::string>() + "\n" + sse(j); };
  std::string s = ev({{"type", "message_start"}, {"message", {{"id", "m"}, {"type", "message"}, {"role", "assistant"}}}});
  s += ev({{"type", "content_block_start"}, {"index", 0}, {"content_block", {{"type", "text"}, {"text", ""}}}});
  for (int i = 0; i < 200; ++i)
    s += ev({{"type", "content_block_delta"}, {"index", 0}, {"delta", {{"type", "text_delta"}, {"text", "Vou escrever. "}}}});
  s += ev({{"type", "content_block_start"}, {"index", 1}, {"content_block", {{"type", "tool_use"}, {"id", "t"}, {"name", "escrever_arquivo"}, {"input", Json::object()}}}});
  const std::string args = Json{{"caminho", "a.txt"}, {"conteudo", conteudo()}}.dump();
  for (size_t i = 0; i < args.size(); i += 24)
    s += ev({{"type", "content_block_delta"}, {"index", 1}, {"delta", {{"type", "input_json_delta"}, {"partial_json", args.substr(i, 24)}}}});
  s += ev({{"type", "message_delta"}, {"delta", {{"stop_reason", "tool_use"}}}, {"usage", {{"output_tokens", 9}}}});
  return s + ev({{"type", "message_stop"}});
}

std::string gemini() {
  // Lines end in CRLF here, so a split at the line feed alone leaves a carriage return at the end
  // of each line.
  auto parte = [](const Json &p) { return "data: " + Json{{"candidates", {{{"content", {{"role", "model"}, {"parts", {p}}}}}}}}.dump() + "\r\n\r\n"; };
  std::string s;
  for (int i = 0; i < 200; ++i) s += parte({{"text", "Vou escrever. "}});
  // Gemini sends a call whole, in one chunk.
  s += parte({{"functionCall", {{"name", "escrever_arquivo"}, {"args", {{"caminho", "a.txt"}, {"conteudo", conteudo()}}}}}});
  // The call above is one data line of over 4 MB, so it spans more than 256 network chunks.
  return s;
}

const std::map<std::string, std::string> &corpos() {
  // Built on the first call, all three bodies at once; the benchmarks make that call ahead of
  // their timed loops.
  static const std::map<std::string, std::string> c = {{"OpenAi", openai()}, {"Anthropic", anthropic()}, {"Gemini", gemini()}};
  return c;
}

template <typename Leitor> size_t ler(const std::string &corpo) {
  Leitor leitor;
  DivisorDeLinhas divisor;
  std::vector<std::string> linhas;
  std::vector<LlmEvent> eventos;
  size_t n = 0;
  for (size_t i = 0; i < corpo.size(); i += kPedacoDeRede) {
    linhas.clear();
    divisor.alimentar(corpo.data() + i, std::min(kPedacoDeRede, corpo.size() - i), linhas);
    for (const auto &l : linhas) {
      eventos.clear();
      leitor.linha(l, eventos);
      n += eventos.size();
    }
  }
  linhas.clear();
  divisor.terminar(linhas);
  for (const auto &l : linhas) leitor.linha(l, eventos);
  eventos.clear();
  leitor.fechar(eventos);
  return n + eventos.size();
}

// Counts line feeds, blank lines included; bytes after the last one are not counted, though each
// body here ends in one.
size_t dividir(const std::string &corpo) {
  size_t linhas = 0;
  const char *p = corpo.data(), *fim = p + corpo.size();
  while (p < fim) {
    const char *nl = static_cast<const char *>(std::memchr(p, '\n', size_t(fim - p)));
    if (!nl) break;
    ++linhas;
    p = nl + 1;
  }
  return linhas;
}

template <typename Leitor> void BM_Leitor(benchmark::State &state, const char *nome) {
  const std::string &c = corpos().at(nome);
  for (auto _ : state) benchmark::DoNotOptimize(ler<Leitor>(c));
  state.SetBytesProcessed(int64_t(state.iterations() * c.size()));
}

void BM_Divisor(benchmark::State &state, const char *nome) {
  const std::string &c = corpos().at(nome);
  for (auto _ : state) benchmark::DoNotOptimize(dividir(c));
  state.SetBytesProcessed(int64_t(state.iterations() * c.size()));
}

} // namespace

int main(int argc, char **argv) {
  benchmark::RegisterBenchmark("Leitor/OpenAi", BM_Leitor<LeitorDeStreamOpenAi>, "OpenAi")->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("Divisor/OpenAi", BM_Divisor, "OpenAi")->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("Leitor/Anthropic", BM_Leitor<LeitorDeStreamAnthropic>, "Anthropic")->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("Divisor/Anthropic", BM_Divisor, "Anthropic")->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("Leitor/Gemini", BM_Leitor<LeitorDeStreamGemini>, "Gemini")->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("Divisor/Gemini", BM_Divisor, "Gemini")->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  razoes::Coletor coletor;
  benchmark::RunSpecifiedBenchmarks(&coletor);
  // These names must equal the registered ones, so a vendor added above needs its name here too.
  for (const char *v : {"OpenAi", "Anthropic", "Gemini"})
    coletor.linha((std::string("fluxo ") + v + ", limite = divisor de linhas").c_str(),
                  std::string("Leitor/") + v, std::string("Divisor/") + v, 0);
  benchmark::Shutdown();
  return 0;
}
