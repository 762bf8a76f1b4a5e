/*
 * Runs one child process and turns its signals into lines a coroutine can await. Incoming bytes
 * are cut into a queue of lines and a bounded error buffer, then one resume is posted to the event
 * loop. The waiting methods check their condition again after every wake, since a wake says only
 * that something changed. iniciar must come first: it sets the line cap, the pid and the tree
 * handle that reading and ending rely on. sondarFilho shows the full order: start, close the
 * input, drain the lines, wait for the exit.
 */
#include "llm/fornecedores/filho_oficial.h"
#include "llm/fornecedores/regras_oficiais.h"

#include "data/base/arvore_de_processos.h"
#include "data/base/console.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>

namespace {
constexpr qsizetype tetoDoErro = 64 * 1024;
}

FilhoOficial::FilhoOficial() : _p(new QProcess) {
  _relogio.setSingleShot(true);
  QObject::connect(&_relogio, &QTimer::timeout, [this] { acordar(); });
  QObject::connect(_p.get(), &QProcess::readyReadStandardOutput, _p.get(), [this] {
    lerSaida();
    acordar();
  });
  // Standard error does not wake the waiter, because no wait depends on it.
  QObject::connect(_p.get(), &QProcess::readyReadStandardError, _p.get(), [this] { lerErro(); });
  QObject::connect(_p.get(), &QProcess::finished, _p.get(), [this] {
    fimDaSaida();
    acordar();
  });
}

// The callback keeps its own share of the flag, so a resume already queued when the awaiter is
// destroyed finds it false and leaves the dead coroutine frame alone. A negative ms starts no
// clock.
void FilhoOficial::Aguardo::await_suspend(std::coroutine_handle<> h) {
  f->_acordar = [h, v = vivo] {
    if (*v) h.resume();
  };
  if (ms >= 0) f->_relogio.start(ms);
}

// The callback is taken out before it is posted, so a second signal or the clock arriving
// meanwhile finds nothing and cannot resume the same handle twice.
void FilhoOficial::acordar() {
  if (!_acordar) return;
  auto a = std::move(_acordar);
  _acordar = nullptr;
  _relogio.stop();
  // From the event loop, never inside the emission.
  QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(a), Qt::QueuedConnection);
}

// Both channels are drained before the end is marked, because proximaLinha stops waiting once
// _fimDaSaida is set. A repeated call queues nothing twice, since _parcial was cleared.
void FilhoOficial::fimDaSaida() {
  lerSaida();
  lerErro();
  // Output without a final line break still ends in a line.
  if (!_parcial.isEmpty() && !_pulando) _linhas.push_back(_parcial);
  _parcial.clear();
  _fimDaSaida = true;
}

FilhoOficial::~FilhoOficial() {
  encerrar();
  // The process may still report its end after this object is gone.
  QObject::disconnect(_p.get(), nullptr, nullptr, nullptr);
  // Released after encerrar, which still needs the handle.
  arvore_de_processos::soltar(_arvore);
}

void FilhoOficial::encerrar() {
  // Only while the leader is not reaped: its id is then still its own.
  if (_p && _p->state() != QProcess::NotRunning) {
    arvore_de_processos::encerrar(_pid, _arvore);
    _p->kill();
  }
}

QCoro::Task<void> FilhoOficial::iniciar(Opcoes o) {
  _teto = o.tetoDaLinha;
  _p->setProcessEnvironment(o.ambiente);
  if (!o.pasta.isEmpty()) _p->setWorkingDirectory(o.pasta);
  if (o.shell) {
    _p->setProgram(QStringLiteral("cmd"));
    _p->setArguments(QStringList{QStringLiteral("/d"), QStringLiteral("/s"), QStringLiteral("/c"), o.programa} + o.argumentos);
  } else {
    _p->setProgram(o.programa);
    _p->setArguments(o.argumentos);
  }
  if (o.juntarErro) _p->setProcessChannelMode(QProcess::MergedChannels);
  arvore_de_processos::preparar(*_p);
  _p->start();
  const bool iniciou = co_await processoIniciado(_p.get(), 30000);
  if (!iniciou || _p->error() == QProcess::FailedToStart) {
    // Read before kill(), which can replace the process's error with its own.
    const QString motivo = _p->errorString();
    _p->kill();
    throw FalhaDoFilho(motivo);
  }
  _pid = _p->processId();
  _arvore = arvore_de_processos::adotar(*_p);
}

void FilhoOficial::escrever(const QByteArray &dados) {
  if (_p->state() == QProcess::Running) _p->write(dados);
}

void FilhoOficial::fecharEntrada() { _p->closeWriteChannel(); }

// Chunks ignore line borders: with "x" held in _parcial, the chunk "ab\ncd" queues "xab" and keeps
// "cd" for the next read.
void FilhoOficial::lerSaida() {
  const QByteArray chegou = _p->readAllStandardOutput();
  qsizetype ini = 0;
  while (ini < chegou.size()) {
    const qsizetype nl = chegou.indexOf('\n', ini);
    const qsizetype fim = nl < 0 ? chegou.size() : nl;
    if (!_pulando) {
      // Tested before appending, so _parcial never grows past the cap. _pulando then lasts across
      // chunks until the next line break.
      if (_parcial.size() + (fim - ini) > _teto) {
        console::escrever(QStringLiteral("runtime-oficial"),
                          QStringLiteral("linha de saída acima de %1 MiB ignorada").arg(_teto / (1024 * 1024)));
        _parcial.clear();
        _pulando = true;
      } else {
        _parcial.append(chegou.constData() + ini, fim - ini);
      }
    }
    if (nl < 0) break;
    if (!_pulando) {
      // Checked on the joined line, so a "\r" that came at the end of an earlier chunk is removed
      // too.
      if (_parcial.endsWith('\r')) _parcial.chop(1);
      _linhas.push_back(_parcial);
    }
    _parcial.clear();
    _pulando = false;
    ini = nl + 1;
  }
}

void FilhoOficial::lerErro() {
  if (_p->processChannelMode() == QProcess::MergedChannels) return;
  _erro += _p->readAllStandardError();
  if (_erro.size() > tetoDoErro) _erro = _erro.right(tetoDoErro);
}

QCoro::Task<std::optional<QByteArray>> FilhoOficial::proximaLinha(int ms) {
  _esgotou = false;
  // The process may have stopped without its finished signal having been handled here; without
  // this the wait could miss the end.
  if (_linhas.empty() && !_fimDaSaida && _p->state() == QProcess::NotRunning) fimDaSaida();
  QElapsedTimer relogio;
  relogio.start();
  // Named, not built inside the co_await (a GCC 12 trap, docs/desenvolvimento.md).
  const std::function<bool()> pronto = [this] { return !_linhas.empty() || _fimDaSaida; };
  while (!pronto()) {
    int resto = -1;
    if (ms >= 0) {
      // The wait left is worked out afresh after each wake: with ms 1000 and a partial line at
      // 300, the next wait is 700.
      resto = int(ms - relogio.elapsed());
      if (resto <= 0) break;
    }
    Aguardo a{this, resto, pronto};
    co_await a;
  }
  if (_linhas.empty()) {
    // Tells the two empty answers apart: true when time ran out, false when the output ended.
    _esgotou = !_fimDaSaida;
    co_return std::nullopt;
  }
  QByteArray l = std::move(_linhas.front());
  _linhas.pop_front();
  co_return l;
}

QCoro::Task<bool> FilhoOficial::terminar(int ms) {
  QElapsedTimer relogio;
  relogio.start();
  const std::function<bool()> pronto = [this] { return _p->state() == QProcess::NotRunning; };
  while (!pronto()) {
    int resto = -1;
    if (ms >= 0) {
      resto = int(ms - relogio.elapsed());
      if (resto <= 0) co_return false;
    }
    Aguardo a{this, resto, pronto};
    co_await a;
  }
  // Picks up error text that arrived with the exit, before the caller asks for erro().
  lerErro();
  co_return true;
}

std::optional<int> FilhoOficial::codigo() const {
  if (_p->state() != QProcess::NotRunning || _p->exitStatus() != QProcess::NormalExit) return std::nullopt;
  return _p->exitCode();
}

QCoro::Task<SondaDoFilho> sondarFilho(QString programa, QStringList argumentos, QProcessEnvironment ambiente, int limiteMs) {
  FilhoOficial filho;
  FilhoOficial::Opcoes o;
  o.programa = programa;
  o.argumentos = argumentos;
  o.ambiente = ambiente;
  o.shell = RuntimeOficial::precisaShell(programa);
  o.tetoDaLinha = 1024 * 1024;
  co_await filho.iniciar(o);
  filho.fecharEntrada();
  QElapsedTimer relogio;
  relogio.start();
  QByteArray saida;
  for (;;) {
    const int resto = int(limiteMs - relogio.elapsed());
    if (resto <= 0) throw FalhaDoFilho(QStringLiteral("%1 não respondeu em %2 s.").arg(QFileInfo(programa).fileName()).arg(limiteMs / 1000));
    const auto l = co_await filho.proximaLinha(resto);
    if (!l) {
      // A timeout goes back to the top, where the spent limit throws; only the end of the output
      // leaves the loop.
      if (filho.esgotou()) continue;
      break;
    }
    // Lines past the mark are still taken and dropped, so the loop reaches the end of the output.
    if (saida.size() < 1024 * 1024) saida += *l + '\n';
  }
  // Kept at 1 or more, because terminar reads a negative value as no limit.
  const int resto = int(std::max<qint64>(1, limiteMs - relogio.elapsed()));
  const bool fim = co_await filho.terminar(resto);
  if (!fim) throw FalhaDoFilho(QStringLiteral("%1 não terminou em %2 s.").arg(QFileInfo(programa).fileName()).arg(limiteMs / 1000));
  SondaDoFilho s;
  s.codigo = filho.codigo();
  s.saida = QString::fromUtf8(saida);
  s.erro = QString::fromUtf8(filho.erro());
  co_return s;
}

