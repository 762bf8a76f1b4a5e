#include "core/tarefas/isolamento_tarefa.h"

#include <QDir>
#include <QFile>
#include <QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>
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

// QProcess gives the signal's number for a crash; the shell's convention.
qint64 codigoDaQueda(int codigo) { return 128 + codigo; }

namespace {

struct Linha {
  char estado = '?';
  qint64 pai = 0;
  qint64 grupo = 0;
  qint64 sessao = 0;
  qint64 tiques = 0;  // utime + stime + cutime + cstime
  qint64 inicio = -1;  // clock ticks after boot
  qint64 rssPaginas = 0;
};

std::optional<Linha> lerStat(const QString &nome) {
  QFile f(QStringLiteral("/proc/") + nome + QStringLiteral("/stat"));
  if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
  // The name sits between the first "(" and the last ")", so a name with
  // blanks or brackets reads right.
  const QByteArray s = f.read(4096);
  const qsizetype fim = s.lastIndexOf(')');
  if (fim < 0) return std::nullopt;
  const QList<QByteArray> campos = s.mid(fim + 2).split(' ');
  // After the name: state(0) ppid(1) ... utime(11) stime(12) cutime(13)
  // cstime(14) ... starttime(19) ... rss(21)
  if (campos.size() < 22) return std::nullopt;
  Linha l;
  l.estado = campos[0].isEmpty() ? '?' : campos[0].at(0);
  l.pai = campos[1].toLongLong();
  l.grupo = campos[2].toLongLong();
  l.sessao = campos[3].toLongLong();
  l.tiques = campos[11].toLongLong() + campos[12].toLongLong() + campos[13].toLongLong() + campos[14].toLongLong();
  l.inicio = campos[19].toLongLong();
  l.rssPaginas = campos[21].toLongLong();
  return l;
}

// One reading of every process.
QHash<qint64, Linha> lerProc() {
  QHash<qint64, Linha> r;
  const QStringList nomes = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
  for (const QString &n : nomes) {
    bool ok = false;
    const qint64 pid = n.toLongLong(&ok);
    if (!ok) continue;
    if (const std::optional<Linha> l = lerStat(n)) r.insert(pid, *l);
  }
  return r;
}

// Start times count from the boot: the boot's id keeps a time of an
// earlier boot from matching.
const QString &idDoBoot() {
  static const QString id = [] {
    QFile f(QStringLiteral("/proc/sys/kernel/random/boot_id"));
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.read(64).trimmed()) : QString();
  }();
  return id;
}

QString inicioDe(qint64 tiques) { return idDoBoot() + u'/' + QString::number(tiques); }

// The ticks of a stored start of this boot; none for another boot.
std::optional<qint64> tiquesDe(const QString &inicio) {
  const qsizetype barra = inicio.lastIndexOf(u'/');
  if (barra < 0 || inicio.left(barra) != idDoBoot()) return std::nullopt;
  bool ok = false;
  const qint64 t = inicio.mid(barra + 1).toLongLong(&ok);
  return ok ? std::optional<qint64>(t) : std::nullopt;
}

QString executavelDe(qint64 pid) {
  char destino[4096];
  const QByteArray link = "/proc/" + QByteArray::number(pid) + "/exe";
  const ssize_t n = ::readlink(link.constData(), destino, sizeof destino);
  return n > 0 ? QString::fromLocal8Bit(destino, n) : QString();
}

// Whether the reading of `pid` is the process of that identity. A zombie
// has no program left to read; its start time still tells.
bool mesmo(qint64 pid, const Linha &l, const IdentidadeDoProcesso &id) {
  if (!id.conhecida() || inicioDe(l.inicio) != id.inicio) return false;
  return l.estado == 'Z' || executavelDe(pid) == id.executavel;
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

// The tree of a pid that is still that process, or nothing.
struct Leitura {
  QHash<qint64, Linha> proc;
  QList<qint64> membros;
};
std::optional<Leitura> lerArvore(qint64 pid, const IdentidadeDoProcesso &id) {
  Leitura r{lerProc(), {}};
  if (!r.proc.contains(pid) || !mesmo(pid, r.proc.value(pid), id)) return std::nullopt;
  r.membros = arvore(r.proc, pid);
  return r;
}

qint64 agoraNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// The stop's rounds, on a worker. The launcher leads a session and a group
// of its own. Killing the group is one step the kernel makes safe against a
// fork under way; a member that left the group (or whose parent died while
// forking) is still found by its session or by the tree. Rounds go on until
// none of them is left. Only the first round decides whether the pid is the
// task's: from then on its session holds the id, which no new process gets.
bool pararArvore(qint64 pid, const IdentidadeDoProcesso &id) {
  const std::optional<qint64> desde = tiquesDe(id.inicio);
  if (!desde) return false;
  {
    const std::optional<Linha> l = lerStat(QString::number(pid));
    if (!l || !mesmo(pid, *l, id)) return false;
  }
  for (int rodada = 0; rodada < 200; ++rodada) {
    const auto proc = lerProc();
    // The launcher itself, while it is there and still the same.
    const bool presente = proc.contains(pid) && proc.value(pid).inicio == *desde;
    if (proc.contains(pid) && !presente) return true;
    const bool lider = !presente || proc.value(pid).sessao == pid;
    QList<qint64> membros = presente ? arvore(proc, pid) : QList<qint64>{};
    if (lider)
      for (auto it = proc.cbegin(); it != proc.cend(); ++it)
        if ((it->sessao == pid || it->grupo == pid) && it->inicio >= *desde && !membros.contains(it.key()))
          membros.append(it.key());
    // A killed child not yet reaped by its parent is a zombie: gone.
    membros.removeIf([&](qint64 p) { return proc.value(p).estado == 'Z'; });
    if (membros.isEmpty()) return true;
    if (presente && lider) ::kill(-pid_t(pid), SIGKILL);
    for (qint64 p : membros) ::kill(pid_t(p), SIGSTOP);
    for (auto it = membros.crbegin(); it != membros.crend(); ++it) ::kill(pid_t(*it), SIGKILL);
    if (rodada > 2) ::usleep(5000);
  }
  return true;
}

QCoro::Task<std::optional<Leitura>> lerArvoreNoFundo(qint64 pid, IdentidadeDoProcesso id) {
  QFuture<std::optional<Leitura>> f = QtConcurrent::run(lerArvore, pid, id);
  const std::optional<Leitura> l = co_await f;
  co_return l;
}

} // namespace

std::optional<IdentidadeDoProcesso> identidade(qint64 pid) {
  if (pid < 1) return std::nullopt;
  const std::optional<Linha> l = lerStat(QString::number(pid));
  if (!l || l->estado == 'Z' || idDoBoot().isEmpty()) return std::nullopt;
  const QString exe = executavelDe(pid);
  if (exe.isEmpty()) return std::nullopt;
  return IdentidadeDoProcesso{inicioDe(l->inicio), exe};
}

QCoro::Task<std::optional<qint64>> contar(qint64 pid, IdentidadeDoProcesso id) {
  const std::optional<Leitura> l = co_await lerArvoreNoFundo(pid, id);
  if (!l) co_return std::nullopt;
  co_return qint64(l->membros.size());
}

QCoro::Task<std::optional<qint64>> memoriaBytes(qint64 pid, IdentidadeDoProcesso id) {
  const std::optional<Leitura> l = co_await lerArvoreNoFundo(pid, id);
  if (!l) co_return std::nullopt;
  qint64 paginas = 0;
  for (qint64 p : l->membros) paginas += l->proc.value(p).rssPaginas;
  co_return paginas * qint64(::sysconf(_SC_PAGESIZE));
}

QCoro::Task<std::optional<double>> cpuPercentual(qint64 pid, IdentidadeDoProcesso id, AmostraCpu *anterior) {
  const std::optional<Leitura> l = co_await lerArvoreNoFundo(pid, id);
  if (!l) co_return std::nullopt;
  qint64 tiques = 0;
  for (qint64 p : l->membros) tiques += l->proc.value(p).tiques;
  const qint64 agora = agoraNs();
  const AmostraCpu antes = *anterior;
  *anterior = {tiques, agora};
  if (antes.tiques < 0 || agora <= antes.quandoNs) co_return std::nullopt;
  const double segundos = double(agora - antes.quandoNs) / 1e9;
  const double usados = double(std::max<qint64>(tiques - antes.tiques, 0)) / double(::sysconf(_SC_CLK_TCK));
  const long cpus = ::sysconf(_SC_NPROCESSORS_ONLN);
  co_return std::clamp(100.0 * usados / segundos / double(cpus > 0 ? cpus : 1), 0.0, 100.0);
}

QCoro::Task<bool> vivo(qint64 pid, IdentidadeDoProcesso id, QString pastaDaTarefa) {
  if (pid < 1) co_return false;
  // The future is a named local: GCC 12 destroys twice what a lambda
  // written inside the awaited expression captured.
  QFuture<bool> f = QtConcurrent::run([pid, id, pastaDaTarefa] {
    if (id.conhecida()) {
      const std::optional<Linha> l = lerStat(QString::number(pid));
      return l && l->estado != 'Z' && mesmo(pid, *l, id);
    }
    QFile f(QStringLiteral("/proc/") + QString::number(pid) + QStringLiteral("/cmdline"));
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QByteArray linha = f.read(1 << 16).replace('\0', ' ');
    return !pastaDaTarefa.isEmpty() && linha.contains(QDir::cleanPath(pastaDaTarefa).toUtf8());
  });
  const bool r = co_await f;
  co_return r;
}

QCoro::Task<bool> parar(qint64 pid, IdentidadeDoProcesso id) {
  if (pid < 1 || !id.conhecida()) co_return false;
  QFuture<bool> f = QtConcurrent::run(pararArvore, pid, id);
  const bool r = co_await f;
  co_return r;
}

} // namespace arvore_local
