#include "core/tarefas/isolamento_tarefa.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

namespace {

const QStringList kPowerShell = {QStringLiteral("-NoLogo"), QStringLiteral("-NoProfile"),
                                 QStringLiteral("-NonInteractive")};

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
  if (!r || r->codigo != 0 || r->saida.trimmed().isEmpty()) co_return std::nullopt;
  co_return r->saida;
}

} // namespace

QCoro::Task<DiagnosticoIsolamentoTarefa> _diagnosticarPlataforma() {
  QTemporaryDir pasta(QDir::tempPath() + QStringLiteral("/vexora-job-probe-XXXXXX"));
  if (!pasta.isValid()) co_return DiagnosticoIsolamentoTarefa::monitorado();
  const QString run = pasta.filePath(QStringLiteral("run.cmd"));
  QFile f(run);
  if (!f.open(QIODevice::WriteOnly) || f.write("@exit /b 0\r\n") < 0 || !f.flush())
    co_return DiagnosticoIsolamentoTarefa::monitorado();
  f.close();
  QStringList a = kPowerShell;
  a << QStringLiteral("-ExecutionPolicy") << QStringLiteral("Bypass") << QStringLiteral("-Command")
    << scriptJobObjectWindows(50, run, 64, pasta.path(), 4);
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

QCoro::Task<std::optional<qint64>> contar(qint64 pid) {
  const auto s = co_await medir(comandoContagemWindows(), 5000);
  if (!s) co_return std::nullopt;
  co_return processosArvoreWindows(*s, pid);
}

QCoro::Task<std::optional<qint64>> memoriaBytes(qint64 pid) {
  const auto s = co_await medir(comandoMemoriaWindows(), 5000);
  if (!s) co_return std::nullopt;
  co_return memoriaArvoreWindowsBytes(*s, pid);
}

QCoro::Task<std::optional<double>> cpuPercentual(qint64 pid, AmostraCpu *) {
  QStringList a = kPowerShell;
  a << QStringLiteral("-Command") << comandoCpuWindows();
  const auto r = co_await _executarProcessoComPrazo(QStringLiteral("powershell.exe"), a, 7000);
  if (!r || r->codigo != 0) co_return std::nullopt;
  co_return cpuArvorePercentual(r->saida, pid, QThread::idealThreadCount());
}

QCoro::Task<bool> vivo(qint64 pid, QString) {
  if (pid < 1) co_return false;
  const auto r = co_await _executarProcessoComPrazo(
      QStringLiteral("tasklist"), {QStringLiteral("/FI"), QStringLiteral("PID eq ") + QString::number(pid), QStringLiteral("/NH")},
      4000);
  if (!r) co_return true;
  if (r->codigo != 0) co_return false;
  const QRegularExpression palavra(QStringLiteral("\\b") + QString::number(pid) + QStringLiteral("\\b"));
  co_return palavra.match(r->saida).hasMatch();
}

QCoro::Task<void> parar(qint64 pid) {
  if (pid < 1) co_return;
  (void)co_await _executarProcessoComPrazo(
      QStringLiteral("taskkill"), {QStringLiteral("/PID"), QString::number(pid), QStringLiteral("/T"), QStringLiteral("/F")},
      8000);
}

} // namespace arvore_local
