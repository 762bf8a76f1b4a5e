/*
 * Builds a profile of the computer: system, architecture, memory, processor, graphics cards and
 * free disk. The parsers are plain functions from text to values, so they run without touching the
 * machine, while the analyser holds the ways of running a program, reading a file and asking for
 * processor instructions. analisar picks one path by system name, and each path awaits its probes
 * one after another and hands their output to the parsers. A probe that fails counts as empty
 * text, which the parsers turn into zeros, empty lists or unset values, so a profile still comes
 * out.
 */
#include "ia_local/analisador_do_computador.h"

#include "data/base/espera_de_processo.h"
#include "data/base/numeros.h"
#include "data/base/plataforma.h"
#include "ia_local/instrucoes_do_processador.h"

#include <QCoroFuture>
#include <QDebug>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <QtConcurrent>
#include <algorithm>

namespace {

constexpr qint64 kib = 1024;
constexpr qint64 mib = 1048576;
constexpr qint64 gib = 1073741824;
// A probe's output or a system file past this is not what it should be.
constexpr qint64 saidaNoMaximo = 16 * mib;

// With MultilineOption, ^ and $ match at each line of the text. Without it the patterns anchored
// with ^ would find a key only on the very first line of /proc/meminfo or /proc/cpuinfo.
QRegularExpression multilinha(const char *texto) {
  return QRegularExpression(QString::fromUtf8(texto), QRegularExpression::MultilineOption);
}

// A decimal integer of a text; nothing when it does not parse.
std::optional<qint64> inteiroDoTexto(const QString &t) {
  // The whole trimmed text must be the number: " 42 " gives 42, while "42 MB", an empty text or a
  // value past 64 bits gives nothing.
  bool ok = false;
  const qint64 n = t.trimmed().toLongLong(&ok, 10);
  return ok ? std::optional<qint64>(n) : std::nullopt;
}

// A JSON value as an integer: a number within range truncated, a text
// parsed; 0 for anything else (no other value's text is a number).
qint64 inteiroDoJson(const Json &v) {
  if (v.is_number()) return json::comoInteiro(v).value_or(0);
  if (v.is_string()) return inteiroDoTexto(json::qs(v.get<std::string>())).value_or(0);
  return 0;
}

// A missing key and a real zero look the same to the caller, so fields read through here treat 0
// as unknown.
qint64 campo(const Json &o, const char *chave) {
  const auto it = o.find(chave);
  return it == o.end() ? 0 : inteiroDoJson(*it);
}

// A JSON value as text: a string as it is, another value as its JSON text,
// missing or null as empty.
QString textoDoJson(const Json &o, const char *chave) { return json::comoTexto(o, chave, QString()); }

// Lets a failed probe go through the same parser as a good one, as a text in which no key is
// found.
QString comoTextoOuVazio(const std::optional<QString> &t) { return t.value_or(QString()); }

// The pattern must have its digits in group 1. No match, or digits too long for 64 bits, reads as
// 0.
qint64 numeroDoGrupo(const QRegularExpressionMatch &m) {
  return m.hasMatch() ? inteiroDoTexto(m.captured(1)).value_or(0) : 0;
}

} // namespace

QString nomeDe(FabricanteGpu f) {
  switch (f) {
  case FabricanteGpu::nvidia: return QStringLiteral("nvidia");
  case FabricanteGpu::amd: return QStringLiteral("amd");
  case FabricanteGpu::intel: return QStringLiteral("intel");
  case FabricanteGpu::apple: return QStringLiteral("apple");
  case FabricanteGpu::outra: break;
  }
  // Reached for outra and for a value outside the enum. The switch has no default, so compilers
  // that check enum switches can point out a maker added later without a name.
  return QStringLiteral("outra");
}

Json GpuDetectada::toJson() const {
  Json j = Json::object();
  j["nome"] = json::u8(nome);
  j["fabricante"] = json::u8(nomeDe(fabricante));
  j["vram"] = vram;
  // The key is left out when the free memory is unknown, so a reader can tell unknown from a full
  // card, which would be 0.
  if (vramLivre) j["vramLivre"] = *vramLivre;
  j["integrada"] = integrada;
  return j;
}

// Picks the dedicated card with the most memory. Integrated cards and cards whose memory is
// unknown (0) are passed over, so the result can be empty even when gpus is not. The comparison is
// strict, so on a tie the first stays: with 8, 12 and 12 GiB the second card is returned.
std::optional<GpuDetectada> PerfilDoComputador::melhorGpu() const {
  std::optional<GpuDetectada> melhor;
  for (const GpuDetectada &g : gpus)
    if (!g.integrada && g.vram >= 1 && (!melhor || g.vram > melhor->vram)) melhor = g;
  return melhor;
}

bool PerfilDoComputador::temNvidia() const {
  return std::any_of(gpus.begin(), gpus.end(), [](const GpuDetectada &g) { return g.fabricante == FabricanteGpu::nvidia; });
}

Json PerfilDoComputador::toJson() const {
  Json j = Json::object();
  j["sistema"] = json::u8(sistema);
  j["arquitetura"] = json::u8(arquitetura);
  j["ramTotal"] = ramTotal;
  j["ramLivre"] = ramLivre;
  j["cpu"] = json::u8(cpu);
  j["nucleosFisicos"] = nucleosFisicos;
  j["nucleosLogicos"] = nucleosLogicos;
  j["avx2"] = avx2;
  j["avx512"] = avx512;
  j["appleSilicon"] = appleSilicon;
  Json lista = Json::array();
  for (const GpuDetectada &g : gpus) lista.push_back(g.toJson());
  j["gpus"] = std::move(lista);
  // As with vramLivre, an unknown value leaves no key instead of a misleading 0.
  if (discoLivre) j["discoLivre"] = *discoLivre;
  return j;
}

// ---------------------------------------------------------------- parsers

FabricanteGpu fabricantePeloNome(const QString &nome) {
  const QString n = nome.toLower();
  const auto tem = [&n](const char *s) { return n.contains(QLatin1String(s)); };
  if (tem("nvidia") || tem("geforce") || tem("quadro") || tem("rtx")) return FabricanteGpu::nvidia;
  if (tem("amd") || tem("radeon") || tem("ati ")) return FabricanteGpu::amd;
  if (tem("intel")) return FabricanteGpu::intel;
  if (tem("apple")) return FabricanteGpu::apple;
  return FabricanteGpu::outra;
}

// Guesses from the name first and from the memory size last. "Intel Arc A770" leaves at the first
// test as dedicated, "Intel UHD Graphics 630" is integrated by the second, and "AMD Radeon
// Graphics" by the pattern.
bool pareceIntegrada(const QString &nome, qint64 vram) {
  const QString n = nome.toLower();
  // Has to come before the Intel test, which would otherwise claim every Arc card whose name also
  // says Intel.
  if (n.contains(QLatin1String("arc ")) && !n.contains(QLatin1String("graphics"))) return false;
  if (n.contains(QLatin1String("intel"))) return true;
  static const QRegularExpression graficosAmd(QString::fromUtf8(R"(radeon\(tm\) graphics|radeon graphics|vega \d+ graphics)"));
  if (graficosAmd.match(n).hasMatch()) return true;
  // Only a known size counts: 256 MiB means integrated, while 0 means the size could not be read
  // and proves nothing, so the card is then taken as dedicated.
  return vram > 0 && vram < 512 * mib;
}

// Returns total and available memory in bytes, in that order; a missing line counts as 0. The ^ in
// the patterns matters: without it "Cached:" would also match inside "SwapCached:".
std::pair<qint64, qint64> lerMeminfo(const QString &texto) {
  static const QRegularExpression reTotal = multilinha(R"(^MemTotal:\s+(\d+)\s*kB)");
  static const QRegularExpression reDisponivel = multilinha(R"(^MemAvailable:\s+(\d+)\s*kB)");
  static const QRegularExpression reLivre = multilinha(R"(^MemFree:\s+(\d+)\s*kB)");
  static const QRegularExpression reCache = multilinha(R"(^Cached:\s+(\d+)\s*kB)");
  static const QRegularExpression reBuffers = multilinha(R"(^Buffers:\s+(\d+)\s*kB)");
  const auto valor = [&texto](const QRegularExpression &re) {
    return numeros::multiplicar(numeroDoGrupo(re.match(texto)), kib);
  };
  const qint64 total = valor(reTotal);
  qint64 livre = valor(reDisponivel);
  // Used when MemAvailable is absent, as on old kernels: free memory plus what the kernel can give
  // back from its caches. With MemFree 1000, Cached 2000 and Buffers 500 kB the result is 3500 *
  // 1024 = 3584000 bytes.
  if (livre == 0) livre = numeros::somar(numeros::somar(valor(reLivre), valor(reCache)), valor(reBuffers));
  return {total, livre};
}

// The text holds one block per logical processor. Logical processors are counted by their
// "processor" lines, physical cores by the distinct pairs of socket and core, since two threads of
// one core repeat the same pair.
InfoDaCpu lerCpuinfo(const QString &texto) {
  InfoDaCpu r;
  static const QRegularExpression reModelo = multilinha(R"(^model name\s*:\s*(.+)$)");
  static const QRegularExpression reProcessador = multilinha(R"(^processor\s*:)");
  static const QRegularExpression idFisico = multilinha(R"(^physical id\s*:\s*(\d+))");
  static const QRegularExpression idNucleo = multilinha(R"(^core id\s*:\s*(\d+))");
  static const QRegularExpression reNucleos = multilinha(R"(^cpu cores\s*:\s*(\d+))");
  static const QRegularExpression reFlags = multilinha(R"(^flags\s*:\s*(.+)$)");
  const QRegularExpressionMatch modelo = reModelo.match(texto);
  if (modelo.hasMatch()) r.modelo = modelo.captured(1).trimmed();
  qint64 logicos = 0;
  for (auto it = reProcessador.globalMatch(texto); it.hasNext(); it.next()) ++logicos;

  // Keys have the form "socket:core". The socket is part of the key because core numbers start
  // again on each one: "0:3" and "1:3" are two cores.
  QSet<QString> pares;
  std::optional<QString> fisico;
  for (const QString &linha : texto.split(QLatin1Char('\n'))) {
    const QRegularExpressionMatch f = idFisico.match(linha);
    if (f.hasMatch()) {
      // Remembered for the "core id" line that follows in the same block, so the lines must be
      // walked in order. A core seen before any socket line is put in socket "0".
      fisico = f.captured(1);
      continue;
    }
    const QRegularExpressionMatch c = idNucleo.match(linha);
    if (c.hasMatch()) pares.insert(fisico.value_or(QStringLiteral("0")) + QLatin1Char(':') + c.captured(1));
  }
  qint64 fisicos = pares.size();
  // Some processors and virtual machines list no core ids. Then the first "cpu cores" line is
  // used, and without it the logical count, as if each core ran one thread.
  if (pares.isEmpty()) {
    const QRegularExpressionMatch cores = reNucleos.match(texto);
    const std::optional<qint64> n = cores.hasMatch() ? inteiroDoTexto(cores.captured(1)) : std::nullopt;
    fisicos = n.value_or(logicos);
  }
  // A count an int cannot hold is read as the most it can.
  r.fisicos = int(std::clamp<qint64>(fisicos, 1, std::numeric_limits<int>::max()));
  // The lower bound makes an empty or unreadable cpuinfo report one processor, so neither count is
  // ever 0.
  r.logicos = int(std::clamp<qint64>(logicos, 1, std::numeric_limits<int>::max()));

  const QRegularExpressionMatch flags = reFlags.match(texto);
  if (flags.hasMatch()) {
    // Splitting gives whole-word comparison: the list must hold exactly "avx512f", the base set of
    // AVX-512, and a flag such as "avx512bw" does not count for it. The first processor's flags
    // stand for all of them.
    const QStringList lista = flags.captured(1).split(QLatin1Char(' '));
    r.avx2 = lista.contains(QLatin1String("avx2"));
    r.avx512 = lista.contains(QLatin1String("avx512f"));
  }
  return r;
}

// Expects one card per line as name, total and free in MiB, without header or units, which is what
// _nvidiaSmi asks for. "NVIDIA GeForce RTX 3060, 12288, 11000" gives 12288 * 1048576 = 12884901888
// bytes in total.
QList<GpuDetectada> lerNvidiaSmi(const QString &texto) {
  QList<GpuDetectada> r;
  for (const QString &linha : texto.split(QLatin1Char('\n'))) {
    QStringList campos = linha.split(QLatin1Char(','));
    for (QString &c : campos) c = c.trimmed();
    if (campos.size() < 2 || campos.at(0).isEmpty()) continue;
    const std::optional<qint64> total = inteiroDoTexto(campos.at(1));
    // A line whose total is not a number, such as an error message or "[N/A]", is no usable card.
    // An unreadable free value only leaves vramLivre unset.
    if (!total) continue;
    const std::optional<qint64> livre = campos.size() > 2 ? inteiroDoTexto(campos.at(2)) : std::nullopt;
    GpuDetectada g;
    g.nome = campos.at(0);
    g.fabricante = FabricanteGpu::nvidia;
    g.vram = std::max<qint64>(0, numeros::multiplicar(*total, mib));
    if (livre) g.vramLivre = std::max<qint64>(0, numeros::multiplicar(*livre, mib));
    r.append(g);
  }
  return r;
}

// Takes the last non-blank line, so at least a header and one row are needed. From "/dev/sda1 1000
// 400 600 40% /" the fourth field, 600 blocks of 1024 bytes, gives 614400. Relies on the -P and -k
// options passed by _discoLivre.
std::optional<qint64> lerDf(const QString &texto) {
  QStringList linhas;
  for (const QString &l : texto.split(QLatin1Char('\n')))
    if (!l.trimmed().isEmpty()) linhas.append(l);
  if (linhas.size() < 2) return std::nullopt;
  static const QRegularExpression espacos(QStringLiteral("\\s+"));
  const QStringList campos = linhas.last().trimmed().split(espacos, Qt::SkipEmptyParts);
  if (campos.size() < 4) return std::nullopt;
  const std::optional<qint64> blocos = inteiroDoTexto(campos.at(3));
  if (!blocos) return std::nullopt;
  return numeros::multiplicar(*blocos, kib);
}

QHash<QString, QString> lerSysctl(const QString &texto) {
  QHash<QString, QString> r;
  for (const QString &linha : texto.split(QLatin1Char('\n'))) {
    // Only the first colon separates, so a value may hold others. A line without a colon is
    // skipped, and a repeated key keeps its last value.
    const qsizetype i = linha.indexOf(QLatin1Char(':'));
    if (i < 0) continue;
    r.insert(linha.left(i).trimmed(), linha.mid(i + 1).trimmed());
  }
  return r;
}

// Adds the kinds of pages that macOS can hand out again and multiplies by the page size. With
// pages of 16384 bytes and counts of 100, 200, 50 and 10, the result is 360 * 16384 = 5898240
// bytes.
qint64 lerVmStat(const QString &texto) {
  static const QRegularExpression rePagina(QStringLiteral("page size of (\\d+) bytes"));
  const QRegularExpressionMatch m = rePagina.match(texto);
  // The page size is read from the header because it differs between Macs: Apple Silicon uses
  // 16384 bytes, Intel 4096. Without a readable header 4096 is assumed.
  const qint64 pagina = m.hasMatch() ? inteiroDoTexto(m.captured(1)).value_or(4096) : 4096;
  const auto paginas = [&texto](const QString &nome) {
    // Anchored at the start of the line and followed by a colon, so a name cannot match as part of
    // a longer one. The count's trailing full stop stays outside the digits.
    const QRegularExpression re(QLatin1Char('^') + QRegularExpression::escape(nome) + QStringLiteral(R"(:\s+(\d+))"),
                                QRegularExpression::MultilineOption);
    return numeroDoGrupo(re.match(texto));
  };
  qint64 soma = 0;
  for (const char *nome : {"Pages free", "Pages inactive", "Pages speculative", "Pages purgeable"})
    soma = numeros::somar(soma, paginas(QLatin1String(nome)));
  return numeros::multiplicar(pagina, soma);
}

// Text that is not a JSON object, or has no list of displays, gives an empty list; an entry
// without a name is skipped.
QList<GpuDetectada> lerSystemProfilerGpu(const QString &texto) {
  QList<GpuDetectada> r;
  const std::optional<Json> doc = json::ler(texto);
  if (!doc || !doc->is_object()) return r;
  const auto lista = doc->find("SPDisplaysDataType");
  if (lista == doc->end() || !lista->is_array()) return r;
  for (const Json &e : *lista) {
    if (!e.is_object()) continue;
    // The model is preferred, and "_name" is read only when the model's key is absent, not when it
    // is empty.
    const QString nome = (e.contains("sppci_model") ? textoDoJson(e, "sppci_model") : textoDoJson(e, "_name")).trimmed();
    if (nome.isEmpty()) continue;
    const QString textoDaMemoria =
        e.contains("spdisplays_vram") ? textoDoJson(e, "spdisplays_vram") : textoDoJson(e, "spdisplays_vram_shared");
    // Stays 0 when no amount with a unit is found. "1536 MB" becomes 1536 * 1048576 = 1610612736
    // bytes.
    qint64 memoria = 0;
    static const QRegularExpression reMemoria(QStringLiteral("(\\d+)\\s*(GB|MB)"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = reMemoria.match(textoDaMemoria);
    if (m.hasMatch()) {
      const qint64 unidade = m.captured(2).compare(QLatin1String("GB"), Qt::CaseInsensitive) == 0 ? gib : mib;
      memoria = numeros::multiplicar(inteiroDoTexto(m.captured(1)).value_or(0), unidade);
    }
    GpuDetectada g;
    g.nome = nome;
    g.fabricante = fabricantePeloNome(nome);
    const bool apple = g.fabricante == FabricanteGpu::apple;
    const auto compartilhada = e.find("spdisplays_vram_shared");
    // A filled shared-memory key is enough to mark a card as integrated, whatever its name or
    // size.
    g.integrada = apple || (compartilhada != e.end() && !compartilhada->is_null()) || pareceIntegrada(nome, memoria);
    // An Apple GPU has no memory of its own, so any amount reported for it is dropped instead of
    // being counted on top of the system's RAM.
    g.vram = apple ? 0 : memoria;
    r.append(g);
  }
  return r;
}

// Returns nothing only when the text is not a JSON object. Missing fields fall back one by one, so
// even "{}" gives a valid profile with no RAM, one core and the cards passed in nvidia.
std::optional<PerfilDoComputador> lerPerfilWindows(const QString &json, const QString &arquitetura, bool avx2,
                                                   bool avx512, const QList<GpuDetectada> &nvidia) {
  // The parameter has the same name as the namespace. Before "::" the lookup ignores variables, so
  // json::ler still finds the function.
  const std::optional<Json> doc = json::ler(json);
  if (!doc || !doc->is_object()) return std::nullopt;
  const Json &o = *doc;
  PerfilDoComputador p;
  // The nvidia-smi cards go in first and their names into vistos, so the same card listed again by
  // Windows is skipped. Names are compared in lower case, as the two sources may differ in it.
  p.gpus = nvidia;
  QSet<QString> vistos;
  for (const GpuDetectada &g : nvidia) vistos.insert(g.nome.toLower());

  Json adaptadores = Json::array();
  const auto gpus = o.find("gpus");
  // Brings three shapes to one list: a missing key becomes a null that the loop skips, an array is
  // used as it is, and a lone object becomes a list of one.
  if (gpus == o.end()) adaptadores.push_back(nullptr);
  else if (gpus->is_array()) adaptadores = *gpus;
  else adaptadores.push_back(*gpus);
  for (const Json &a : adaptadores) {
    if (!a.is_object()) continue;
    const QString nome = textoDoJson(a, "nome").trimmed();
    if (nome.isEmpty()) continue;
    const QString minusculo = nome.toLower();
    if (vistos.contains(minusculo)) continue;
    const qint64 registro = campo(a, "vramRegistro");
    // The registry value wins because AdapterRAM in WMI is a 32-bit field and cannot express
    // larger cards. With 8589934592 in the registry and 4293918720 in WMI, the card gets its full
    // 8 GiB. WMI is used when the registry gave 0.
    const qint64 vram = std::max<qint64>(0, registro > 0 ? registro : campo(a, "vramWmi"));
    // Adapters of the system, of remote sessions and of virtual machines are not real cards and
    // are left out.
    if (minusculo.contains(QLatin1String("basic display")) || minusculo.contains(QLatin1String("remote display")) ||
        minusculo.contains(QLatin1String("hyper-v")))
      continue;
    vistos.insert(minusculo);
    GpuDetectada g;
    g.nome = nome;
    g.fabricante = fabricantePeloNome(nome);
    g.vram = vram;
    g.integrada = pareceIntegrada(nome, vram);
    p.gpus.append(g);
  }

  p.sistema = QStringLiteral("windows");
  p.arquitetura = arquitetura;
  p.ramTotal = std::max<qint64>(0, numeros::multiplicar(campo(o, "ramTotalKb"), kib));
  p.ramLivre = std::max<qint64>(0, numeros::multiplicar(campo(o, "ramLivreKb"), kib));
  p.cpu = textoDoJson(o, "cpu").trimmed();
  // The lower bound covers a missing field, which campo gives as 0; the upper one keeps an absurd
  // count from overflowing the int.
  p.nucleosFisicos = int(std::clamp<qint64>(campo(o, "nucleos"), 1, 1024));
  p.nucleosLogicos = int(std::clamp<qint64>(campo(o, "logicos"), 1, 4096));
  p.avx2 = avx2;
  p.avx512 = avx512;
  const qint64 disco = campo(o, "discoLivre");
  // The script reports 0 when it cannot measure the disk, so 0 leaves the field unset.
  if (disco >= 1) p.discoLivre = disco;
  return p;
}

// The comparison is case sensitive, fitting the upper-case "ARM64" that Windows sets. Any other
// value, and an unset variable, counts as x64.
QString arquiteturaDoWindows(const QString &processorArchitecture) {
  return processorArchitecture.contains(QLatin1String("ARM")) ? QStringLiteral("arm64") : QStringLiteral("x64");
}

QString _scriptWindows(const QString &pasta) {
  // PowerShell ends a single-quoted string at any of the five quotes, so
  // every one of them is doubled.
  QString seguro;
  // Room for a few doubled quotes without growing the string; more than eight still works.
  seguro.reserve(pasta.size() + 8);
  for (const QChar c : pasta) {
    seguro.append(c);
    if (c == QLatin1Char('\'') || c == QChar(0x2018) || c == QChar(0x2019) || c == QChar(0x201A) || c == QChar(0x201B))
      seguro.append(c);
  }
  // The script takes the root of the path to find the drive, and an empty path has none.
  if (seguro.isEmpty()) seguro = QStringLiteral("C:\\");
  // The keys of the final object are the ones lerPerfilWindows reads, so both must change
  // together. Errors are silenced and the numbers cast, so a query that fails yields 0 or empty
  // fields, not a broken JSON. The deeper -Depth keeps the nested card objects from being
  // flattened to text.
  QString script = QStringLiteral(
      "$ErrorActionPreference = 'SilentlyContinue'\n"
      "$so = Get-CimInstance Win32_OperatingSystem\n"
      "$cpus = @(Get-CimInstance Win32_Processor)\n"
      "$classe = 'HKLM:\\SYSTEM\\CurrentControlSet\\Control\\Class\\{4d36e968-e325-11ce-bfc1-08002be10318}'\n"
      "$drivers = @(Get-ChildItem $classe | Where-Object { $_.PSChildName -like '0*' } | ForEach-Object { Get-ItemProperty $_.PSPath })\n"
      "$gpus = @(Get-CimInstance Win32_VideoController | ForEach-Object {\n"
      "  $nome = $_.Name\n"
      "  $driver = $drivers | Where-Object { $_.DriverDesc -eq $nome } | Select-Object -First 1\n"
      "  $registro = [int64]0\n"
      "  if ($driver -and $driver.'HardwareInformation.qwMemorySize') { $registro = [int64]$driver.'HardwareInformation.qwMemorySize' }\n"
      "  [pscustomobject]@{ nome = $nome; vramWmi = [int64]$_.AdapterRAM; vramRegistro = $registro }\n"
      "})\n"
      "$disco = [int64]0\n"
      "try { $disco = [int64]([System.IO.DriveInfo]::new([System.IO.Path]::GetPathRoot('__PASTA__')).AvailableFreeSpace) } catch { $disco = [int64]0 }\n"
      "[pscustomobject]@{\n"
      "  ramTotalKb = [int64]$so.TotalVisibleMemorySize\n"
      "  ramLivreKb = [int64]$so.FreePhysicalMemory\n"
      "  cpu = [string]($cpus | Select-Object -First 1).Name\n"
      "  nucleos = [int]($cpus | Measure-Object -Property NumberOfCores -Sum).Sum\n"
      "  logicos = [int]($cpus | Measure-Object -Property NumberOfLogicalProcessors -Sum).Sum\n"
      "  gpus = $gpus\n"
      "  discoLivre = $disco\n"
      "} | ConvertTo-Json -Compress -Depth 4\n");
  // The folder lands inside a single-quoted string, which is why its quotes were doubled above:
  // D:\d'arc is written as 'D:\d''arc', and PowerShell reads it back as one path.
  return script.replace(QStringLiteral("__PASTA__"), seguro);
}

// ---------------------------------------------------------------- analyser

AnalisadorDoComputador::AnalisadorDoComputador(Executar executar, Ler ler, QString sistema, Instrucoes instrucoes)
    : executar(std::move(executar)), ler(std::move(ler)), sistema(std::move(sistema)), instrucoes(std::move(instrucoes)) {}

// Connects the analyser to the real machine. The runner is called with two arguments, so the time
// limit is the declared default; the constructor accepts other functions in place of these.
AnalisadorDoComputador AnalisadorDoComputador::real() {
  return AnalisadorDoComputador(
      [](QString programa, QStringList argumentos) { return _executarDeVerdade(std::move(programa), std::move(argumentos)); },
      [](QString caminho) { return _lerDeVerdade(std::move(caminho)); }, plataformaDoPrograma(),
      [] { return _instrucoesPeloKernel32(); });
}

// A system name other than "windows" and "macos" takes the Linux path. The task keeps using this
// object's members after each suspension, so the analyser must outlive it; the folder is taken by
// value and lives in the coroutine's frame.
QCoro::Task<PerfilDoComputador> AnalisadorDoComputador::analisar(QString pasta) const {
  if (sistema == QLatin1String("windows")) {
    PerfilDoComputador p = co_await _windows(pasta);
    co_return p;
  }
  if (sistema == QLatin1String("macos")) {
    PerfilDoComputador p = co_await _mac(pasta);
    co_return p;
  }
  PerfilDoComputador p = co_await _linux(pasta);
  co_return p;
}

// Runs a program and returns its standard output, or nothing when it does not start, runs past the
// limit, writes too much, crashes, writes invalid UTF-8, or fails without output. Each failure is
// only logged, as a missing tool is normal on many machines.
QCoro::Task<std::optional<QString>> AnalisadorDoComputador::_executarDeVerdade(QString programa, QStringList argumentos,
                                                                              std::chrono::milliseconds prazo) {
  const auto indisponivel = [&programa](const QString &erro) {
    qDebug().noquote() << QStringLiteral("[ia-local] ") + programa + QStringLiteral(" indisponível: ") + erro;
  };
  // Released still running (a probe past its time), it is killed and reaped.
  ProcessoFilho p(new QProcess);
  p->setProgram(programa);
  p->setArguments(argumentos);
  // With an empty input a probe that asks a question gets end of file instead of waiting for an
  // answer. The error output is discarded so that it neither mixes with the result nor piles up.
  p->setStandardInputFile(QProcess::nullDevice());
  p->setStandardErrorFile(QProcess::nullDevice());
  QByteArray saida;
  bool demais = false;
  QProcess *bruto = p.get();
  // Gone before the process is released: the reader never outlives this frame.
  QObject contexto;
  // Output is gathered as it arrives so that the size limit acts while the program still runs. The
  // flag keeps kill from being called again for data already on its way.
  QObject::connect(bruto, &QProcess::readyReadStandardOutput, &contexto, [bruto, &saida, &demais] {
    saida += bruto->readAllStandardOutput();
    if (saida.size() > saidaNoMaximo && !demais) {
      demais = true;
      bruto->kill();
    }
  });
  QElapsedTimer relogio;
  relogio.start();
  // Brought into int range before the cast; a negative limit becomes 0.
  const int ms = int(std::clamp<qint64>(prazo.count(), 0, std::numeric_limits<int>::max()));
  p->start();
  const bool iniciou = co_await processoIniciado(bruto, ms);
  if (!iniciou) {
    indisponivel(bruto->errorString());
    co_return std::nullopt;
  }
  // Start and run share one limit: if starting took 300 ms of 10000, 9700 remain. The floor at 0
  // avoids a negative wait, which could be read as no limit.
  const int resta = int(std::max<qint64>(0, ms - relogio.elapsed()));
  const bool terminou = co_await processoTerminado(bruto, resta);
  if (!terminou) {
    indisponivel(QStringLiteral("passou de %1 s").arg(double(ms) / 1000.0));
    co_return std::nullopt;
  }
  // Takes what was still buffered when the program ended, after the last signal.
  saida += bruto->readAllStandardOutput();
  // Tested before the exit status: the kill above also makes the exit abnormal, and the log would
  // then blame a crash instead of the size.
  if (demais) {
    indisponivel(QStringLiteral("saída grande demais"));
    co_return std::nullopt;
  }
  if (bruto->exitStatus() != QProcess::NormalExit) {
    indisponivel(bruto->errorString());
    co_return std::nullopt;
  }
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  // The decoder works only when its result is turned into a QString, so hasError has a meaning
  // only after this line.
  const QString texto = utf8(saida);
  if (utf8.hasError()) {
    indisponivel(QStringLiteral("saída que não é UTF-8"));
    co_return std::nullopt;
  }
  // A nonzero code is accepted when there is output: a probe that answers in part, such as sysctl
  // with a key the machine lacks, still gives useful lines.
  if (bruto->exitCode() != 0 && texto.trimmed().isEmpty()) {
    indisponivel(QStringLiteral("saiu com %1").arg(bruto->exitCode()));
    co_return std::nullopt;
  }
  co_return texto;
}

// Opening and reading block, so they run on a pool thread while the coroutine waits. The path is
// copied into the lambda, which does not depend on the frame.
QCoro::Task<std::optional<QString>> AnalisadorDoComputador::_lerDeVerdade(QString caminho) {
  auto f = QtConcurrent::run([caminho]() -> std::optional<QString> {
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::ReadOnly)) return std::nullopt;
    // Files of /proc and /sys report no size: read to the end, bounded.
    const QByteArray bytes = arquivo.read(saidaNoMaximo + 1);
    // One byte more than the limit was asked for, so a file of exactly 16 MiB passes and a longer
    // one is told apart and refused, not cut short.
    if (arquivo.error() != QFileDevice::NoError || bytes.size() > saidaNoMaximo) return std::nullopt;
    return QString::fromUtf8(bytes);
  });
  const std::optional<QString> r = co_await f;
  co_return r;
}

// The order of the pair is AVX2, then AVX-512, as _windows unpacks it.
std::pair<bool, bool> AnalisadorDoComputador::_instrucoesPeloKernel32() { return instrucoesDoProcessador(); }

// The order of the fields and the missing units are what lerNvidiaSmi expects. Without the tool
// the list is empty, which callers read as no NVIDIA card seen this way.
QCoro::Task<QList<GpuDetectada>> AnalisadorDoComputador::_nvidiaSmi() const {
  // Named first: GCC 12 miscompiles a braced list inside a co_await.
  const QStringList argumentos{QStringLiteral("--query-gpu=name,memory.total,memory.free"),
                               QStringLiteral("--format=csv,noheader,nounits")};
  const std::optional<QString> saida = co_await executar(QStringLiteral("nvidia-smi"), argumentos);
  co_return saida ? lerNvidiaSmi(*saida) : QList<GpuDetectada>();
}

QCoro::Task<std::optional<qint64>> AnalisadorDoComputador::_discoLivre(QString pasta) const {
  // Without a folder there is no disk to ask about, and an empty argument would only make df fail.
  if (pasta.isEmpty()) co_return std::nullopt;
  // "--": a folder that begins with "-" is not read as options.
  const QStringList argumentos{QStringLiteral("-Pk"), QStringLiteral("--"), pasta};
  const std::optional<QString> saida = co_await executar(QStringLiteral("df"), argumentos);
  co_return lerDf(comoTextoOuVazio(saida));
}

QCoro::Task<PerfilDoComputador> AnalisadorDoComputador::_windows(QString pasta) const {
  const QString script = _scriptWindows(pasta);
  const QStringList argumentos{QStringLiteral("-NoProfile"),       QStringLiteral("-NonInteractive"),
                               QStringLiteral("-ExecutionPolicy"), QStringLiteral("Bypass"),
                               QStringLiteral("-Command"),         script};
  const std::optional<QString> saida = co_await executar(QStringLiteral("powershell"), argumentos);
  const QList<GpuDetectada> nvidia = co_await _nvidiaSmi();
  // The function may be unset, and calling an empty std::function throws; both sets then count as
  // absent.
  const auto [avx2, avx512] = instrucoes ? instrucoes() : std::pair<bool, bool>(false, false);
  const QString arquitetura = arquiteturaDoWindows(qEnvironmentVariable("PROCESSOR_ARCHITECTURE"));
  QString texto = comoTextoOuVazio(saida).trimmed();
  // When PowerShell fails, an empty object still lets the profile carry the NVIDIA cards, the
  // architecture and the instruction sets.
  if (texto.isEmpty()) texto = QStringLiteral("{}");
  std::optional<PerfilDoComputador> p = lerPerfilWindows(texto, arquitetura, avx2, avx512, nvidia);
  // Output that is not a JSON object gives no profile. "{}" does parse as one, so p holds a value
  // at the dereference below.
  if (!p) p = lerPerfilWindows(QStringLiteral("{}"), arquitetura, avx2, avx512);
  co_return *p;
}

// Joins two sources: lspci gives readable names, sysfs gives the maker and the memory of each
// card. With nvidiaJaVista set, NVIDIA cards are skipped, since nvidia-smi already listed them and
// they would appear twice.
QCoro::Task<QList<GpuDetectada>> AnalisadorDoComputador::_gpusLinuxSysfs(bool nvidiaJaVista) const {
  // Vendor (lower case) to "vendor device", in first-seen order.
  QList<std::pair<QString, QString>> nomes;
  const QStringList argumentos{QStringLiteral("-mm")};
  const std::optional<QString> lspci = co_await executar(QStringLiteral("lspci"), argumentos);
  static const QRegularExpression tela(QStringLiteral("VGA|3D controller|Display controller"));
  static const QRegularExpression aspas(QStringLiteral("\"([^\"]*)\""));
  for (const QString &linha : comoTextoOuVazio(lspci).split(QLatin1Char('\n'))) {
    if (!tela.match(linha).hasMatch()) continue;
    QStringList campos;
    // lspci -mm quotes its fields: "VGA compatible controller" "Intel Corporation" "UHD Graphics
    // 630" gives class, vendor and device at 0, 1 and 2, so fewer than three is no usable line.
    for (auto it = aspas.globalMatch(linha); it.hasNext();) campos.append(it.next().captured(1));
    if (campos.size() < 3) continue;
    const QString chave = campos.at(1).toLower();
    const QString valor = campos.at(1) + QLatin1Char(' ') + campos.at(2);
    const auto it = std::find_if(nomes.begin(), nomes.end(), [&chave](const auto &e) { return e.first == chave; });
    // One entry per vendor: a later device of the same vendor replaces the text but keeps the
    // entry's place in the search order.
    if (it != nomes.end()) it->second = valor;
    else nomes.append({chave, valor});
  }

  QList<GpuDetectada> r;
  for (int i = 0; i < 8; ++i) {
    const QString base = QStringLiteral("/sys/class/drm/card%1/device").arg(i);
    const std::optional<QString> vendor = co_await ler(base + QStringLiteral("/vendor"));
    // Card numbers may have gaps, so a missing card moves on to the next number instead of ending
    // the search.
    if (!vendor) continue;
    const QString v = vendor->trimmed();
    FabricanteGpu f = FabricanteGpu::outra;
    // These are PCI vendor numbers as the kernel writes them, in lower-case hexadecimal. They
    // decide the maker, and the lspci name only adds to it.
    if (v == QLatin1String("0x1002")) f = FabricanteGpu::amd;
    else if (v == QLatin1String("0x8086")) f = FabricanteGpu::intel;
    else if (v == QLatin1String("0x10de")) f = FabricanteGpu::nvidia;
    if (f == FabricanteGpu::nvidia && nvidiaJaVista) continue;
    const std::optional<QString> textoTotal = co_await ler(base + QStringLiteral("/mem_info_vram_total"));
    const std::optional<QString> textoUsado = co_await ler(base + QStringLiteral("/mem_info_vram_used"));
    // The amdgpu driver provides these files; where they are missing both values are 0, and 0 is
    // kept as unknown memory.
    const qint64 total = inteiroDoTexto(comoTextoOuVazio(textoTotal)).value_or(0);
    const qint64 usado = inteiroDoTexto(comoTextoOuVazio(textoUsado)).value_or(0);

    // "ati" as a word: "Intel Corporation" holds it too, and would name an
    // AMD card after the processor's graphics (then taken as integrated).
    static const QRegularExpression marcaAmd(QStringLiteral("amd|\\bati\\b"));
    static const QRegularExpression marcaIntel(QStringLiteral("intel"));
    static const QRegularExpression marcaNvidia(QStringLiteral("nvidia"));
    // Null for an unknown maker, which skips the name search and ends in the plain "GPU".
    const QRegularExpression *marca = f == FabricanteGpu::amd      ? &marcaAmd
                                      : f == FabricanteGpu::intel  ? &marcaIntel
                                      : f == FabricanteGpu::nvidia ? &marcaNvidia
                                                                   : nullptr;
    QString nome;
    if (marca) {
      const auto it = std::find_if(nomes.begin(), nomes.end(), [marca](const auto &e) { return marca->match(e.first).hasMatch(); });
      if (it != nomes.end()) nome = it->second;
    }
    if (nome.isEmpty()) {
      switch (f) {
      case FabricanteGpu::amd: nome = QStringLiteral("AMD Radeon"); break;
      case FabricanteGpu::intel: nome = QStringLiteral("Intel Graphics"); break;
      case FabricanteGpu::nvidia: nome = QStringLiteral("NVIDIA"); break;
      default: nome = QStringLiteral("GPU"); break;
      }
    }
    GpuDetectada g;
    g.nome = nome;
    g.fabricante = f;
    g.vram = std::max<qint64>(0, total);
    // Free memory is set only when the total is known: 8589934592 in total with 1073741824 used
    // leaves 7516192768. The two files are read at different moments, and the floor at 0 covers a
    // used value above the total.
    if (total > 0) g.vramLivre = std::max<qint64>(0, numeros::somar(total, -usado));
    g.integrada = f == FabricanteGpu::intel || pareceIntegrada(nome, g.vram);
    r.append(g);
  }
  co_return r;
}

// A file that cannot be read gives zeros for memory and one core for the processor, and the other
// probes still run.
QCoro::Task<PerfilDoComputador> AnalisadorDoComputador::_linux(QString pasta) const {
  const std::optional<QString> meminfo = co_await ler(QStringLiteral("/proc/meminfo"));
  const auto [total, livre] = lerMeminfo(comoTextoOuVazio(meminfo));
  const std::optional<QString> cpuinfo = co_await ler(QStringLiteral("/proc/cpuinfo"));
  const InfoDaCpu cpu = lerCpuinfo(comoTextoOuVazio(cpuinfo));
  PerfilDoComputador p;
  // Must run before the sysfs search, which needs to know whether the NVIDIA cards are already in
  // the list.
  p.gpus = co_await _nvidiaSmi();
  const QList<GpuDetectada> outras = co_await _gpusLinuxSysfs(!p.gpus.isEmpty());
  p.gpus += outras;
  p.discoLivre = co_await _discoLivre(pasta);
  const QStringList argumentosDoUname{QStringLiteral("-m")};
  const std::optional<QString> uname = co_await executar(QStringLiteral("uname"), argumentosDoUname);
  const QString maquina = comoTextoOuVazio(uname).trimmed();
  p.sistema = QStringLiteral("linux");
  // Without an answer from uname the text is empty and the architecture falls to x64.
  p.arquitetura = maquina.contains(QLatin1String("aarch64")) || maquina.contains(QLatin1String("arm64"))
                      ? QStringLiteral("arm64")
                      : QStringLiteral("x64");
  p.ramTotal = total;
  p.ramLivre = livre;
  p.cpu = cpu.modelo;
  p.nucleosFisicos = cpu.fisicos;
  p.nucleosLogicos = cpu.logicos;
  p.avx2 = cpu.avx2;
  p.avx512 = cpu.avx512;
  co_return p;
}

// A single sysctl call brings all the processor facts, and the Apple Silicon flag among them
// decides how the graphics are found and which architecture is reported.
QCoro::Task<PerfilDoComputador> AnalisadorDoComputador::_mac(QString pasta) const {
  const QStringList chaves{QStringLiteral("hw.memsize"),
                           QStringLiteral("hw.ncpu"),
                           QStringLiteral("hw.physicalcpu"),
                           QStringLiteral("machdep.cpu.brand_string"),
                           QStringLiteral("hw.optional.arm64"),
                           QStringLiteral("hw.optional.avx2_0"),
                           QStringLiteral("hw.optional.avx512f")};
  const std::optional<QString> saidaSysctl = co_await executar(QStringLiteral("sysctl"), chaves);
  const QHash<QString, QString> s = lerSysctl(comoTextoOuVazio(saidaSysctl));
  const auto inteiro = [&s](const char *chave, qint64 padrao) {
    return inteiroDoTexto(s.value(QLatin1String(chave))).value_or(padrao);
  };
  // A key the machine does not have gives an empty text and so counts as false, as with
  // hw.optional.arm64 on an Intel Mac.
  const auto um = [&s](const char *chave) { return s.value(QLatin1String(chave)) == QLatin1String("1"); };
  PerfilDoComputador p;
  p.sistema = QStringLiteral("macos");
  p.ramTotal = std::max<qint64>(0, inteiro("hw.memsize", 0));
  const QStringList nenhum;
  const std::optional<QString> vmStat = co_await executar(QStringLiteral("vm_stat"), nenhum);
  p.ramLivre = std::max<qint64>(0, lerVmStat(comoTextoOuVazio(vmStat)));
  p.appleSilicon = um("hw.optional.arm64");
  // Points into s, which is const and lives in the coroutine's frame, so it stays valid through
  // the awaits below until its last use.
  const auto marca = s.constFind(QStringLiteral("machdep.cpu.brand_string"));
  // Here the GPU is part of the chip, so its name comes from the processor's, "Apple M1" giving
  // "Apple M1 GPU", and system_profiler is not run. Marked as integrated, it is never the choice
  // of melhorGpu.
  if (p.appleSilicon) {
    GpuDetectada g;
    g.nome = (marca != s.constEnd() ? *marca : QStringLiteral("Apple")) + QStringLiteral(" GPU");
    g.fabricante = FabricanteGpu::apple;
    g.integrada = true;
    p.gpus.append(g);
  } else {
    const QStringList argumentos{QStringLiteral("SPDisplaysDataType"), QStringLiteral("-json")};
    const std::optional<QString> perfil = co_await executar(QStringLiteral("system_profiler"), argumentos);
    if (perfil) p.gpus = lerSystemProfilerGpu(*perfil);
  }
  p.discoLivre = co_await _discoLivre(pasta);
  p.arquitetura = p.appleSilicon ? QStringLiteral("arm64") : QStringLiteral("x64");
  p.cpu = marca != s.constEnd() ? *marca : QString();
  // A missing key gives 1, and the bounds are the same as in the Windows profile.
  p.nucleosFisicos = int(std::clamp<qint64>(inteiro("hw.physicalcpu", 1), 1, 1024));
  p.nucleosLogicos = int(std::clamp<qint64>(inteiro("hw.ncpu", 1), 1, 4096));
  p.avx2 = um("hw.optional.avx2_0");
  p.avx512 = um("hw.optional.avx512f");
  co_return p;
}
