#pragma once

// What isolates a local command task and what measures its process tree:
// the probe's answer, the Windows scripts written as text, the parsers of
// the Windows listings, and the platform layer of this computer.

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class QProcess;

enum class NivelIsolamentoTarefa { forte, monitorado };
enum class PoliticaRedeMissao { conformePermissoes, semRede };

struct DiagnosticoIsolamentoTarefa {
  NivelIsolamentoTarefa nivel = NivelIsolamentoTarefa::monitorado;
  QString mecanismo;
  QString detalhe;
  bool cercaDeRede = false;

  QString nomeDoNivel() const {
    return nivel == NivelIsolamentoTarefa::forte ? QStringLiteral("forte") : QStringLiteral("monitorado");
  }
  static DiagnosticoIsolamentoTarefa forte();
  static DiagnosticoIsolamentoTarefa monitorado();
};

// The probe runs once per process; every caller shares its answer.
QCoro::Task<DiagnosticoIsolamentoTarefa>
diagnosticarIsolamentoLocal(PoliticaRedeMissao rede = PoliticaRedeMissao::conformePermissoes);

// A PowerShell single-quoted literal. PowerShell also closes a quote at the
// typographic single quotes U+2018 to U+201B, so those are doubled too.
QString _psLiteral(const QString &texto);
// The Job Object script ("isolated.ps1"), lines joined by LF.
QString scriptJobObjectWindows(int cpuPercentual, const QString &runCmd, qint64 memoriaMb, const QString &pasta,
                               int processos);
// The Windows wrapper "run.cmd", lines ended by CR LF.
QString scriptRunCmd(const QString &comando, const QString &log, const QString &rc);
// This computer's twin of the remote wrapper "run.sh".
QString scriptRunSh(const QString &comando, const QString &log, const QString &rc, const QString &pasta = {});
// One POSIX single-quoted word.
QString _literalShell(const QString &texto);

// The three PowerShell measurement commands.
QString comandoContagemWindows();
QString comandoMemoriaWindows();
QString comandoCpuWindows();

// The tree walks over a parent map, and the parsers of the Windows listings.
qint64 _contarArvore(const QHash<qint64, qint64> &pais, qint64 raiz);
qint64 _somarArvore(const QHash<qint64, double> &valores, const QHash<qint64, qint64> &pais, qint64 raiz,
                    double *soma);
qint64 processosArvoreWindows(const QString &json, qint64 raiz);
double cpuArvorePercentual(const QString &linhas, qint64 raiz, int processadores);
qint64 memoriaArvoreWindowsBytes(const QString &json, qint64 raiz);

// A program run without a shell within a time limit.
struct ResultadoComPrazo {
  int codigo = 0;
  QString erro;
  QString saida;
};
QCoro::Task<std::optional<ResultadoComPrazo>> _executarProcessoComPrazo(QString programa, QStringList argumentos,
                                                                          int limiteMs);

// What tells a process apart from a later one that was given its id: when
// it started (and, here, since which boot) and its program. Unknown for a
// task stored before it was kept: such a pid is never acted on.
struct IdentidadeDoProcesso {
  QString inicio;
  QString executavel;
  bool conhecida() const { return !inicio.isEmpty(); }
  bool operator==(const IdentidadeDoProcesso &) const = default;
};

// The platform layer: names of the task's files, the launcher, the tree's
// measurements, its liveness and its stop. Every call that reads or acts on
// a pid first checks that it is still the process of that identity, and
// reads the system's tables on a worker thread.
namespace arvore_local {

struct Lancamento {
  QString programa;
  QStringList argumentos;
};

// "command.cmd" and "run.cmd" on Windows, "command.sh" and "run.sh" here.
QString nomeDoComando();
QString nomeDoInvolucro();
QString involucro(const QString &comando, const QString &log, const QString &rc);
// The launcher of the wrapper; `scriptIsolado` is set for the Job Object.
Lancamento lancador(const QString &involucro, const QString &scriptIsolado);
// Whatever the child needs before it starts (its own session here, so the
// program's terminal signals do not reach it).
void prepararProcesso(QProcess &p);
// The exit status a launcher that crashed (here: died from a signal) leaves,
// from QProcess's code of that crash.
qint64 codigoDaQueda(int codigo);

// The identity of a live process now; none when it cannot be read.
std::optional<IdentidadeDoProcesso> identidade(qint64 pid);

// The processor time of a tree between two readings, kept by the caller.
struct AmostraCpu {
  qint64 tiques = -1;
  qint64 quandoNs = 0;
};

// None when the pid is not that process any more.
QCoro::Task<std::optional<qint64>> contar(qint64 pid, IdentidadeDoProcesso id);
QCoro::Task<std::optional<qint64>> memoriaBytes(qint64 pid, IdentidadeDoProcesso id);
QCoro::Task<std::optional<double>> cpuPercentual(qint64 pid, IdentidadeDoProcesso id, AmostraCpu *anterior);
// Whether the process lives and is still this task's. Without a known
// identity, the older test: its command line names the task's folder here,
// the process list holds the pid on Windows.
QCoro::Task<bool> vivo(qint64 pid, IdentidadeDoProcesso id, QString pastaDaTarefa);
// Stops the tree, children before their parent, when the pid is still that
// process; false, with nothing killed, when it is not (or the identity is
// unknown).
QCoro::Task<bool> parar(qint64 pid, IdentidadeDoProcesso id);

} // namespace arvore_local
