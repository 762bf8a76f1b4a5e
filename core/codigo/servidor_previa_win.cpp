/*
 * Ties started children to a job object that ends them with this process, and finds php by running
 * where.exe. The tie is made after the start, because it needs the process id; the step before the
 * start is empty here.
 */
#include "core/codigo/servidor_previa.h"

#include "data/base/espera_de_processo.h"

#include <QProcess>
#include <QRegularExpression>
#include <windows.h>

namespace {

// One job for every tied child: closing its last handle (this process
// ending, even by a crash) ends them all.
HANDLE trabalhoDosFilhos() {
  static HANDLE job = [] {
    HANDLE j = CreateJobObjectW(nullptr, nullptr);
    if (j) {
      JOBOBJECT_EXTENDED_LIMIT_INFORMATION info{};
      info.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
      SetInformationJobObject(j, JobObjectExtendedLimitInformation, &info, sizeof(info));
    }
    return j;
  }();
  return job;
}

}  // namespace

void prepararFilhoPreso(QProcess &) {}

void prenderFilho(QProcess &processo) {
  HANDLE job = trabalhoDosFilhos();
  if (!job) return;
  HANDLE p = OpenProcess(PROCESS_SET_QUOTA | PROCESS_TERMINATE, FALSE, static_cast<DWORD>(processo.processId()));
  // A child that has already ended or cannot be opened stays untied, without an error.
  if (!p) return;
  AssignProcessToJobObject(job, p);
  // Closing this handle does not take the process out of the job.
  CloseHandle(p);
}

QCoro::Task<std::optional<QString>> _localizarPhp() {
  ProcessoFilho onde(new QProcess);
  onde->start(QStringLiteral("where.exe"), {QStringLiteral("php")});
  const bool terminou = co_await processoTerminado(onde.get(), 5000);
  if (!terminou || onde->exitStatus() != QProcess::NormalExit || onde->exitCode() != 0) co_return std::nullopt;
  static const QRegularExpression linhas(QStringLiteral("[\r\n]+"));
  // where.exe prints one match per line; the first line that is not blank wins.
  for (const QString &l : QString::fromLocal8Bit(onde->readAllStandardOutput()).split(linhas))
    if (!l.trimmed().isEmpty()) co_return l.trimmed();
  co_return std::nullopt;
}
