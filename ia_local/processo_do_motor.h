#pragma once

#include <QCoroTask>
#include <QString>
#include <optional>

// What the engine needs of the operating system about a process that is not
// its child: the server program's file name, who a pid is now, and a forced
// end.
namespace processoDoMotor {

// "llama-server" here, "llama-server.exe" on Windows.
QString nomeDoPrograma();

struct Identidade {
  QString inicio;     // the process's start time, as the system counts it
  QString executavel; // its program's full path
  bool operator==(const Identidade &) const = default;
};
// None when no such process runs or it cannot be read.
std::optional<Identidade> identidade(qint64 pid);

// Whether that process is a llama-server.
QCoro::Task<bool> ehLlamaServer(qint64 pid);

// Ends it at once (SIGKILL, TerminateProcess); false when it could not.
bool matar(qint64 pid);

} // namespace processoDoMotor
