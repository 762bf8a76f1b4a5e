#include "ia_local/processo_do_motor.h"

#include "data/base/espera_de_processo.h"

#include <QProcess>
#include <windows.h>

namespace processoDoMotor {

QString nomeDoPrograma() { return QStringLiteral("llama-server.exe"); }

std::optional<Identidade> identidade(qint64 pid) {
  if (pid <= 0) return std::nullopt;
  HANDLE h = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, DWORD(pid));
  if (!h) return std::nullopt;
  std::optional<Identidade> r;
  FILETIME criado, saida, kernel, usuario;
  wchar_t caminho[MAX_PATH * 4];
  DWORD tamanho = DWORD(std::size(caminho));
  DWORD codigo = 0;
  if (GetExitCodeProcess(h, &codigo) && codigo == STILL_ACTIVE && GetProcessTimes(h, &criado, &saida, &kernel, &usuario) &&
      QueryFullProcessImageNameW(h, 0, caminho, &tamanho)) {
    const quint64 t = (quint64(criado.dwHighDateTime) << 32) | criado.dwLowDateTime;
    r = Identidade{QString::number(t), QString::fromWCharArray(caminho, int(tamanho))};
  }
  CloseHandle(h);
  return r;
}

// As the system's own list names it.
QCoro::Task<bool> ehLlamaServer(qint64 pid) {
  if (pid <= 0) co_return false;
  ProcessoFilho p(new QProcess);
  p->start(QStringLiteral("tasklist"), {QStringLiteral("/FI"), QStringLiteral("PID eq ") + QString::number(pid),
                                       QStringLiteral("/FO"), QStringLiteral("CSV"), QStringLiteral("/NH")});
  const bool iniciou = co_await processoIniciado(p.get(), 5000);
  if (!iniciou) co_return false;
  const bool terminou = co_await processoTerminado(p.get(), 5000);
  if (!terminou) co_return false;
  co_return QString::fromLocal8Bit(p->readAllStandardOutput()).toLower().contains(u"llama-server");
}

bool matar(qint64 pid) {
  if (pid <= 0) return false;
  HANDLE h = OpenProcess(PROCESS_TERMINATE, FALSE, DWORD(pid));
  if (!h) return false;
  const bool ok = TerminateProcess(h, 1) != 0;
  CloseHandle(h);
  return ok;
}

} // namespace processoDoMotor
