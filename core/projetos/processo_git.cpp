/*
 * Starts a child process, feeds it its input, waits within one time budget and returns its raw
 * output; `executorLocal` wraps that run as a reusable function that also decodes the output to
 * text. The order inside a run matters: environment and folder are set before the start, the tree
 * is adopted once the program runs, and the input is closed before the wait for the end. A failed
 * start and a passed limit leave as `FalhaDoProcesso`, while a non-zero exit code is an ordinary
 * result.
 */
#include "core/projetos/processo_git.h"

#include "data/base/arvore_de_processos.h"
#include "data/base/espera_de_processo.h"

#include <QDir>
#include <QElapsedTimer>
#include <QStandardPaths>
#include <QProcess>

namespace {

// The child leads a tree of its own, which the limit and the caller's leaving
// end with everything it started (a credential helper, ssh).
struct Arvore {
  QProcess *p;
  void *handle = nullptr;
  void encerrar() {
    if (p->state() != QProcess::NotRunning) arvore_de_processos::encerrar(p->processId(), handle);
    p->kill();
  }
  // In `rodarProcesso` this object is declared after the process holder, so it is destroyed first
  // and `p` still points to a live process here, also when an exception leaves the coroutine.
  ~Arvore() {
    if (p->state() != QProcess::NotRunning) arvore_de_processos::encerrar(p->processId(), handle);
    arvore_de_processos::soltar(handle);
  }
};

} // namespace

QCoro::Task<SaidaCrua> rodarProcesso(QString programa, QStringList argumentos, QString pasta,
                                     OpcoesDoProcesso opcoes) {
  ProcessoFilho p(new QProcess);
  Arvore arvore{p.get()};
  QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
  ambiente.insert(QStringLiteral("GIT_TERMINAL_PROMPT"), QStringLiteral("0"));
  // Inserted last, so a caller's variable replaces an inherited one of the same name.
  for (const QString &k : opcoes.extras.keys()) ambiente.insert(k, opcoes.extras.value(k));
  p->setProcessEnvironment(ambiente);
  if (!pasta.isEmpty()) p->setWorkingDirectory(pasta);
  arvore_de_processos::preparar(*p);
  QElapsedTimer relogio;
  relogio.start();
  // The program is looked up on the child's own search path, which the
  // caller may have changed.
  QString executavel = programa;
  // A program given with "/" is already a path and is started as it stands. When the search finds
  // nothing, the plain name is kept and the start itself reports the failure.
  if (opcoes.extras.contains(QStringLiteral("PATH")) && !programa.contains(QLatin1Char('/'))) {
    const QString achado = QStandardPaths::findExecutable(
        programa, ambiente.value(QStringLiteral("PATH")).split(QDir::listSeparator(), Qt::SkipEmptyParts));
    if (!achado.isEmpty()) executavel = achado;
  }
  p->start(executavel, argumentos);
  // Zero or less becomes 24 hours, 86,400,000 ms, which still fits an int.
  const int limite = opcoes.limiteMs > 0 ? opcoes.limiteMs : 24 * 3600 * 1000;
  const bool iniciou = co_await processoIniciado(p.get(), limite);
  if (!iniciou || p->error() == QProcess::FailedToStart)
    throw FalhaDoProcesso(QStringLiteral("Não consegui iniciar ") + programa + QStringLiteral(": ") + p->errorString());
  arvore.handle = arvore_de_processos::adotar(*p);
  if (!opcoes.entrada.isEmpty()) p->write(opcoes.entrada);
  p->closeWriteChannel();
  // Start and run share one budget: with a limit of 180000 ms and 2000 ms spent starting, 178000
  // ms remain. The floor of 1 keeps the wait positive when starting used it all.
  const int resto = int(std::max<qint64>(1, limite - relogio.elapsed()));
  const bool terminou = co_await processoTerminado(p.get(), resto);
  if (!terminou) {
    arvore.encerrar();
    throw FalhaDoProcesso(programa + QStringLiteral(" passou de ") + QString::number(limite / 1000) +
                          QStringLiteral(" segundos e foi encerrado."));
  }
  SaidaCrua r;
  r.saida = p->readAllStandardOutput();
  r.erro = p->readAllStandardError();
  // A crashed program has no meaningful exit code, so it is reported as -1.
  r.codigo = p->exitStatus() == QProcess::NormalExit ? p->exitCode() : -1;
  co_return r;
}

ExecutorDeComando executorLocal(int limiteMs, QProcessEnvironment extras) {
  return [limiteMs, extras](QString programa, QStringList argumentos, QString pasta) -> QCoro::Task<ResultadoDoProcesso> {
    OpcoesDoProcesso o;
    o.limiteMs = limiteMs;
    o.extras = extras;
    const SaidaCrua c = co_await rodarProcesso(programa, argumentos, pasta, o);
    ResultadoDoProcesso r;
    r.codigo = c.codigo;
    r.saida = QString::fromUtf8(c.saida);
    r.erro = QString::fromUtf8(c.erro);
    // Kept beside the text because decoding replaces invalid UTF-8 and could not give these bytes
    // back.
    r.bytes = c.saida;
    co_return r;
  };
}
