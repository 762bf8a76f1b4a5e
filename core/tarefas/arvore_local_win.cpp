/*
 * Starts, measures and stops a task's process tree on Windows, mostly through command-line tools.
 * A pid alone can be reused, so the calls take an identity (creation time and program) and check
 * it through a Processo handle that stays open while the tool runs. Counts, memory and CPU come
 * from PowerShell output parsed by shared helpers; a reading that fails gives nothing instead of
 * zero. _diagnosticarPlataforma tells beforehand whether the Job Object script works here.
 */
#include "core/tarefas/isolamento_tarefa.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <iterator>
#include <windows.h>

namespace {

const QStringList kPowerShell = {QStringLiteral("-NoLogo"), QStringLiteral("-NoProfile"),
                                 QStringLiteral("-NonInteractive")};

// Success needs a result and exit code 0; no result, another code or an exception all read as
// false.
QCoro::Task<bool> _comandoOk(QStringList argumentos) {
  try {
    const auto r = co_await _executarProcessoComPrazo(QStringLiteral("powershell.exe"), argumentos, 6000);
    co_return r && r->codigo == 0;
  } catch (...) {
    co_return false;
  }
}

QCoro::Task<std::optional<QString>> medir(QString comando, int prazo) {
  QStringList a = kPowerShell;
  a << QStringLiteral("-Command") << comando;
  const auto r = co_await _executarProcessoComPrazo(QStringLiteral("powershell.exe"), a, prazo);
  // Blank output counts as a failed reading, so the parsers do not take it for an empty tree.
  if (!r || r->codigo != 0 || r->saida.trimmed().isEmpty()) co_return std::nullopt;
  co_return r->saida;
}

} // namespace

QCoro::Task<DiagnosticoIsolamentoTarefa> _diagnosticarPlataforma() {
  // Lives in the coroutine's frame, so the folder is still there while the probe runs and is
  // removed when the coroutine ends.
  QTemporaryDir pasta(QDir::tempPath() + QStringLiteral("/vexora-job-probe-XXXXXX"));
  if (!pasta.isValid()) co_return DiagnosticoIsolamentoTarefa::monitorado();
  const QString run = pasta.filePath(QStringLiteral("run.cmd"));
  QFile f(run);
  // Flushing here brings a write error out before the probe starts, and the file is closed before
  // cmd has to read it.
  if (!f.open(QIODevice::WriteOnly) || f.write("@exit /b 0\r\n") < 0 || !f.flush())
    co_return DiagnosticoIsolamentoTarefa::monitorado();
  f.close();
  QStringList a = kPowerShell;
  a << QStringLiteral("-ExecutionPolicy") << QStringLiteral("Bypass") << QStringLiteral("-Command")
    << scriptJobObjectWindows(50, run, 64, pasta.path(), 4);
  // The probe runs the real Job Object script around a command that just exits with 0, so a
  // machine where PowerShell or the script is blocked falls back to monitoring.
  const bool ok = co_await _comandoOk(a);
  co_return ok ? DiagnosticoIsolamentoTarefa::forte() : DiagnosticoIsolamentoTarefa::monitorado();
}

namespace arvore_local {

QString nomeDoComando() { return QStringLiteral("command.cmd"); }
QString nomeDoInvolucro() { return QStringLiteral("run.cmd"); }

QString involucro(const QString &comando, const QString &log, const QString &rc) {
  return scriptRunCmd(QDir::toNativeSeparators(comando), QDir::toNativeSeparators(log), QDir::toNativeSeparators(rc));
}

Lancamento lancador(const QString &involucro, const QString &scriptIsolado) {
  // With an isolation script PowerShell runs that script and the wrapper argument is not used;
  // without one cmd runs the wrapper directly. /d keeps the user's AutoRun commands out of the
  // task.
  if (!scriptIsolado.isEmpty()) {
    QStringList a = kPowerShell;
    a << QStringLiteral("-ExecutionPolicy") << QStringLiteral("Bypass") << QStringLiteral("-File")
      << QDir::toNativeSeparators(scriptIsolado);
    return {QStringLiteral("powershell.exe"), a};
  }
  return {QStringLiteral("cmd"),
          {QStringLiteral("/d"), QStringLiteral("/s"), QStringLiteral("/c"), QDir::toNativeSeparators(involucro)}};
}

void prepararProcesso(QProcess &) {}

// A crash's code is the process's own exit code (an exception's status).
qint64 codigoDaQueda(int codigo) { return codigo != 0 ? codigo : 1; }

namespace {

// A handle of the process held while it is read or stopped: Windows gives
// no new process an id that an open handle still names.
class Processo {
public:
  // The limited query right covers the times and the program's path; SYNCHRONIZE is what rodando
  // needs to wait. A pid below 1 or a refused open leaves a null handle, which the methods answer
  // with nothing or false.
  explicit Processo(qint64 pid)
      : _h(pid > 0 ? ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE, DWORD(pid)) : nullptr) {}
  ~Processo() {
    if (_h) ::CloseHandle(_h);
  }
  // A copy would close the same handle twice.
  Processo(const Processo &) = delete;
  Processo &operator=(const Processo &) = delete;

  std::optional<IdentidadeDoProcesso> identidade() const {
    if (!_h) return std::nullopt;
    FILETIME criacao{}, fim{}, nucleo{}, usuario{};
    if (!::GetProcessTimes(_h, &criacao, &fim, &nucleo, &usuario)) return std::nullopt;
    // Joins the two halves into one 64-bit count of 100 ns units: high 1 and low 5 give
    // 4294967301. Stored as text, it is compared for equality only.
    const quint64 quando = (quint64(criacao.dwHighDateTime) << 32) | criacao.dwLowDateTime;
    wchar_t caminho[4096];
    DWORD n = DWORD(std::size(caminho));
    // An unreadable path leaves the program empty and the identity still stands on its creation
    // time.
    const QString exe = ::QueryFullProcessImageNameW(_h, 0, caminho, &n)
                            ? QString::fromWCharArray(caminho, int(n))
                            : QString();
    return IdentidadeDoProcesso{QString::number(quando), exe};
  }
  // Still that process: same creation time, and the same program when both
  // are known.
  bool mesmo(const IdentidadeDoProcesso &id) const {
    const std::optional<IdentidadeDoProcesso> agora = identidade();
    if (!id.conhecida() || !agora || agora->inicio != id.inicio) return false;
    return id.executavel.isEmpty() || agora->executavel.isEmpty() ||
           QString::compare(agora->executavel, id.executavel, Qt::CaseInsensitive) == 0;
  }
  // A process handle is signalled once the process ends, so a zero wait that times out means it
  // still runs.
  bool rodando() const { return _h && ::WaitForSingleObject(_h, 0) == WAIT_TIMEOUT; }

private:
  HANDLE _h;
};

} // namespace

std::optional<IdentidadeDoProcesso> identidade(qint64 pid) {
  const Processo p(pid);
  // The running check is needed: times can still be read from an ended process while some handle
  // keeps it.
  return p.rodando() ? p.identidade() : std::nullopt;
}

QCoro::Task<std::optional<qint64>> contar(qint64 pid, IdentidadeDoProcesso id) {
  // Held across the await, so the pid in the listing still names the process checked here.
  const Processo p(pid);
  if (!p.mesmo(id)) co_return std::nullopt;
  const auto s = co_await medir(comandoContagemWindows(), 5000);
  if (!s) co_return std::nullopt;
  co_return processosArvoreWindows(*s, pid);
}

QCoro::Task<std::optional<qint64>> memoriaBytes(qint64 pid, IdentidadeDoProcesso id) {
  const Processo p(pid);
  if (!p.mesmo(id)) co_return std::nullopt;
  const auto s = co_await medir(comandoMemoriaWindows(), 5000);
  if (!s) co_return std::nullopt;
  co_return memoriaArvoreWindowsBytes(*s, pid);
}

// The previous sample is left untouched: the figure comes from a single command's output.
QCoro::Task<std::optional<double>> cpuPercentual(qint64 pid, IdentidadeDoProcesso id, AmostraCpu *) {
  const Processo p(pid);
  if (!p.mesmo(id)) co_return std::nullopt;
  QStringList a = kPowerShell;
  a << QStringLiteral("-Command") << comandoCpuWindows();
  const auto r = co_await _executarProcessoComPrazo(QStringLiteral("powershell.exe"), a, 7000);
  if (!r || r->codigo != 0) co_return std::nullopt;
  co_return cpuArvorePercentual(r->saida, pid, QThread::idealThreadCount());
}

QCoro::Task<bool> vivo(qint64 pid, IdentidadeDoProcesso id, QString) {
  // With a known identity the handle decides. Without one only the pid can be looked up, and the
  // folder is not used.
  if (pid < 1) co_return false;
  if (id.conhecida()) {
    const Processo p(pid);
    co_return p.rodando() && p.mesmo(id);
  }
  const auto r = co_await _executarProcessoComPrazo(
      QStringLiteral("tasklist"), {QStringLiteral("/FI"), QStringLiteral("PID eq ") + QString::number(pid), QStringLiteral("/NH")},
      4000);
  // No answer from tasklist proves nothing, so the task counts as alive; an error code counts as
  // gone.
  if (!r) co_return true;
  if (r->codigo != 0) co_return false;
  // Word boundaries keep pid 12 from matching inside 1234.
  const QRegularExpression palavra(QStringLiteral("\\b") + QString::number(pid) + QStringLiteral("\\b"));
  co_return palavra.match(r->saida).hasMatch();
}

QCoro::Task<bool> parar(qint64 pid, IdentidadeDoProcesso id) {
  if (pid < 1 || !id.conhecida()) co_return false;
  // The handle stays open until taskkill is done, so the id cannot pass to
  // another process between the check and the kill.
  const Processo p(pid);
  // A reused pid stops here, before anything is killed.
  if (!p.mesmo(id)) co_return false;
  (void)co_await _executarProcessoComPrazo(
      QStringLiteral("taskkill"), {QStringLiteral("/PID"), QString::number(pid), QStringLiteral("/T"), QStringLiteral("/F")},
      8000);
  // True says the pid was still the task's and taskkill was called; its result is not read. /T
  // takes the children along.
  co_return true;
}

} // namespace arvore_local
