#pragma once

// The ratio lines of a benchmark program: our code ("projeto") against the
// plain way of doing the same work ("limite"), printed by the program itself
// whatever Google Benchmark flags it runs with (filters, repetitions,
// aggregates only, another output format).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace razoes {

// Shows the runs as the flags ask (the library's own display reporter) and
// keeps each benchmark's time per iteration, by name without the aggregate
// suffix: the median of the repetitions when aggregates are reported, else
// the mean of its runs.
class Coletor : public benchmark::BenchmarkReporter {
public:
  Coletor() : _tela(benchmark::CreateDefaultDisplayReporter()) {}

  bool ReportContext(const Context &c) override { return _tela->ReportContext(c); }
  void ReportRuns(const std::vector<Run> &runs) override {
    for (const Run &r : runs) {
      if (r.error_occurred) continue;
      const double s = r.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(r.time_unit);
      Tempo &t = _tempos[r.run_name.str()];
      if (r.run_type == Run::RT_Aggregate) {
        if (r.aggregate_name == "median") t.mediana = s;
      } else {
        t.soma += s;
        ++t.n;
      }
    }
    _tela->ReportRuns(runs);
  }
  void Finalize() override { _tela->Finalize(); }

  // Seconds per iteration; nothing when the benchmark did not run.
  std::optional<double> segundos(const std::string &nome) const {
    const auto it = _tempos.find(nome);
    if (it == _tempos.end()) return std::nullopt;
    if (it->second.mediana) return it->second.mediana;
    if (it->second.n == 0) return std::nullopt;
    return it->second.soma / it->second.n;
  }

  // "[bench] <rótulo>: projeto … ms, limite … ms, razão …x (meta até …x)",
  // for a pair that both ran; `por` divides both times (per operation); a
  // `meta` of 0 prints no target.
  bool linha(const char *rotulo, const std::string &projeto, const std::string &limite, double meta,
             double por = 1) const {
    const auto p = segundos(projeto), l = segundos(limite);
    if (!p || !l || *l <= 0) return false;
    const double razao = *p / *l;
    std::printf("[bench] %s: projeto %.4f ms, limite %.4f ms, razão %.2fx", rotulo, *p * 1e3 / por,
                *l * 1e3 / por, razao);
    if (meta > 0)
      std::printf(" (meta até %.2fx) %s", meta, razao <= meta ? "ok" : "ACIMA DA META");
    std::printf("\n");
    std::fflush(stdout);
    return true;
  }

private:
  struct Tempo {
    std::optional<double> mediana;
    double soma = 0;
    int n = 0;
  };
  benchmark::BenchmarkReporter *_tela; // the library's, never freed by it or us
  std::map<std::string, Tempo> _tempos;
};

} // namespace razoes
