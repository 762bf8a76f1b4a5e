/*
 * Ties the started child to a job object, through which the processes it starts are ended too.
 */
#include "data/base/arvore_de_processos.h"

#include <windows.h>

namespace arvore_de_processos {

void preparar(QProcess &) {}

void *adotar(QProcess &p) {
  HANDLE job = CreateJobObjectW(nullptr, nullptr);
  if (!job) return nullptr;
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION info = {};
  // Closing the last handle ends whatever still runs in the job, so soltar kills as well.
  info.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  SetInformationJobObject(job, JobObjectExtendedLimitInformation, &info, sizeof(info));
  HANDLE processo = OpenProcess(PROCESS_SET_QUOTA | PROCESS_TERMINATE, FALSE, static_cast<DWORD>(p.processId()));
  if (processo) {
    AssignProcessToJobObject(job, processo);
    // The assignment outlasts this handle.
    CloseHandle(processo);
  }
  return job;
}

void encerrar(qint64, void *arvore) {
  if (arvore) TerminateJobObject(static_cast<HANDLE>(arvore), 1);
}

void soltar(void *arvore) {
  if (arvore) CloseHandle(static_cast<HANDLE>(arvore));
}

} // namespace arvore_de_processos
