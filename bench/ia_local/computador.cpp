// Runs once by hand: `bench_computador`. Prints, with their ratios:
// - the header of a GGUF file with a 150,000-token vocabulary read by
//   LeitorGguf, beside gguf-py's GGUFReader on the same file (the reference)
//   and a plain read of the same bytes (the floor);
// - the hardware analysis of this machine, beside a shell script that runs
//   the same probes one after another (the floor);
// - 19 models' figures judged 1,000 times, beside the same arithmetic
//   without the texts (the floor).
// No figure is asserted. Needs the cache scripts/setup fills (gguf-py).
#include "data/base/numeros.h"
#include "ia_local/analisador_do_computador.h"
#include "ia_local/cabimento.h"
#include "ia_local/leitor_gguf.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>

namespace {

template <typename T> T esperar(QCoro::Task<T> &&t) { return QCoro::waitFor(std::move(t)); }

QString python(const QStringList &argumentos) {
  QProcess p;
  QProcessEnvironment amb = QProcessEnvironment::systemEnvironment();
  amb.insert(QStringLiteral("PYTHONPATH"), QStringLiteral(VEXORA_CACHE_DO_MOTOR "/gguf-py"));
  p.setProcessEnvironment(amb);
  p.start(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral(VEXORA_CABECALHOS_GGUF)} + argumentos);
  p.waitForFinished(600000);
  return QString::fromUtf8(p.readAllStandardOutput());
}

// The best of `n` runs, in seconds.
template <typename F> double melhor(int n, F f) {
  double m = 1e300;
  for (int i = 0; i < n; ++i) {
    QElapsedTimer t;
    t.start();
    f();
    m = std::min(m, double(t.nsecsElapsed()) / 1e9);
  }
  return m;
}

void linha(const char *nome, double projeto, double outro, const char *qual) {
  std::printf("%-34s %10.4f s  %s %10.4f s  razão %.3g\n", nome, projeto, qual, outro, projeto / outro);
}

} // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  QTemporaryDir pasta;

  python({pasta.path()});
  const QString arquivo = pasta.filePath(QStringLiteral("tokenizador.gguf"));
  if (!QFile::exists(arquivo)) {
    std::fprintf(stderr, "gguf-py não escreveu o arquivo: rode scripts/setup\n");
    return 1;
  }
  const double leitor = melhor(10, [&] { LeitorGguf::lerAgora(arquivo); });
  const double referencia = python({QStringLiteral("--tempo"), arquivo}).trimmed().toDouble();
  const double bytes = melhor(10, [&] {
    QFile f(arquivo);
    f.open(QIODevice::ReadOnly);
    while (!f.read(1048576).isEmpty()) {
    }
  });
  std::printf("cabeçalho GGUF (150.000 tokens, %lld bytes)\n", qlonglong(QFileInfo(arquivo).size()));
  linha("  LeitorGguf", leitor, referencia, "GGUFReader");
  linha("  LeitorGguf", leitor, bytes, "leitura simples");

  const AnalisadorDoComputador real = AnalisadorDoComputador::real();
  const double analise = melhor(5, [&] { esperar(real.analisar(pasta.path())); });
  const QString probes = QStringLiteral(
      "cat /proc/meminfo /proc/cpuinfo >/dev/null; nvidia-smi --query-gpu=name,memory.total,memory.free "
      "--format=csv,noheader,nounits 2>/dev/null; lspci -mm >/dev/null 2>&1; "
      "for i in 0 1 2 3 4 5 6 7; do cat /sys/class/drm/card$i/device/vendor 2>/dev/null; done; "
      "df -Pk -- \"$1\" >/dev/null; uname -m >/dev/null");
  const double script = melhor(5, [&] {
    QProcess p;
    p.start(QStringLiteral("sh"), {QStringLiteral("-c"), probes, QStringLiteral("sh"), pasta.path()});
    p.waitForFinished();
  });
  std::printf("análise do computador\n");
  linha("  analisar", analise, script, "script de shell");

  const PerfilDoComputador perfil = esperar(real.analisar(pasta.path()));
  QList<FichaDoModelo> modelos;
  const char *tags[] = {"Q4_K_M", "Q8_0", "Q3_K_M", "Q5_K_M", "IQ4_XS", "BF16", "Q6_K"};
  for (int i = 0; i < 19; ++i)
    modelos.append(FichaDoModelo{qint64(300 + i * i * 120) * 1048576, i % 3 ? std::optional<double>(0.5 + i * 1.7) : std::nullopt,
                                          {}, {}, QStringLiteral("modelo-%1.gguf").arg(QLatin1String(tags[i % 7]))});
  int contagem = 0;
  const double vereditos = melhor(5, [&] {
    for (int r = 0; r < 1000; ++r)
      for (const FichaDoModelo &m : modelos) contagem += int(avaliarCabimento(m, perfil, 8192).selo);
  });
  const double aritmetica = melhor(5, [&] {
    const qint64 r = std::max<qint64>(0, perfil.ramTotal - reservaDoSistema(perfil.ramTotal));
    for (int i = 0; i < 1000; ++i)
      for (const FichaDoModelo &m : modelos) {
        const qint64 kv = numeros::multiplicar(m.kvPorTokenEstimado(), 8192);
        const qint64 precisa = numeros::somar(numeros::somar(m.bytes, kv), numeros::arredondar(0.05 * double(m.bytes) + 419430400.0));
        contagem += precisa > r ? 2 : (m.parametrosEstimados() <= 4.5 && perfil.avx2 ? 0 : 1);
      }
  });
  std::printf("vereditos (19 modelos × 1.000, soma %d)\n", contagem);
  linha("  avaliarCabimento", vereditos, aritmetica, "aritmética");
  return 0;
}
