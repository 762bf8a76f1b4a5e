/*
 * Checks the computer analyser at three levels: text parsers fed literal samples, whole Windows,
 * macOS and Linux branches fed by tables, and the real process runner and file reader. In the
 * branch tests, Falso supplies the program runner, file reader, system name and AVX pair, so a
 * test fills its tables, builds the analyser and passes the task from analisar to rodar for a
 * profile. The later tests start real programs and read /proc, so they need a Linux machine.
 * There, script writes small executables that stand in for probes, and ate waits for a process to
 * vanish.
 */
#include "ia_local/analisador_do_computador.h"

#include "tests/support/rodar.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Readable failures.
void PrintTo(const GpuDetectada &g, std::ostream *os) { *os << json::texto(g.toJson()); }
// GoogleTest finds PrintTo by argument-dependent lookup, so these overloads sit at global scope
// beside the types they print. Inside the unnamed namespace below they would not be found, and a
// failure would show raw bytes.
void PrintTo(const InfoDaCpu &c, std::ostream *os) {
  *os << c.modelo.toStdString() << " " << c.fisicos << "/" << c.logicos << " avx2=" << c.avx2 << " avx512=" << c.avx512;
}

namespace {

constexpr qint64 mib = 1048576;
constexpr qint64 gib = 1073741824;

// An empty `livre` means the free memory is unknown, which is different from 0 bytes free. Both
// sizes are in bytes, so callers multiply by mib or gib.
GpuDetectada gpu(const char *nome, FabricanteGpu f, qint64 vram, std::optional<qint64> livre = {}, bool integrada = false) {
  return GpuDetectada{QString::fromUtf8(nome), f, vram, livre, integrada};
}

// An analyser whose programs and files answer from tables; a program or
// file missing from them is absent. It records every call.
struct Falso {
  // The key is the program name alone: calls to one program with different arguments get the same
  // answer.
  QHash<QString, QString> saidas;
  QHash<QString, QString> arquivos;
  // Each entry is the program followed by its arguments, in call order, including calls to
  // programs that have no answer.
  QList<QStringList> chamadas;
  // The lambdas hold `this`, so the Falso must stay in place and outlive the analyser it returns.
  // The tables are looked up at call time, which lets a test change an answer between two runs of
  // one analyser. `instrucoes` is the pair avx2, avx512 and is copied in.
  AnalisadorDoComputador analisador(const QString &sistema, std::pair<bool, bool> instrucoes = {false, false}) {
    return AnalisadorDoComputador(
        [this](QString programa, QStringList argumentos) -> QCoro::Task<std::optional<QString>> {
          chamadas.append(QStringList{programa} + argumentos);
          const auto it = saidas.constFind(programa);
          co_return it == saidas.constEnd() ? std::nullopt : std::optional<QString>(*it);
        },
        [this](QString caminho) -> QCoro::Task<std::optional<QString>> {
          const auto it = arquivos.constFind(caminho);
          co_return it == arquivos.constEnd() ? std::nullopt : std::optional<QString>(*it);
        },
        sistema, [instrucoes] { return instrucoes; });
  }
};

// Writes an executable script into `pasta` under the name of a probe.
QString script(const QTemporaryDir &pasta, const QString &nome, const QByteArray &corpo) {
  // The file is closed before it is made executable and run: closing flushes the text, and Linux
  // refuses to execute a file that is still open for writing.
  const QString c = pasta.filePath(nome);
  QFile f(c);
  f.open(QIODevice::WriteOnly);
  f.write("#!/bin/sh\n" + corpo);
  f.close();
  f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  return c;
}

// Waits (events flowing) until the condition holds or `ms` pass.
bool ate(const std::function<bool()> &condicao, int ms = 10000) {
  // The condition is tested before the deadline, so one that already holds succeeds even with `ms`
  // at 0. Each round handles pending events for at most 20 ms, which lets Qt notice things such as
  // a finished child process between two tests.
  QDeadlineTimer prazo(ms);
  while (!condicao()) {
    if (prazo.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

// Four logical processors whose core ids run 0, 1, 0, 1 on one physical id, so the distinct pairs
// give 2 physical cores. The last two blocks have no model name, and only the first has flags, so
// the parser must keep what it found earlier.
const char *cpuinfoDeDoisNucleos =
    "processor\t: 0\nmodel name\t: Intel(R) Core(TM) i5 CPU\nphysical id\t: 0\ncore id\t\t: 0\ncpu cores\t: 2\n"
    "flags\t\t: fpu sse2 avx avx2 fma\n\n"
    "processor\t: 1\nmodel name\t: Intel(R) Core(TM) i5 CPU\nphysical id\t: 0\ncore id\t\t: 1\n\n"
    "processor\t: 2\nphysical id\t: 0\ncore id\t\t: 0\n\n"
    "processor\t: 3\nphysical id\t: 0\ncore id\t\t: 1\n";

} // namespace

TEST(PerfilDoComputador, MelhorGpuTemNvidiaEJson) {
  PerfilDoComputador p;
  // A and C tie at 8 GiB and the first one listed wins. B has as much memory but is marked
  // integrated, which rules it out as best card, while it still counts for temNvidia.
  p.gpus = {gpu("Intel UHD", FabricanteGpu::intel, 0, {}, true), gpu("A", FabricanteGpu::amd, 8 * gib),
            gpu("B", FabricanteGpu::nvidia, 8 * gib, 7 * gib, true), gpu("C", FabricanteGpu::amd, 8 * gib)};
  ASSERT_TRUE(p.melhorGpu());
  EXPECT_EQ(p.melhorGpu()->nome, QStringLiteral("A"));
  EXPECT_TRUE(p.temNvidia());
  // An integrated card is not offered as best even when it is the only one and reports 2 GiB.
  p.gpus = {gpu("Intel UHD", FabricanteGpu::intel, 2 * gib, {}, true)};
  EXPECT_FALSE(p.melhorGpu());
  EXPECT_FALSE(p.temNvidia());

  p.sistema = QStringLiteral("linux");
  p.arquitetura = QStringLiteral("x64");
  // The text is compared whole, so key order matters too. Unset optionals leave no key at all:
  // neither discoLivre nor vramLivre appears here, and both show up once they are given values
  // below. Core counts start at 1, not 0.
  EXPECT_EQ(json::texto(p.toJson()),
            R"({"sistema":"linux","arquitetura":"x64","ramTotal":0,"ramLivre":0,"cpu":"","nucleosFisicos":1,)"
            R"("nucleosLogicos":1,"avx2":false,"avx512":false,"appleSilicon":false,"gpus":[{"nome":"Intel UHD",)"
            R"("fabricante":"intel","vram":2147483648,"integrada":true}]})");
  p.discoLivre = 5;
  p.gpus = {gpu("N", FabricanteGpu::nvidia, 1, 1)};
  EXPECT_EQ(p.toJson()["discoLivre"], 5);
  EXPECT_EQ(p.toJson()["gpus"][0]["vramLivre"], 1);
}

TEST(AnalisadorDoComputador, FabricanteEPlacaIntegradaPeloNome) {
  EXPECT_EQ(fabricantePeloNome(QStringLiteral("Quadro RTX 4000")), FabricanteGpu::nvidia);
  EXPECT_EQ(fabricantePeloNome(QStringLiteral("ATI Radeon HD 5770")), FabricanteGpu::amd);
  EXPECT_EQ(fabricantePeloNome(QStringLiteral("Apple M2 Pro")), FabricanteGpu::apple);
  EXPECT_EQ(fabricantePeloNome(QStringLiteral("Matrox G200")), FabricanteGpu::outra);
  EXPECT_EQ(fabricantePeloNome(QStringLiteral("Intel(R) Iris Xe")), FabricanteGpu::intel);
  // Name and memory both decide. "Placa X" says nothing by name, so 256 MiB makes it integrated
  // and 512 MiB does not, while 0 means unknown and is not taken as small. The Radeon(TM) Graphics
  // row has the same 512 MiB yet is integrated by its name, and Arc is kept apart from the other
  // Intel names.
  struct {
    const char *nome;
    qint64 vram;
    bool integrada;
  } casos[] = {
      {"AMD Radeon(TM) Graphics", 512 * mib, true}, {"AMD Radeon RX 7900 XTX", 24 * gib, false},
      {"Placa X", 256 * mib, true},                 {"Placa X", 0, false},
      {"Intel Arc A770", 16 * gib, false},          {"Intel(R) UHD Graphics 620", gib, true},
      {"AMD Radeon Vega 8 Graphics", 2 * gib, true}, {"Placa X", 512 * mib, false},
  };
  for (const auto &c : casos) EXPECT_EQ(pareceIntegrada(QString::fromUtf8(c.nome), c.vram), c.integrada) << c.nome;
}

TEST(AnalisadorDoComputador, NvidiaSmi) {
  // Three of the six lines survive. An empty name, an unreadable total or a single field drops the
  // line, while a missing or unreadable free figure only leaves vramLivre empty. The figures are
  // in MiB, so 16376 becomes 16376 * 1048576 bytes.
  const QList<GpuDetectada> r = lerNvidiaSmi(QStringLiteral("NVIDIA RTX A4000, 16376, 15000\n"
                                                            "NVIDIA T4, 15360\n"
                                                            ", 8000, 100\n"
                                                            "NVIDIA X, [N/A], [N/A]\n"
                                                            "NVIDIA Y, 4096, [N/A]\n"
                                                            "so um campo\n"));
  ASSERT_EQ(r.size(), 3);
  EXPECT_EQ(r[0], gpu("NVIDIA RTX A4000", FabricanteGpu::nvidia, 16376 * mib, 15000 * mib));
  EXPECT_EQ(r[1], gpu("NVIDIA T4", FabricanteGpu::nvidia, 15360 * mib));
  EXPECT_EQ(r[2], gpu("NVIDIA Y", FabricanteGpu::nvidia, 4096 * mib));
  QString muitas;
  for (int i = 0; i < 64; ++i) muitas += QStringLiteral("GPU %1, 1024, 512\n").arg(i);
  EXPECT_EQ(lerNvidiaSmi(muitas).size(), 64);
  // A total no byte count holds stays at the edge instead of wrapping.
  EXPECT_EQ(lerNvidiaSmi(QStringLiteral("G, 9000000000000000, 1"))[0].vram, std::numeric_limits<qint64>::max());
}

TEST(AnalisadorDoComputador, MeminfoCpuinfoEDf) {
  // MemAvailable wins over MemFree when both are present.
  EXPECT_EQ(lerMeminfo(QStringLiteral("MemTotal:       16000 kB\nMemFree:  1000 kB\nMemAvailable:   8000 kB\n")),
            std::make_pair(16000 * 1024LL, 8000 * 1024LL));
  // Without MemAvailable the free figure is MemFree + Buffers + Cached: 1000 + 10 + 200 = 1210 kB.
  // SwapCached must not be mistaken for Cached, or the sum would change by 5.
  EXPECT_EQ(lerMeminfo(QStringLiteral("MemTotal: 16000 kB\nMemFree: 1000 kB\nBuffers: 10 kB\nCached: 200 kB\nSwapCached: 5 kB\n")),
            std::make_pair(16000 * 1024LL, 1210 * 1024LL));
  EXPECT_EQ(lerMeminfo(QString()), std::make_pair(0LL, 0LL));

  EXPECT_EQ(lerCpuinfo(QString::fromUtf8(cpuinfoDeDoisNucleos)),
            (InfoDaCpu{QStringLiteral("Intel(R) Core(TM) i5 CPU"), 2, 4, true, false}));
  // Without core ids: "cpu cores"; without that, the processor count.
  EXPECT_EQ(lerCpuinfo(QStringLiteral("processor: 0\ncpu cores: 6\nprocessor: 1\n")).fisicos, 6);
  EXPECT_EQ(lerCpuinfo(QStringLiteral("processor: 0\nprocessor: 1\nprocessor: 2\nflags: avx512f avx2\n")),
            (InfoDaCpu{QString(), 3, 3, true, true}));
  // Empty input still yields one core and one processor, so users of the counts do not meet a
  // zero.
  EXPECT_EQ(lerCpuinfo(QString()), (InfoDaCpu{QString(), 1, 1, false, false}));
  QString grande;
  // 1024 processors over 4 physical ids (i / 256), with two threads per core (i % 256 / 2), give 4
  // * 128 = 512 cores. Core ids repeat on each physical id, so counting them without the physical
  // id would give 128.
  for (int i = 0; i < 1024; ++i)
    grande += QStringLiteral("processor\t: %1\nphysical id\t: %2\ncore id\t\t: %3\n\n").arg(i).arg(i / 256).arg(i % 256 / 2);
  EXPECT_EQ(lerCpuinfo(grande).logicos, 1024);
  EXPECT_EQ(lerCpuinfo(grande).fisicos, 512);

  // A header alone, a row with too few columns and a figure that is not a number all mean unknown
  // free space, not 0. A valid row gives its fourth column in KiB, turned into bytes, and the
  // blank line after it does no harm.
  EXPECT_EQ(lerDf(QStringLiteral("Filesystem 1024-blocks Used Available Capacity Mounted on\n")), std::nullopt);
  EXPECT_EQ(lerDf(QStringLiteral("Filesystem 1024-blocks Used Available Capacity Mounted on\n/dev/vda1 2000 1000 1000 50% /\n\n")),
            1000 * 1024);
  EXPECT_EQ(lerDf(QStringLiteral("h\n/dev/vda1 2000 1000\n")), std::nullopt);
  EXPECT_EQ(lerDf(QStringLiteral("h\n/dev/vda1 2000 1000 muitos 50% /\n")), std::nullopt);
}

TEST(AnalisadorDoComputador, SysctlVmStatESystemProfiler) {
  // A line is split at its first colon, so a value may hold colons itself. When a key repeats, the
  // last value stands: hw.ncpu ends as 10.
  const auto s = lerSysctl(QStringLiteral("hw.memsize: 17179869184\nmachdep.cpu.brand_string: Apple M2: Pro\nhw.ncpu: 8\nhw.ncpu: 10\nlixo\n"));
  EXPECT_EQ(s.value(QStringLiteral("hw.memsize")), QStringLiteral("17179869184"));
  EXPECT_EQ(s.value(QStringLiteral("machdep.cpu.brand_string")), QStringLiteral("Apple M2: Pro"));
  EXPECT_EQ(s.value(QStringLiteral("hw.ncpu")), QStringLiteral("10"));

  // Free, inactive, speculative and purgeable pages count as available: 10 + 20 + 3 + 1 = 34. The
  // 99 active pages are left out.
  EXPECT_EQ(lerVmStat(QStringLiteral("Mach Virtual Memory Statistics: (page size of 16384 bytes)\nPages free:   10.\n"
                                     "Pages active: 99.\nPages inactive: 20.\nPages speculative: 3.\nPages purgeable: 1.\n")),
            16384LL * 34);
  // Without the header that states the page size, 4096 bytes is assumed.
  EXPECT_EQ(lerVmStat(QStringLiteral("Pages free: 10.\n")), 4096LL * 10);

  // sppci_model is preferred and _name is the fallback, as the third entry shows. A blank name or
  // an entry that is not an object is skipped. Shared memory is read for the Intel card, but the
  // Apple card's "16 GB" is dropped to 0 and the card is marked integrated.
  const QString perfil = QStringLiteral(R"({"SPDisplaysDataType":[
    {"_name":"kHW_AMDRadeonPro5500MItem","sppci_model":"AMD Radeon Pro 5500M","spdisplays_vram":"8 GB"},
    {"sppci_model":"Intel UHD Graphics 630","spdisplays_vram_shared":"1536 MB"},
    {"_name":"Apple M1","spdisplays_vram":"16 GB"},
    {"sppci_model":"  "},
    "texto"]})");
  const QList<GpuDetectada> g = lerSystemProfilerGpu(perfil);
  ASSERT_EQ(g.size(), 3);
  EXPECT_EQ(g[0], gpu("AMD Radeon Pro 5500M", FabricanteGpu::amd, 8 * gib));
  EXPECT_EQ(g[1], gpu("Intel UHD Graphics 630", FabricanteGpu::intel, 1536 * mib, {}, true));
  EXPECT_EQ(g[2], gpu("Apple M1", FabricanteGpu::apple, 0, {}, true));
  EXPECT_TRUE(lerSystemProfilerGpu(QStringLiteral("não é json")).isEmpty());
  EXPECT_TRUE(lerSystemProfilerGpu(QStringLiteral(R"({"SPDisplaysDataType":{}})")).isEmpty());
}

TEST(AnalisadorDoComputador, PerfilDoWindows) {
  const QList<GpuDetectada> nvidia{gpu("NVIDIA GeForce RTX 3060", FabricanteGpu::nvidia, 12 * gib, 11 * gib)};
  // Sizes may come as numbers or as text. The registry figure is preferred to the WMI one, which
  // here stops just below 4 GiB for an 8 GiB card; a registry figure of 0 falls back to WMI.
  // Microsoft's display adapters, the empty name and the stray 7 are left out.
  const QString texto = QStringLiteral(
      R"({"ramTotalKb":16777216,"ramLivreKb":"8388608","cpu":"  AMD Ryzen 7 5800X  ","nucleos":0,"logicos":10000,)"
      R"("gpus":[{"nome":"nvidia geforce rtx 3060","vramWmi":4293918720,"vramRegistro":12884901888},)"
      R"({"nome":"Radeon RX 6600","vramWmi":4293918720,"vramRegistro":8589934592},)"
      R"({"nome":"AMD Radeon(TM) Graphics","vramWmi":536870912,"vramRegistro":0},)"
      R"({"nome":"Microsoft Basic Display Adapter","vramWmi":0},{"nome":"Microsoft Remote Display Adapter"},)"
      R"({"nome":"Microsoft Hyper-V Video"},{"nome":""},{"nome":"Placa 1e300","vramRegistro":1e300,"vramWmi":"77"},7],)"
      R"("discoLivre":1000})");
  const auto p = lerPerfilWindows(texto, QStringLiteral("x64"), true, false, nvidia);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->sistema, QStringLiteral("windows"));
  EXPECT_EQ(p->ramTotal, 16 * gib);
  EXPECT_EQ(p->ramLivre, 8 * gib);
  EXPECT_EQ(p->cpu, QStringLiteral("AMD Ryzen 7 5800X"));
  // Core counts are held between 1 and 4096: the 0 is raised to 1 and the 10000 of logical
  // processors is lowered to 4096.
  EXPECT_EQ(p->nucleosFisicos, 1);
  EXPECT_EQ(p->nucleosLogicos, 4096);
  EXPECT_TRUE(p->avx2);
  EXPECT_EQ(p->discoLivre, 1000);
  ASSERT_EQ(p->gpus.size(), 4);
  // The names match without regard to case, and the nvidia-smi entry then replaces the Windows one
  // whole, which brings in the free memory that Windows did not report.
  EXPECT_EQ(p->gpus[0], nvidia[0]);
  EXPECT_EQ(p->gpus[1], gpu("Radeon RX 6600", FabricanteGpu::amd, 8 * gib));
  EXPECT_EQ(p->gpus[2], gpu("AMD Radeon(TM) Graphics", FabricanteGpu::amd, 512 * mib, {}, true));
  // 1e300 fails the range check and counts as 0; the text "77" is read.
  EXPECT_EQ(p->gpus[3], gpu("Placa 1e300", FabricanteGpu::outra, 77, {}, true));

  // "gpus" as one object; no free space; a shape that is not an object.
  const auto um = lerPerfilWindows(QStringLiteral(R"({"gpus":{"nome":"Arc B580","vramRegistro":12884901888},"discoLivre":0})"),
                                   QStringLiteral("arm64"), false, true);
  // A discoLivre of 0 is read as unknown, so the field stays empty. The missing RAM and CPU keys
  // do not make the profile fail.
  ASSERT_TRUE(um);
  ASSERT_EQ(um->gpus.size(), 1);
  EXPECT_EQ(um->gpus[0].vram, 12 * gib);
  EXPECT_EQ(um->discoLivre, std::nullopt);
  EXPECT_EQ(um->arquitetura, QStringLiteral("arm64"));
  EXPECT_FALSE(lerPerfilWindows(QStringLiteral("[1]"), QStringLiteral("x64"), false, false));
  EXPECT_FALSE(lerPerfilWindows(QStringLiteral("erro"), QStringLiteral("x64"), false, false));
}

TEST(AnalisadorDoComputador, ScriptDoWindowsComAPastaEntreAspasSimples) {
  // The script is built once with a marker as the folder, and the expected scripts below are made
  // by replacing that marker. The count of 1 guards this: a second occurrence would be replaced
  // too and blur the comparison.
  const QString modelo = _scriptWindows(QStringLiteral("__MARCA__"));
  ASSERT_EQ(modelo.count(QStringLiteral("__MARCA__")), 1);
  const auto comPasta = [&modelo](const QString &p) { return QString(modelo).replace(QStringLiteral("__MARCA__"), p); };
  EXPECT_TRUE(modelo.startsWith(QStringLiteral("$ErrorActionPreference = 'SilentlyContinue'\n")));
  EXPECT_TRUE(modelo.contains(QStringLiteral("[System.IO.Path]::GetPathRoot('__MARCA__')")));
  EXPECT_TRUE(modelo.endsWith(QStringLiteral("} | ConvertTo-Json -Compress -Depth 4\n")));
  for (const char *chave : {"ramTotalKb", "ramLivreKb", "cpu", "nucleos", "logicos", "gpus", "discoLivre", "nome", "vramWmi",
                            "vramRegistro", "HardwareInformation.qwMemorySize",
                            "{4d36e968-e325-11ce-bfc1-08002be10318}"})
    EXPECT_TRUE(modelo.contains(QLatin1String(chave))) << chave;

  // An empty folder falls back to the root of drive C.
  EXPECT_EQ(_scriptWindows(QString()), comPasta(QStringLiteral("C:\\")));
  EXPECT_EQ(_scriptWindows(QStringLiteral("D:\\Modelos d'Ana")), comPasta(QStringLiteral("D:\\Modelos d''Ana")));
  // PowerShell also ends a single-quoted string at the four typographic quotes.
  EXPECT_EQ(_scriptWindows(QString::fromUtf8("C:\\a\u2018b\u2019c\u201Ad\u201Be'); calc; ('")),
            comPasta(QString::fromUtf8("C:\\a\u2018\u2018b\u2019\u2019c\u201A\u201Ad\u201B\u201Be''); calc; (''")));
}

TEST(AnalisadorDoComputador, ArquiteturaDoWindows) {
  EXPECT_EQ(arquiteturaDoWindows(QStringLiteral("ARM64")), QStringLiteral("arm64"));
  EXPECT_EQ(arquiteturaDoWindows(QStringLiteral("AMD64")), QStringLiteral("x64"));
  // An empty architecture name counts as x64.
  EXPECT_EQ(arquiteturaDoWindows(QString()), QStringLiteral("x64"));
}

TEST(AnalisadorDoComputador, RamoDoWindowsComSemESaidaEstragada) {
  Falso f;
  // The JSON comes wrapped in line breaks, which must not spoil the parse. Its vramWmi of 1 is
  // there to be overridden by the nvidia-smi row for the same card.
  f.saidas[QStringLiteral("powershell")] =
      QStringLiteral("\r\n{\"ramTotalKb\":8388608,\"ramLivreKb\":4194304,\"cpu\":\"Intel\",\"nucleos\":4,\"logicos\":8,"
                     "\"gpus\":[{\"nome\":\"NVIDIA RTX A4000\",\"vramWmi\":1}],\"discoLivre\":5}\r\n");
  f.saidas[QStringLiteral("nvidia-smi")] = QStringLiteral("NVIDIA RTX A4000, 16376, 15000\n");
  const AnalisadorDoComputador a = f.analisador(QStringLiteral("windows"), {true, false});
  const PerfilDoComputador p = rodar(a.analisar(QStringLiteral("D:\\IA")));
  EXPECT_EQ(p.ramTotal, 8 * gib);
  EXPECT_EQ(p.nucleosFisicos, 4);
  EXPECT_TRUE(p.avx2);
  EXPECT_FALSE(p.avx512);
  ASSERT_EQ(p.gpus.size(), 1);
  EXPECT_EQ(p.gpus[0].vramLivre, 15000 * mib);
  ASSERT_GE(f.chamadas.size(), 2);
  EXPECT_EQ(f.chamadas[0].mid(0, 6), (QStringList{"powershell", "-NoProfile", "-NonInteractive", "-ExecutionPolicy",
                                                   "Bypass", "-Command"}));
  // The script travels as one argument after -Command, and PowerShell is the first program called.
  EXPECT_EQ(f.chamadas[0].value(6), _scriptWindows(QStringLiteral("D:\\IA")));

  // No output: the nvidia-smi cards stay; output that is no object drops them.
  f.saidas.remove(QStringLiteral("powershell"));
  const PerfilDoComputador semSaida = rodar(a.analisar(QString()));
  EXPECT_EQ(semSaida.ramTotal, 0);
  EXPECT_EQ(semSaida.nucleosLogicos, 1);
  EXPECT_EQ(semSaida.discoLivre, std::nullopt);
  EXPECT_EQ(semSaida.gpus.size(), 1);
  f.saidas[QStringLiteral("powershell")] = QStringLiteral("Get-CimInstance : erro");
  // The AVX flags come from the injected function and not from the PowerShell output, so they
  // survive output that cannot be parsed.
  const PerfilDoComputador estragada = rodar(a.analisar(QString()));
  EXPECT_TRUE(estragada.gpus.isEmpty());
  EXPECT_TRUE(estragada.avx2);
}

TEST(AnalisadorDoComputador, RamoDoMacComChipAppleEComIntel) {
  Falso f;
  // hw.optional.arm64 set to 1 selects the Apple path. The card is then named after the CPU brand
  // with " GPU" added, and no system_profiler answer is needed.
  f.saidas[QStringLiteral("sysctl")] = QStringLiteral(
      "hw.memsize: 17179869184\nhw.ncpu: 10\nhw.physicalcpu: 10\nmachdep.cpu.brand_string: Apple M2 Pro\nhw.optional.arm64: 1\n");
  f.saidas[QStringLiteral("vm_stat")] = QStringLiteral("(page size of 16384 bytes)\nPages free: 100.\n");
  f.saidas[QStringLiteral("df")] = QStringLiteral("h\n/dev/disk3 100 50 40 50% /\n");
  const AnalisadorDoComputador a = f.analisador(QStringLiteral("macos"));
  const PerfilDoComputador p = rodar(a.analisar(QStringLiteral("-pasta")));
  EXPECT_TRUE(p.appleSilicon);
  EXPECT_EQ(p.arquitetura, QStringLiteral("arm64"));
  EXPECT_EQ(p.ramTotal, 16 * gib);
  EXPECT_EQ(p.ramLivre, 16384 * 100);
  EXPECT_EQ(p.gpus, (QList<GpuDetectada>{gpu("Apple M2 Pro GPU", FabricanteGpu::apple, 0, {}, true)}));
  EXPECT_EQ(p.discoLivre, 40 * 1024);
  // The "--" ends the options, so a folder whose name starts with a dash is still taken as a path
  // by df.
  EXPECT_EQ(f.chamadas.last(), (QStringList{"df", "-Pk", "--", "-pasta"}));

  // Without the arm64 key the machine counts as Intel and x64. A memory size that is not a number
  // gives 0, and AVX2 is taken from its own sysctl key.
  f.saidas[QStringLiteral("sysctl")] = QStringLiteral("hw.memsize: x\nhw.optional.avx2_0: 1\n");
  f.saidas[QStringLiteral("system_profiler")] = QStringLiteral("{não é json");
  const PerfilDoComputador intel = rodar(a.analisar(QString()));
  EXPECT_FALSE(intel.appleSilicon);
  EXPECT_EQ(intel.arquitetura, QStringLiteral("x64"));
  EXPECT_EQ(intel.ramTotal, 0);
  EXPECT_TRUE(intel.avx2);
  EXPECT_EQ(intel.nucleosFisicos, 1);
  EXPECT_TRUE(intel.gpus.isEmpty());
  // The df answer is still in the table, so the missing figure comes from the empty folder passed
  // to analisar.
  EXPECT_EQ(intel.discoLivre, std::nullopt);
}

TEST(AnalisadorDoComputador, RamoDoLinuxComPlacasNoSysfs) {
  Falso f;
  f.arquivos[QStringLiteral("/proc/meminfo")] = QStringLiteral("MemTotal: 16777216 kB\nMemAvailable: 4194304 kB\n");
  f.arquivos[QStringLiteral("/proc/cpuinfo")] = QString::fromUtf8(cpuinfoDeDoisNucleos);
  f.saidas[QStringLiteral("nvidia-smi")] = QStringLiteral("NVIDIA GeForce RTX 4090, 24564, 20000\n");
  // Only display devices with quoted fields may supply names. The unquoted line and the Ethernet
  // controller must be passed over, or names would land on the wrong cards.
  f.saidas[QStringLiteral("lspci")] = QStringLiteral(
      "00:02.0 \"VGA compatible controller\" \"Intel Corporation\" \"Alder Lake-P GT2\" -r0c \"\" \"\"\n"
      "01:00.0 \"VGA compatible controller\" \"NVIDIA Corporation\" \"AD102\" -ra1 \"\" \"\"\n"
      "03:00.0 \"Display controller\" \"Advanced Micro Devices, Inc. [AMD/ATI]\" \"Navi 33\" \"\" \"\"\n"
      "04:00.0 VGA compatible controller sem aspas\n"
      "05:00.0 \"Ethernet controller\" \"Intel Corporation\" \"I225\"\n");
  // There is no card3, so the scan must go on past a gap to reach card4. Its vendor is not a
  // recognised one, and its value has no line break at the end.
  for (const auto &[n, vendor] : {std::pair{0, "0x8086\n"}, std::pair{1, "0x10de\n"}, std::pair{2, "0x1002\n"}, std::pair{4, "0x1af4"}})
    f.arquivos[QStringLiteral("/sys/class/drm/card%1/device/vendor").arg(n)] = QString::fromLatin1(vendor);
  // Free memory on this card is total minus used: 8 GiB - 1 GiB = 7 GiB.
  f.arquivos[QStringLiteral("/sys/class/drm/card2/device/mem_info_vram_total")] = QStringLiteral("8589934592\n");
  f.arquivos[QStringLiteral("/sys/class/drm/card2/device/mem_info_vram_used")] = QStringLiteral("1073741824\n");
  f.saidas[QStringLiteral("uname")] = QStringLiteral("aarch64\n");
  const AnalisadorDoComputador a = f.analisador(QStringLiteral("linux"));
  const PerfilDoComputador p = rodar(a.analisar(QStringLiteral("/modelos")));
  EXPECT_EQ(p.sistema, QStringLiteral("linux"));
  EXPECT_EQ(p.arquitetura, QStringLiteral("arm64"));
  EXPECT_EQ(p.ramLivre, 4 * gib);
  EXPECT_EQ(p.nucleosFisicos, 2);
  EXPECT_TRUE(p.avx2);
  EXPECT_EQ(p.discoLivre, std::nullopt);
  // The nvidia-smi cards come first and the sysfs cards follow by card number. card1 is missing
  // from the sysfs part because nvidia-smi already listed it; adding it again would show one card
  // twice. card4 has no lspci name and becomes plain "GPU".
  EXPECT_EQ(p.gpus, (QList<GpuDetectada>{
                        gpu("NVIDIA GeForce RTX 4090", FabricanteGpu::nvidia, 24564 * mib, 20000 * mib),
                        gpu("Intel Corporation Alder Lake-P GT2", FabricanteGpu::intel, 0, {}, true),
                        gpu("Advanced Micro Devices, Inc. [AMD/ATI] Navi 33", FabricanteGpu::amd, 8 * gib, 7 * gib),
                        gpu("GPU", FabricanteGpu::outra, 0),
                    }));
  // Without nvidia-smi the sysfs card is listed by its lspci name.
  f.saidas.remove(QStringLiteral("nvidia-smi"));
  // With false the NVIDIA card in sysfs is kept, so all four appear and card1 lands at index 1.
  const QList<GpuDetectada> semSmi = rodar(a._gpusLinuxSysfs(false));
  ASSERT_EQ(semSmi.size(), 4);
  EXPECT_EQ(semSmi[1].nome, QStringLiteral("NVIDIA Corporation AD102"));
}

// The real probes of this machine, through the real runner.
TEST(AnalisadorDoComputador, RamoDoLinuxDeVerdadeNestaMaquina) {
  QTemporaryDir pasta;
  const PerfilDoComputador p = rodar(AnalisadorDoComputador::real().analisar(pasta.path()));
  QFile meminfo(QStringLiteral("/proc/meminfo"));
  ASSERT_TRUE(meminfo.open(QIODevice::ReadOnly));
  const auto [total, livre] = lerMeminfo(QString::fromUtf8(meminfo.readAll()));
  EXPECT_EQ(p.sistema, QStringLiteral("linux"));
  // Total memory can be compared exactly with a second reading, but free memory moves between the
  // two, so it is only required to be above 0.
  EXPECT_EQ(p.ramTotal, total);
  EXPECT_GT(p.ramLivre, 0);
  QFile cpuinfo(QStringLiteral("/proc/cpuinfo"));
  ASSERT_TRUE(cpuinfo.open(QIODevice::ReadOnly));
  const InfoDaCpu cpu = lerCpuinfo(QString::fromUtf8(cpuinfo.readAll()));
  EXPECT_EQ(InfoDaCpu({p.cpu, p.nucleosFisicos, p.nucleosLogicos, p.avx2, p.avx512}), cpu);
  EXPECT_FALSE(p.cpu.isEmpty());
  ASSERT_TRUE(p.discoLivre);
  // Other tests write meanwhile: near enough to tell KiB from bytes.
  EXPECT_NEAR(double(*p.discoLivre), double(QStorageInfo(pasta.path()).bytesAvailable()), 2.0 * gib);
  // A folder that went away has no free space; a file stands for its volume.
  AnalisadorDoComputador a = AnalisadorDoComputador::real();
  EXPECT_EQ(rodar(a.analisar(pasta.filePath(QStringLiteral("apagada")))).discoLivre, std::nullopt);
  QFile arquivo(pasta.filePath(QStringLiteral("arquivo")));
  ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
  arquivo.close();
  EXPECT_TRUE(rodar(a.analisar(arquivo.fileName())).discoLivre);
  // The empty card list is checked only where neither card0 nor nvidia-smi exists, since what a
  // machine with a card should report is not known here.
  const bool semPlaca = !QFileInfo::exists(QStringLiteral("/sys/class/drm/card0")) &&
                        QStandardPaths::findExecutable(QStringLiteral("nvidia-smi")).isEmpty();
  if (semPlaca) {
    EXPECT_TRUE(p.gpus.isEmpty());
  }
  QProcess uname;
  uname.start(QStringLiteral("uname"), {QStringLiteral("-m")});
  uname.waitForFinished();
  EXPECT_EQ(p.arquitetura, uname.readAll().contains("aarch64") ? QStringLiteral("arm64") : QStringLiteral("x64"));
}

TEST(AnalisadorDoComputador, ExecutarDeVerdadeSaidaCodigoEUtf8) {
  QTemporaryDir pasta;
  const auto executar = [](const QString &programa, const QStringList &args = {}) {
    return rodar(AnalisadorDoComputador::_executarDeVerdade(programa, args));
  };
  // Arguments reach the program as they are: no shell reads them.
  EXPECT_EQ(executar(QStringLiteral("printf"), {QStringLiteral("%s|"), QStringLiteral("$HOME; echo x")}),
            QStringLiteral("$HOME; echo x|"));
  EXPECT_EQ(executar(QStringLiteral("nao-existe-este-programa")), std::nullopt);
  // A failing exit code with no output gives no value, but text printed before the failure is
  // kept, as the next check shows.
  EXPECT_EQ(executar(script(pasta, QStringLiteral("falha-muda"), "exit 3\n")), std::nullopt);
  EXPECT_EQ(executar(script(pasta, QStringLiteral("falha-com-texto"), "echo parcial; exit 3\n")), QStringLiteral("parcial\n"));
  // The octal 351 is a lone byte 0xE9, which is not valid UTF-8, so the whole output is refused.
  EXPECT_EQ(executar(script(pasta, QStringLiteral("latin1"), "printf '\\351'\n")), std::nullopt);
  // Standard error is not part of the result. A program that succeeds without output gives an
  // empty string, which differs from no value.
  EXPECT_EQ(executar(script(pasta, QStringLiteral("erro"), "echo so-no-erro >&2\n")), QString());
  // An endless output is cut off and ended, not kept.
  EXPECT_EQ(executar(QStringLiteral("yes")), std::nullopt);
}

// A probe past its time is ended, not left running.
TEST(AnalisadorDoComputador, SondaQuePassaDoPrazoEEncerrada) {
  QTemporaryDir pasta;
  const QString pid = pasta.filePath(QStringLiteral("pid"));
  // The shell writes its own process id and then exec replaces it with sleep under the same id, so
  // the file names the very process that must be ended.
  const QString preso = script(pasta, QStringLiteral("nvidia-smi"),
                               "echo $$ > '" + pid.toUtf8() + "'\nexec sleep 30\n");
  const auto r = rodar(AnalisadorDoComputador::_executarDeVerdade(preso, {}, std::chrono::seconds(3)));
  EXPECT_EQ(r, std::nullopt);
  QFile f(pid);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QString proc = QStringLiteral("/proc/") + QString::fromUtf8(f.readAll()).trimmed();
  // The entry in /proc goes away once the process has ended and been reaped, so the wait keeps
  // events flowing. At most 3 + 10 seconds pass, well short of the 30 of sleep, so a natural end
  // cannot satisfy the check.
  EXPECT_TRUE(ate([&proc] { return !QFileInfo::exists(proc); })) << proc.toStdString();
}

TEST(AnalisadorDoComputador, LerDeVerdade) {
  QTemporaryDir pasta;
  EXPECT_EQ(rodar(AnalisadorDoComputador::_lerDeVerdade(pasta.filePath(QStringLiteral("nao")))), std::nullopt);
  QFile f(pasta.filePath(QStringLiteral("a")));
  f.open(QIODevice::WriteOnly);
  f.write("MemTotal: 1 kB\n");
  f.close();
  EXPECT_EQ(rodar(AnalisadorDoComputador::_lerDeVerdade(f.fileName())), QStringLiteral("MemTotal: 1 kB\n"));
  // Files in /proc report a size of 0, so the reader has to read to the end instead of relying on
  // the size.
  EXPECT_TRUE(rodar(AnalisadorDoComputador::_lerDeVerdade(QStringLiteral("/proc/cpuinfo")))->contains(QLatin1String("processor")));
}

// Fake nvidia-smi and lspci run as real programs through the real runner,
// the rest of the Linux branch from this machine.
TEST(AnalisadorDoComputador, PlacaNvidiaDeProgramasFalsosNoLugarDosReais) {
  QTemporaryDir pasta;
  // The fake exits with 2 and prints nothing unless both arguments match exactly, so a change in
  // the query makes this card disappear and the test fail.
  script(pasta, QStringLiteral("nvidia-smi"),
         "[ \"$1\" = --query-gpu=name,memory.total,memory.free ] && [ \"$2\" = --format=csv,noheader,nounits ] || exit 2\n"
         "echo 'NVIDIA RTX A4000, 16376, 15000'\n");
  script(pasta, QStringLiteral("lspci"),
         "echo '01:00.0 \"VGA compatible controller\" \"NVIDIA Corporation\" \"GA104GL [RTX A4000]\" -ra1 \"\" \"\"'\n");
  AnalisadorDoComputador a = AnalisadorDoComputador::real();
  // Only the runner is replaced; the file reader stays real. Programs without a fake in the
  // folder, such as df, go through under their own name. The lambda holds `pasta` by reference, so
  // the folder must outlive the analyser.
  a.executar = [&pasta](QString programa, QStringList argumentos) {
    const QString falso = pasta.filePath(programa);
    return AnalisadorDoComputador::_executarDeVerdade(QFileInfo::exists(falso) ? falso : programa, argumentos);
  };
  const PerfilDoComputador p = rodar(a.analisar(pasta.path()));
  ASSERT_TRUE(p.melhorGpu());
  EXPECT_EQ(*p.melhorGpu(), gpu("NVIDIA RTX A4000", FabricanteGpu::nvidia, 16376 * mib, 15000 * mib));
  EXPECT_TRUE(p.temNvidia());
  EXPECT_GT(p.ramTotal, 0);
  EXPECT_TRUE(p.discoLivre);
}
