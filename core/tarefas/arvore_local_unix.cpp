#include "core/tarefas/isolamento_tarefa.h"

#include <QDir>
#include <QFile>
#include <QCoroTimer>
#include <QProcess>
#include <chrono>
#include <csignal>
#include <sys/types.h>
#include <unistd.h>

// No Job Object here: only the monitor protects the machine.
QCoro::Task<DiagnosticoIsolamentoTarefa> _diagnosticarPlataforma() {
  co_return DiagnosticoIsolamentoTarefa::monitorado();
}

namespace arvore_local {

QString nomeDoComando() { return QStringLiteral("command.sh"); }
QString nomeDoInvolucro() { return QStringLiteral("run.sh"); }

QString involucro(const QString &comando, const QString &log, const QString &rc) {
  return scriptRunSh(comando, log, rc);
}

Lancamento lancador(const QString &involucro, const QString &) {
  return {QStringLiteral("/bin/sh"), {involucro}};
}

void prepararProcesso(QProcess &p) {
  p.setChildProcessModifier([] { ::setsid(); });
}

namespace {

struct Linha {
  char estado = '?';
  qint64 pai = 0;
  qint64 grupo = 0;
  qint64 sessao = 0;
  qint64 tiques = 0;  // utime + stime + cutime + cstime
  qint64 rssPaginas = 0;
};

// One reading of every process: /proc/<pid>/stat, the name between the
// first "(" and the last ")" so a name with blanks or brackets reads right.
QHash<qint64, Linha> lerProc() {
  QHash<qint64, Linha> r;
  const QStringList nomes = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
  for (const QString &n : nomes) {
    bool ok = false;
    const qint64 pid = n.toLongLong(&ok);
    if (!ok) continue;
    QFile f(QStringLiteral("/proc/") + n + QStringLiteral("/stat"));
    if (!f.open(QIODevice::ReadOnly)) continue;
    const QByteArray s = f.read(4096);
    const qsizetype fim = s.lastIndexOf(')');
    if (fim < 0) continue;
    const QList<QByteArray> campos = s.mid(fim + 2).split(' ');
    // After the name: state(0) ppid(1) ... utime(11) stime(12) cutime(13) cstime(14) ... rss(21)
    if (campos.size() < 22) continue;
    Linha l;
    l.estado = campos[0].isEmpty() ? '?' : campos[0].at(0);
    l.pai = campos[1].toLongLong();
    l.grupo = campos[2].toLongLong();
    l.sessao = campos[3].toLongLong();
    l.tiques = campos[11].toLongLong() + campos[12].toLongLong() + campos[13].toLongLong() + campos[14].toLongLong();
    l.rssPaginas = campos[21].toLongLong();
    r.insert(pid, l);
  }
  return r;
}

QList<qint64> arvore(const QHash<qint64, Linha> &proc, qint64 raiz) {
  QHash<qint64, QList<qint64>> filhos;
  for (auto it = proc.cbegin(); it != proc.cend(); ++it) filhos[it->pai].append(it.key());
  QList<qint64> r;
  QList<qint64> pilha = {raiz};
  QSet<qint64> vistos;
  while (!pilha.isEmpty()) {
    const qint64 id = pilha.takeLast();
    if (vistos.contains(id)) continue;
    vistos.insert(id);
    r.append(id);
    for (qint64 f : filhos.value(id)) pilha.append(f);
  }
  return r;
}

} // namespace

QCoro::Task<std::optional<qint64>> contar(qint64 pid) {
  const auto proc = lerProc();
  if (!proc.contains(pid)) co_return std::nullopt;
  co_return qint64(arvore(proc, pid).size());
}

QCoro::Task<std::optional<qint64>> memoriaBytes(qint64 pid) {
  const auto proc = lerProc();
  if (!proc.contains(pid)) co_return std::nullopt;
  qint64 paginas = 0;
  for (qint64 p : arvore(proc, pid)) paginas += proc.value(p).rssPaginas;
  co_return paginas * qint64(::sysconf(_SC_PAGESIZE));
}

QCoro::Task<std::optional<double>> cpuPercentual(qint64 pid, AmostraCpu *anterior) {
  const auto proc = lerProc();
  if (!proc.contains(pid)) co_return std::nullopt;
  qint64 tiques = 0;
  for (qint64 p : arvore(proc, pid)) tiques += proc.value(p).tiques;
  const qint64 agora = std::chrono::duration_cast<std::chrono::nanoseconds>(
                           std::chrono::steady_clock::now().time_since_epoch())
                           .count();
  const AmostraCpu antes = *anterior;
  *anterior = {tiques, agora};
  if (antes.tiques < 0 || agora <= antes.quandoNs) co_return std::nullopt;
  const double segundos = double(agora - antes.quandoNs) / 1e9;
  const double usados = double(std::max<qint64>(tiques - antes.tiques, 0)) / double(::sysconf(_SC_CLK_TCK));
  const long cpus = ::sysconf(_SC_NPROCESSORS_ONLN);
  co_return std::clamp(100.0 * usados / segundos / double(cpus > 0 ? cpus : 1), 0.0, 100.0);
}

QCoro::Task<bool> vivo(qint64 pid, QString pastaDaTarefa) {
  if (pid < 1) co_return false;
  QFile f(QStringLiteral("/proc/") + QString::number(pid) + QStringLiteral("/cmdline"));
  if (!f.open(QIODevice::ReadOnly)) co_return false;
  const QByteArray linha = f.readAll().replace('\0', ' ');
  co_return !pastaDaTarefa.isEmpty() && linha.contains(QDir::cleanPath(pastaDaTarefa).toUtf8());
}

QCoro::Task<void> parar(qint64 pid) {
  if (pid < 1) co_return;
  // The launcher leads a session and a group of its own. Killing the group
  // is one step the kernel makes safe against a fork under way; a member
  // that left the group (or whose parent died while forking) is still found
  // by its session or by the tree. Rounds go on until none of them is left.
  for (int rodada = 0; rodada < 200; ++rodada) {
    const auto proc = lerProc();
    const bool lider = !proc.contains(pid) || proc.value(pid).sessao == pid;
    QList<qint64> membros = proc.contains(pid) ? arvore(proc, pid) : QList<qint64>{};
    if (lider)
      for (auto it = proc.cbegin(); it != proc.cend(); ++it)
        if ((it->sessao == pid || it->grupo == pid) && !membros.contains(it.key())) membros.append(it.key());
    // A killed child not yet reaped by its parent is a zombie: gone.
    membros.removeIf([&](qint64 p) { return proc.value(p).estado == 'Z'; });
    if (membros.isEmpty()) co_return;
    if (lider) ::kill(-pid_t(pid), SIGKILL);
    for (qint64 p : membros) ::kill(pid_t(p), SIGSTOP);
    for (auto it = membros.crbegin(); it != membros.crend(); ++it) ::kill(pid_t(*it), SIGKILL);
    if (rodada > 2) co_await QCoro::sleepFor(std::chrono::milliseconds(5));
  }
}

} // namespace arvore_local
