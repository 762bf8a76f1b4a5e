/*
 * Decides how strongly a local command task can be confined, writes the scripts that run it, and
 * turns process listings into tree counts, memory and CPU figures. The probe's answer is kept in
 * one function-local static, so the first caller runs the platform check and later ones wait for
 * its result. Script builders return plain text and start nothing themselves. The listing commands
 * and parsers come in pairs: each parser expects the fields its command prints, reduces them to
 * (pid, parent, value) entries and hands them to one shared walk from the root pid. A separate
 * coroutine runs a program under a time limit and tells a timeout apart from a failed start.
 */
#include "core/tarefas/isolamento_tarefa.h"

#include "core/conversa/sinal.h"
#include "data/base/espera_de_processo.h"
#include "data/base/json.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QSet>
#include <algorithm>

// The platform's actual check. It may throw, because its caller takes an exception as the
// monitored level.
QCoro::Task<DiagnosticoIsolamentoTarefa> _diagnosticarPlataforma();

// The last field, `cercaDeRede`, is false here and in `monitorado()`: neither level claims to
// fence the network. The texts are in Portuguese because they describe the level to the user.
DiagnosticoIsolamentoTarefa DiagnosticoIsolamentoTarefa::forte() {
  return {NivelIsolamentoTarefa::forte, QStringLiteral("Windows Job Object"),
          QStringLiteral("CPU, processos filhos e encerramento são impostos pelo Windows; memória também usa o Job "
                         "quando o host permite e sempre mantém o monitor do Vexora."),
          false};
}

// Also the answer assumed until the probe proves better, so a probe that throws ends up here.
DiagnosticoIsolamentoTarefa DiagnosticoIsolamentoTarefa::monitorado() {
  return {NivelIsolamentoTarefa::monitorado, QStringLiteral("monitor Vexora"),
          QStringLiteral("A sonda real do Job Object falhou; CPU e memória serão monitoradas de forma reativa e a "
                         "árvore será encerrada pelo Vexora."),
          false};
}

namespace {

// The one probe of the process: its answer once known, and the completion
// later callers wait on while the first runs it.
struct Sonda {
  // Empty until the first caller finishes; it must be set before `pronta` is completed, since
  // waiters read it as soon as they resume.
  std::optional<DiagnosticoIsolamentoTarefa> resposta;
  bool comecou = false;
  Conclusao pronta;
};

// Built on first use and kept for the life of the process, so the probe is not repeated and a
// changed system is noticed only after a restart.
Sonda &sonda() {
  static Sonda s;
  return s;
}

} // namespace

QCoro::Task<DiagnosticoIsolamentoTarefa> diagnosticarIsolamentoLocal(PoliticaRedeMissao) {
  Sonda &s = sonda();
  // Tests `comecou` rather than `resposta`, so a caller that arrives while the first probe is
  // still suspended waits for it instead of starting a second one.
  if (s.comecou) {
    co_await s.pronta.esperar();
    co_return s.resposta.value_or(DiagnosticoIsolamentoTarefa::monitorado());
  }
  // Set before the first suspension point below; set later, another caller could enter during the
  // `co_await` and probe again.
  s.comecou = true;
  DiagnosticoIsolamentoTarefa d = DiagnosticoIsolamentoTarefa::monitorado();
  try {
    d = co_await _diagnosticarPlataforma();
  } catch (...) {
  }
  // The answer is stored first and the waiters woken second; in the other order a resumed waiter
  // could find no answer and fall back to the monitored level.
  s.resposta = d;
  s.pronta.completar();
  co_return d;
}

// Doubles each quote as it copies, so d'água becomes 'd''água'. A typographic quote is doubled
// with itself, not turned into a plain one, which keeps the text intact. Empty text gives ''.
QString _psLiteral(const QString &texto) {
  QString r;
  r.reserve(texto.size() + 2);
  r += u'\'';
  for (const QChar c : texto) {
    r += c;
    if (c == u'\'' || (c.unicode() >= 0x2018 && c.unicode() <= 0x201B)) r += c;
  }
  r += u'\'';
  return r;
}

// A POSIX single-quoted string has no escape, so each inner quote closes the string, adds a
// double-quoted quote and opens it again: a'b becomes 'a'"'"'b'. Everything else, including $ and
// backslashes, stays literal.
QString _literalShell(const QString &texto) {
  QString r = texto;
  r.replace(u'\'', QStringLiteral("'\"'\"'"));
  return u'\'' + r + u'\'';
}

QString scriptJobObjectWindows(int cpuPercentual, const QString &runCmd, qint64 memoriaMb, const QString &pasta,
                               int processos) {
  // The job's CPU rate is in hundredths of a percent: 50 gives 5000, and 0 or less is raised to 1
  // percent, giving 100. From 100 percent up the rate is 0, which the script's `Create` reads as
  // no CPU cap.
  const int taxa = cpuPercentual < 100 ? std::clamp(cpuPercentual, 1, 100) * 100 : 0;
  // Mebibytes to bytes in 64 bits: 512 gives 536870912.
  const qint64 bytes = memoriaMb * 1048576LL;
  // PowerShell compiles the C# helper, creates the job and puts itself into it before starting
  // cmd, so the command and its descendants inherit the limits; PowerShell counts as one of
  // `processos`. If the memory limit is refused, `Create` retries without it, while a refused
  // process or CPU limit throws. The job handle stays open until PowerShell ends, and closing it
  // kills what is left. The here-string expands variables, so a $ added to the C# text would be
  // substituted, and its closing "@ must stay at the start of its own line.
  const QStringList linhas = {
      QStringLiteral("$ErrorActionPreference = 'Stop'"),
      QStringLiteral("Add-Type -TypeDefinition @\""),
      QStringLiteral("using System;"),
      QStringLiteral("using System.Runtime.InteropServices;"),
      QStringLiteral("public static class VexoraJob {"),
      QStringLiteral("  const uint JOB_OBJECT_LIMIT_ACTIVE_PROCESS = 0x8;"),
      QStringLiteral("  const uint JOB_OBJECT_LIMIT_JOB_MEMORY = 0x100;"),
      QStringLiteral("  const uint JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE = 0x2000;"),
      QStringLiteral("  const uint JOB_OBJECT_CPU_RATE_CONTROL_ENABLE = 0x1;"),
      QStringLiteral("  const uint JOB_OBJECT_CPU_RATE_CONTROL_HARD_CAP = 0x4;"),
      QStringLiteral("  [StructLayout(LayoutKind.Sequential)] public struct IO_COUNTERS { public ulong ReadOperationCount; "
                     "public ulong WriteOperationCount; public ulong OtherOperationCount; public ulong ReadTransferCount; "
                     "public ulong WriteTransferCount; public ulong OtherTransferCount; }"),
      QStringLiteral("  [StructLayout(LayoutKind.Sequential)] public struct BASIC { public long PerProcessUserTimeLimit; "
                     "public long PerJobUserTimeLimit; public uint LimitFlags; public UIntPtr MinimumWorkingSetSize; "
                     "public UIntPtr MaximumWorkingSetSize; public uint ActiveProcessLimit; public UIntPtr Affinity; "
                     "public uint PriorityClass; public uint SchedulingClass; }"),
      QStringLiteral("  [StructLayout(LayoutKind.Sequential)] public struct EXTENDED { public BASIC BasicLimitInformation; "
                     "public IO_COUNTERS IoInfo; public UIntPtr ProcessMemoryLimit; public UIntPtr JobMemoryLimit; "
                     "public UIntPtr PeakProcessMemoryUsed; public UIntPtr PeakJobMemoryUsed; }"),
      QStringLiteral("  [StructLayout(LayoutKind.Sequential)] public struct CPU_RATE { public uint ControlFlags; public "
                     "uint CpuRate; }"),
      QStringLiteral("  [DllImport(\"kernel32.dll\", CharSet = CharSet.Unicode, SetLastError = true)] public static extern "
                     "IntPtr CreateJobObject(IntPtr attributes, string name);"),
      QStringLiteral("  [DllImport(\"kernel32.dll\", SetLastError = true)] public static extern bool "
                     "SetInformationJobObject(IntPtr job, int infoClass, IntPtr info, uint length);"),
      QStringLiteral("  [DllImport(\"kernel32.dll\", SetLastError = true)] public static extern bool "
                     "AssignProcessToJobObject(IntPtr job, IntPtr process);"),
      QStringLiteral("  static bool ApplyExtended(IntPtr job, EXTENDED limits) {"),
      QStringLiteral("    int size = Marshal.SizeOf(typeof(EXTENDED));"),
      QStringLiteral("    IntPtr ptr = Marshal.AllocHGlobal(size);"),
      QStringLiteral("    try { Marshal.StructureToPtr(limits, ptr, false); return SetInformationJobObject(job, 9, ptr, "
                     "(uint)size); } finally { Marshal.FreeHGlobal(ptr); }"),
      QStringLiteral("  }"),
      QStringLiteral("  public static IntPtr Create(ulong memoryBytes, uint activeProcesses, uint cpuRate) {"),
      QStringLiteral("    IntPtr job = CreateJobObject(IntPtr.Zero, null);"),
      QStringLiteral("    if (job == IntPtr.Zero) throw new System.ComponentModel.Win32Exception(Marshal.GetLastWin32Error());"),
      QStringLiteral("    EXTENDED limits = new EXTENDED();"),
      QStringLiteral("    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE | "
                     "JOB_OBJECT_LIMIT_JOB_MEMORY | JOB_OBJECT_LIMIT_ACTIVE_PROCESS;"),
      QStringLiteral("    limits.BasicLimitInformation.ActiveProcessLimit = activeProcesses;"),
      QStringLiteral("    limits.JobMemoryLimit = new UIntPtr(memoryBytes);"),
      QStringLiteral("    if (!ApplyExtended(job, limits)) {"),
      QStringLiteral("      EXTENDED fallback = new EXTENDED();"),
      QStringLiteral("      fallback.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE | "
                     "JOB_OBJECT_LIMIT_ACTIVE_PROCESS;"),
      QStringLiteral("      fallback.BasicLimitInformation.ActiveProcessLimit = activeProcesses;"),
      QStringLiteral("      if (!ApplyExtended(job, fallback)) throw new "
                     "System.ComponentModel.Win32Exception(Marshal.GetLastWin32Error());"),
      QStringLiteral("    }"),
      QStringLiteral("    if (cpuRate > 0) {"),
      QStringLiteral("      CPU_RATE rate = new CPU_RATE();"),
      QStringLiteral("      rate.ControlFlags = JOB_OBJECT_CPU_RATE_CONTROL_ENABLE | JOB_OBJECT_CPU_RATE_CONTROL_HARD_CAP;"),
      QStringLiteral("      rate.CpuRate = cpuRate;"),
      QStringLiteral("      int size = Marshal.SizeOf(typeof(CPU_RATE));"),
      QStringLiteral("      IntPtr ptr = Marshal.AllocHGlobal(size);"),
      QStringLiteral("      try {"),
      QStringLiteral("        Marshal.StructureToPtr(rate, ptr, false);"),
      QStringLiteral("        if (!SetInformationJobObject(job, 15, ptr, (uint)size)) throw new "
                     "System.ComponentModel.Win32Exception(Marshal.GetLastWin32Error());"),
      QStringLiteral("      } finally { Marshal.FreeHGlobal(ptr); }"),
      QStringLiteral("    }"),
      QStringLiteral("    return job;"),
      QStringLiteral("  }"),
      QStringLiteral("}"),
      QStringLiteral("\"@"),
      QStringLiteral("$job = [VexoraJob]::Create(%1, %2, %3)").arg(bytes).arg(processos).arg(taxa),
      QStringLiteral("if (-not [VexoraJob]::AssignProcessToJobObject($job, "
                     "[System.Diagnostics.Process]::GetCurrentProcess().Handle)) { throw 'Não foi possível isolar o "
                     "processo no Job Object.' }"),
      QStringLiteral("$process = Start-Process -FilePath $env:ComSpec -ArgumentList '/d','/s','/c',\"%1\" "
                     "-WorkingDirectory %2 -WindowStyle Hidden -PassThru")
          .arg(_psLiteral(runCmd), _psLiteral(pasta)),
      QStringLiteral("$process.WaitForExit()"),
      QStringLiteral("exit $process.ExitCode"),
  };
  return linhas.join(u'\n');
}

// `call` brings control back after a batch command, and errorlevel is saved at once because later
// commands may change it. The redirection stands before `echo` so that a code such as 1 next to >
// is not read as a handle number. The code goes to a .tmp file that is then renamed, so a reader
// of `rc` does not meet a half-written file. Both paths go into one `arg` call, so a %2 inside the
// first is not taken as a placeholder.
QString scriptRunCmd(const QString &comando, const QString &log, const QString &rc) {
  const QStringList linhas = {
      QStringLiteral("@echo off"),
      QStringLiteral("call \"%1\" >> \"%2\" 2>&1").arg(comando, log),
      QStringLiteral("set \"vexora_rc=%errorlevel%\""),
      QStringLiteral("> \"%1.tmp\" echo %vexora_rc%").arg(rc),
      QStringLiteral("move /Y \"%1.tmp\" \"%1\" >nul").arg(rc),
      QStringLiteral("exit /b %vexora_rc%"),
  };
  return linhas.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

// With a folder, the command runs only if `cd` succeeds; otherwise `cd`'s own failure status is
// what lands in `rc`. `$?` is read on the very next line, before `printf` replaces it, and the
// file appears under its final name by rename. Since `mv` comes last, the command's status is to
// be read from `rc`, not from the wrapper's exit.
QString scriptRunSh(const QString &comando, const QString &log, const QString &rc, const QString &pasta) {
  const QString cd = pasta.isEmpty() ? QString() : QStringLiteral("cd -- ") + _literalShell(pasta) + QStringLiteral(" && ");
  return QStringLiteral("#!/bin/sh\n") + cd + QStringLiteral("/bin/sh ") + _literalShell(comando) +
         QStringLiteral(" >> ") + _literalShell(log) + QStringLiteral(" 2>&1\nrc=$?\nprintf '%s\\n' \"$rc\" > ") +
         _literalShell(rc + QStringLiteral(".tmp")) + QStringLiteral("\nmv -f ") +
         _literalShell(rc + QStringLiteral(".tmp")) + u' ' + _literalShell(rc) + u'\n';
}

// Pairs with `processosArvoreWindows`. `ConvertTo-Json` gives a bare object instead of an array
// when there is one row, which `lerListagem` accepts.
QString comandoContagemWindows() {
  return QStringLiteral("Get-CimInstance Win32_Process | Select-Object ProcessId,ParentProcessId | ConvertTo-Json -Compress");
}

QString comandoMemoriaWindows() {
  return QStringLiteral("Get-CimInstance Win32_Process | Select-Object ProcessId,ParentProcessId,WorkingSetSize | "
                        "ConvertTo-Json -Compress");
}

// Prints one "pid parent percent" line per process for `cpuArvorePercentual`. A process without a
// counter row gets 0 instead of being left out, so its children stay linked to the tree.
QString comandoCpuWindows() {
  return QStringLiteral(
      "$p=Get-CimInstance Win32_Process; $c=Get-CimInstance Win32_PerfFormattedData_PerfProc_Process; foreach($x in "
      "$p){$u=($c|Where-Object IDProcess -eq $x.ProcessId|Select-Object -First 1).PercentProcessorTime; if($null -eq "
      "$u){$u=0}; Write-Output \"$($x.ProcessId) $($x.ParentProcessId) $u\"}");
}

namespace {

// Children by parent, in listing order.
QHash<qint64, QList<qint64>> filhosDe(const QHash<qint64, qint64> &pais, const QList<qint64> &ordem) {
  QHash<qint64, QList<qint64>> filhos;
  for (qint64 pid : ordem) filhos[pais.value(pid)].append(pid);
  return filhos;
}

// Walks down from `raiz` with an explicit stack, so a deep tree does not use up the call stack.
// The root is counted even when the listing lacks it, with value 0, so the result is at least 1.
// With parents {11: 10, 12: 11} and root 10 the count is 3. `valores` and `soma` may each be null.
qint64 percorrer(const QHash<qint64, qint64> &pais, const QList<qint64> &ordem, qint64 raiz,
                 const QHash<qint64, double> *valores, double *soma) {
  const QHash<qint64, QList<qint64>> filhos = filhosDe(pais, ordem);
  QList<qint64> pilha = {raiz};
  QSet<qint64> vistos;
  double total = 0;
  while (!pilha.isEmpty()) {
    const qint64 id = pilha.takeLast();
    // Parent links can form a loop, such as a process listed as its own parent; without this test
    // the walk would not end and values would be added twice.
    if (vistos.contains(id)) continue;
    vistos.insert(id);
    if (valores) total += valores->value(id, 0);
    for (qint64 f : filhos.value(id)) pilha.append(f);
  }
  if (soma) *soma = total;
  return vistos.size();
}

// `QHash` has no fixed key order; sorting makes the walk, and so the rounding of a floating-point
// sum, repeatable.
QList<qint64> ordemDe(const QHash<qint64, qint64> &pais) {
  QList<qint64> o = pais.keys();
  std::sort(o.begin(), o.end());
  return o;
}

// A missing field and text that is not a whole 64-bit number both give no value, so the caller can
// skip the entry instead of mistaking it for 0.
std::optional<qint64> inteiroDoCampo(const Json &e, const char *chave) {
  if (!e.contains(chave)) return std::nullopt;
  const QString t = json::comoTexto(e, chave, QString());
  bool ok = false;
  const qint64 v = t.trimmed().toLongLong(&ok);
  return ok ? std::optional<qint64>(v) : std::nullopt;
}

// The listing's entries as (pid, parent, value) in listing order; throws
// on text that is not JSON.
struct Entrada {
  qint64 pid, pai;
  double valor;
};

QList<Entrada> lerListagem(const QString &texto, bool comMemoria) {
  const std::optional<Json> doc = json::ler(texto);
  if (!doc) throw std::runtime_error("listagem de processos ilegível");
  // A single process arrives as a bare object; wrapping it lets the loop below treat both forms
  // alike.
  Json lista = doc->is_array() ? *doc : Json::array({*doc});
  QList<Entrada> r;
  for (const Json &e : lista) {
    if (!e.is_object()) continue;
    const auto pid = inteiroDoCampo(e, "ProcessId");
    const auto pai = inteiroDoCampo(e, "ParentProcessId");
    // Entries without a usable pid or parent are skipped one by one, so one bad row does not lose
    // the whole listing.
    if (!pid || !pai || *pid <= 0) continue;
    double valor = 0;
    if (comMemoria) {
      const auto m = inteiroDoCampo(e, "WorkingSetSize");
      // In a memory listing, a row without a readable size is dropped rather than counted as 0
      // bytes.
      if (!m) continue;
      valor = double(std::max<qint64>(*m, 0));
    }
    r.append({*pid, *pai, valor});
  }
  return r;
}

// For a pid listed twice, the last parent and value win, but it enters `ordem` once, so it is not
// hung twice under its parent.
qint64 andarPelaListagem(const QList<Entrada> &entradas, qint64 raiz, double *soma) {
  QHash<qint64, qint64> pais;
  QHash<qint64, double> valores;
  QList<qint64> ordem;
  for (const Entrada &e : entradas) {
    if (!pais.contains(e.pid)) ordem.append(e.pid);
    pais.insert(e.pid, e.pai);
    valores.insert(e.pid, e.valor);
  }
  return percorrer(pais, ordem, raiz, &valores, soma);
}

} // namespace

qint64 _contarArvore(const QHash<qint64, qint64> &pais, qint64 raiz) {
  return percorrer(pais, ordemDe(pais), raiz, nullptr, nullptr);
}

// Returns the number of processes, like `_contarArvore`; the total goes out through `soma`. A pid
// missing from `valores` adds 0 but is still counted.
qint64 _somarArvore(const QHash<qint64, double> &valores, const QHash<qint64, qint64> &pais, qint64 raiz,
                    double *soma) {
  return percorrer(pais, ordemDe(pais), raiz, &valores, soma);
}

// Throws when the text is not JSON. A root absent from a valid listing still counts as 1, so this
// number alone does not show that the process lives.
qint64 processosArvoreWindows(const QString &json, qint64 raiz) {
  return andarPelaListagem(lerListagem(json, false), raiz, nullptr);
}

qint64 memoriaArvoreWindowsBytes(const QString &json, qint64 raiz) {
  double soma = 0;
  andarPelaListagem(lerListagem(json, true), raiz, &soma);
  return qint64(soma);
}

// Adds up the tree's per-process percentages, where one busy core is 100, and scales them to the
// whole machine: 150 for the root and 50 for a child on 4 processors give 200 / 4 = 50. A
// processor count of 0 or less is taken as 1, and the result is held between 0 and 100.
double cpuArvorePercentual(const QString &linhas, qint64 raiz, int processadores) {
  QList<Entrada> entradas;
  static const QRegularExpression quebras(QStringLiteral("[\\r\\n]+"));
  static const QRegularExpression brancos(QStringLiteral("\\s+"));
  for (const QString &l : linhas.split(quebras, Qt::SkipEmptyParts)) {
    const QStringList campos = l.trimmed().split(brancos, Qt::SkipEmptyParts);
    if (campos.size() < 3) continue;
    bool a = false, b = false, c = false;
    const qint64 pid = campos[0].toLongLong(&a);
    const qint64 pai = campos[1].toLongLong(&b);
    QString p = campos[2];
    p.replace(u',', u'.');
    const double v = p.toDouble(&c);
    if (!a || !b || !c || pid <= 0) continue;
    entradas.append({pid, pai, std::max(v, 0.0)});
  }
  double soma = 0;
  andarPelaListagem(entradas, raiz, &soma);
  return std::clamp(soma / double(processadores > 0 ? processadores : 1), 0.0, 100.0);
}

// The arguments are taken by value because the coroutine outlives the call expression, and
// references could dangle after the first suspension. Three outcomes: an exception when the
// program does not start, no value on a timeout, and a result otherwise, whatever its exit code.
QCoro::Task<std::optional<ResultadoComPrazo>> _executarProcessoComPrazo(QString programa, QStringList argumentos,
                                                                          int limiteMs) {
  ProcessoFilho p(new QProcess);
  p->setProgram(programa);
  p->setArguments(argumentos);
  p->start();
  const bool comecou = co_await processoIniciado(p.get(), limiteMs);
  if (!comecou)
    throw std::runtime_error("não consegui iniciar " + programa.toStdString());
  // The limit applies anew to this wait, so starting and running together may take up to twice
  // `limiteMs`.
  const bool terminou = co_await processoTerminado(p.get(), limiteMs);
  if (!terminou) {
    // After the kill, up to 2 seconds are given for the process to end. Whether it does is
    // ignored, since the answer is a timeout either way, and any output so far is discarded.
    p->kill();
    (void)co_await processoTerminado(p.get(), 2000);
    co_return std::nullopt;
  }
  auto utf8 = [](const QByteArray &b) {
    QStringDecoder d(QStringDecoder::Utf8);
    // The decoder returns a lazy proxy over `d` and `b`; converting it to `QString` here does the
    // decoding while both still exist.
    return QString(d(b));
  };
  ResultadoComPrazo r;
  // After a crash `exitCode()` is not meaningful, so -1 stands for it.
  r.codigo = p->exitStatus() == QProcess::NormalExit ? p->exitCode() : -1;
  r.saida = utf8(p->readAllStandardOutput());
  r.erro = utf8(p->readAllStandardError());
  co_return r;
}
