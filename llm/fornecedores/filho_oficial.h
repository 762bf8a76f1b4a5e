#pragma once

// One child of a vendor tool (a run, the Codex app server, a probe): started
// as a process tree, its standard output read as lines under a cap, its
// standard error kept to its last 64 KiB, and the whole tree ended when it is
// let go while still running.

#include "data/base/espera_de_processo.h"

#include <QByteArray>
#include <QCoroTask>
#include <QObject>
#include <QProcessEnvironment>
#include <QTimer>
#include <coroutine>
#include <functional>
#include <QString>
#include <QStringList>
#include <deque>
#include <utility>
#include <optional>
#include <stdexcept>

class FalhaDoFilho : public std::runtime_error {
public:
  explicit FalhaDoFilho(const QString &t) : std::runtime_error(t.toStdString()), texto(t) {}
  QString texto;
};

class FilhoOficial {
public:
  struct Opcoes {
    QString programa;
    QStringList argumentos;
    QString pasta;
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    // A ".cmd" or ".bat" runs through cmd.exe.
    bool shell = false;
    // Standard error read as lines of standard output, in arrival order.
    bool juntarErro = false;
    // A longer line is skipped whole, with a console line.
    qsizetype tetoDaLinha = 16 * 1024 * 1024;
  };

  FilhoOficial();
  ~FilhoOficial();
  FilhoOficial(const FilhoOficial &) = delete;
  FilhoOficial &operator=(const FilhoOficial &) = delete;

  // Throws FalhaDoFilho when the program does not start.
  QCoro::Task<void> iniciar(Opcoes opcoes);
  void escrever(const QByteArray &dados);
  void fecharEntrada();

  // The next line of standard output without its line break; nothing once the
  // output ended, or when `ms` (-1: no limit) passed first (`esgotou`).
  QCoro::Task<std::optional<QByteArray>> proximaLinha(int ms = -1);
  bool esgotou() const { return _esgotou; }
  // The lines already read and not taken yet, all at once.
  std::deque<QByteArray> tomarLinhasProntas() { return std::exchange(_linhas, {}); }
  // Waits for the exit; false when `ms` passed first.
  QCoro::Task<bool> terminar(int ms = -1);
  // The exit code of a normal exit, else nothing.
  std::optional<int> codigo() const;
  QByteArray erro() const { return _erro; }
  qint64 pid() const { return _pid; }
  // Ends every process of the tree still running.
  void encerrar();

private:
  // One wait at a time, woken by the process or the clock. A coroutine
  // destroyed while it waits (the consumer stopped) is never resumed.
  struct Aguardo {
    FilhoOficial *f;
    int ms;
    std::function<bool()> pronto;
    std::shared_ptr<bool> vivo = std::make_shared<bool>(true);
    bool await_ready() const { return pronto(); }
    void await_suspend(std::coroutine_handle<> h);
    void await_resume() const {}
    ~Aguardo() { *vivo = false; }
  };
  void acordar();
  void lerSaida();
  void lerErro();
  void fimDaSaida();

  ProcessoFilho _p;
  QTimer _relogio;
  std::function<void()> _acordar;
  void *_arvore = nullptr;
  qint64 _pid = 0;
  qsizetype _teto = 0;
  QByteArray _parcial;
  bool _pulando = false;
  std::deque<QByteArray> _linhas;
  QByteArray _erro;
  bool _fimDaSaida = false;
  bool _esgotou = false;
};

struct SondaDoFilho {
  std::optional<int> codigo;
  QString saida;
  QString erro;
};

// One short run with a time limit, its standard input closed and its output
// capped at 1 MiB. Throws FalhaDoFilho when it does not start or end in time.
QCoro::Task<SondaDoFilho> sondarFilho(QString programa, QStringList argumentos, QProcessEnvironment ambiente, int limiteMs);
