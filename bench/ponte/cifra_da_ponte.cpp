// 10,000 session frames of 8 KiB ("sse" pieces of a streamed answer) sealed
// by the computer and opened by the phone's side, against Python's AES-GCM
// (python3-cryptography) sealing and opening the same frames in its own
// process, JSON and base64url included on both sides.
#include "bench/razoes.h"
#include "ia_local/ponte/ponte_cripto.h"
#include "support/rodar.h"

#include <QCoreApplication>
#include <QProcess>
#include <benchmark/benchmark.h>

namespace {

// Each timed pass seals and opens one fixed frame kQuadros times, so the two benchmarks compare
// whole batches. The C++ side keeps a pair of sessions alive across passes, while the Python side
// starts a new interpreter per pass and reports its own clock. main runs both through one
// collector, which then looks the results up by name.
constexpr int kQuadros = 10000;
const QString kTexto(8192, u'x');

void BM_SessaoCifrada(benchmark::State &estado) {
  const QByteArray segredo(32, 's'), nc(16, 'c'), ns(16, 'n');
  // Both ends get the same nonces and secret and differ only in the last flag, so what pc seals
  // celular can open.
  auto pc = rodar(SessaoCifrada::criar(nc, ns, segredo, true));
  auto celular = rodar(SessaoCifrada::criar(nc, ns, segredo, false));
  const Json quadro{{"op", "sse"}, {"id", "c1"}, {"x", json::u8(kTexto)}};
  for (auto _ : estado)
    for (int i = 0; i < kQuadros; ++i) benchmark::DoNotOptimize(celular->_abrir(pc->_selar(quadro)));
}
BENCHMARK(BM_SessaoCifrada)->Unit(benchmark::kMillisecond)->UseRealTime();

// The loop bound must follow kQuadros: range(1, 10001) gives 10,000 frames. The counter makes a
// fresh 12-byte nonce for each frame (4 + 8 bytes). Stripped padding is rebuilt from the length:
// 8221 bytes of JSON plus the 16-byte tag encode to 10983 characters, and -10983 % 4 adds one "=".
const char *kPython = R"(
import base64, json, struct, sys, time
from cryptography.hazmat.primitives.ciphers.aead import AESGCM
k = AESGCM(bytes(32))
quadro = {"op": "sse", "id": "c1", "x": "x" * 8192}
t = time.perf_counter()
for i in range(1, 10001):
    n = struct.pack(">IQ", 2, i)
    selado = base64.urlsafe_b64encode(k.encrypt(n, json.dumps(quadro, separators=(",", ":")).encode(), None)).rstrip(b"=")
    b = base64.urlsafe_b64decode(selado + b"=" * (-len(selado) % 4))
    json.loads(k.decrypt(n, b, None).decode("utf-8"))
print(time.perf_counter() - t)
)";

void BM_PythonAesGcm(benchmark::State &estado) {
  for (auto _ : estado) {
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromLatin1(kPython)});
    p.waitForFinished(120000);
    // The script's own figure is used, so interpreter start-up and imports stay out of the time.
    estado.SetIterationTime(p.readAllStandardOutput().trimmed().toDouble());
  }
}
BENCHMARK(BM_PythonAesGcm)->Unit(benchmark::kMillisecond)->UseManualTime();

} // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  razoes::Coletor coletor;
  benchmark::RunSpecifiedBenchmarks(&coletor);
  // The suffixes come from UseRealTime and UseManualTime; changing either registration changes the
  // name to look up here.
  coletor.linha("10.000 quadros de 8 KiB selados e abertos", "BM_SessaoCifrada/real_time", "BM_PythonAesGcm/manual_time",
                0, kQuadros);
  benchmark::Shutdown();
  return 0;
}
