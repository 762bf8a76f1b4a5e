#pragma once

// What this computer can run: memory, processor and instruction sets,
// graphics cards with their video memory, Apple Silicon, and the free space
// where models are kept. One branch per operating system; every probe that
// fails leaves its default, and every parser is a plain function of the
// text it reads.

#include "data/base/json.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <optional>
#include <utility>

enum class FabricanteGpu { nvidia, amd, intel, apple, outra };
// "nvidia", "amd", "intel", "apple" or "outra".
QString nomeDe(FabricanteGpu f);

struct GpuDetectada {
  QString nome;
  FabricanteGpu fabricante = FabricanteGpu::outra;
  // Dedicated video memory; 0 when unknown or shared.
  qint64 vram = 0;
  // Only where the probe measures it (nvidia-smi, Linux sysfs).
  std::optional<qint64> vramLivre;
  bool integrada = false;
  Json toJson() const;
  bool operator==(const GpuDetectada &) const = default;
};

// All sizes in bytes.
struct PerfilDoComputador {
  // "windows", "linux" or "macos": the branch that made it.
  QString sistema;
  // "arm64" or "x64".
  QString arquitetura;
  qint64 ramTotal = 0;
  qint64 ramLivre = 0;
  QString cpu;
  int nucleosFisicos = 1;
  int nucleosLogicos = 1;
  bool avx2 = false;
  bool avx512 = false;
  bool appleSilicon = false;
  QList<GpuDetectada> gpus;
  // Of the volume that holds the analysed folder; absent when unmeasured.
  std::optional<qint64> discoLivre;

  // The graphics card of the computer: the dedicated adapter with the most
  // video memory, the earlier one on a tie.
  std::optional<GpuDetectada> melhorGpu() const;
  bool temNvidia() const;
  Json toJson() const;
  bool operator==(const PerfilDoComputador &) const = default;
};

// The four operations are replaceable (tests); `real()` gives the ones of
// this computer. The analyser must outlive its `analisar`.
class AnalisadorDoComputador {
public:
  using Executar = std::function<QCoro::Task<std::optional<QString>>(QString programa, QStringList argumentos)>;
  using Ler = std::function<QCoro::Task<std::optional<QString>>(QString caminho)>;
  // (AVX2, AVX-512 F), asked of the kernel on Windows.
  using Instrucoes = std::function<std::pair<bool, bool>()>;

  AnalisadorDoComputador(Executar executar, Ler ler, QString sistema, Instrucoes instrucoes);
  static AnalisadorDoComputador real();

  // `pasta`: the folder whose free space is measured. Never fails because
  // of a probe.
  QCoro::Task<PerfilDoComputador> analisar(QString pasta) const;

  Executar executar;
  Ler ler;
  // "windows", "macos"; anything else is handled as Linux.
  QString sistema;
  Instrucoes instrucoes;

  // A program by its bare name, through the search path and no shell: its
  // output, or absent when it could not start, failed with blank output,
  // wrote text that is not UTF-8 or outran `prazo` (it is then ended).
  static QCoro::Task<std::optional<QString>> _executarDeVerdade(QString programa, QStringList argumentos,
                                                                 std::chrono::milliseconds prazo = std::chrono::seconds(20));
  static QCoro::Task<std::optional<QString>> _lerDeVerdade(QString caminho);
  static std::pair<bool, bool> _instrucoesPeloKernel32();

  QCoro::Task<QList<GpuDetectada>> _gpusLinuxSysfs(bool nvidiaJaVista) const;

private:
  QCoro::Task<PerfilDoComputador> _windows(QString pasta) const;
  QCoro::Task<PerfilDoComputador> _linux(QString pasta) const;
  QCoro::Task<PerfilDoComputador> _mac(QString pasta) const;
  QCoro::Task<std::optional<qint64>> _discoLivre(QString pasta) const;
  QCoro::Task<QList<GpuDetectada>> _nvidiaSmi() const;
};

// The PowerShell script of the Windows branch for the folder: one compact
// JSON object on its output.
QString _scriptWindows(const QString &pasta);

// "arm64" or "x64" from the value of PROCESSOR_ARCHITECTURE (empty when unset).
QString arquiteturaDoWindows(const QString &processorArchitecture);

// The parsers.
struct InfoDaCpu {
  QString modelo;
  int fisicos = 1;
  int logicos = 1;
  bool avx2 = false;
  bool avx512 = false;
  bool operator==(const InfoDaCpu &) const = default;
};
// Nothing when the text is not a JSON object.
std::optional<PerfilDoComputador> lerPerfilWindows(const QString &json, const QString &arquitetura, bool avx2,
                                                   bool avx512, const QList<GpuDetectada> &nvidia = {});
// (total, available) memory.
std::pair<qint64, qint64> lerMeminfo(const QString &texto);
InfoDaCpu lerCpuinfo(const QString &texto);
QList<GpuDetectada> lerNvidiaSmi(const QString &texto);
std::optional<qint64> lerDf(const QString &texto);
QHash<QString, QString> lerSysctl(const QString &texto);
qint64 lerVmStat(const QString &texto);
QList<GpuDetectada> lerSystemProfilerGpu(const QString &texto);
FabricanteGpu fabricantePeloNome(const QString &nome);
bool pareceIntegrada(const QString &nome, qint64 vram);
