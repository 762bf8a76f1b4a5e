#pragma once

// One child program run for the Git flow, the command snapshots and the
// isolated areas: arguments as a list (no shell), a time limit that ends
// the whole process tree, and output decoded as UTF-8 with replacement
// characters, so that one odd file name never loses a whole listing.

#include <QByteArray>
#include <QCoroTask>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <functional>
#include <stdexcept>

struct ResultadoDoProcesso {
  int codigo = -1;
  QString saida;
  QString erro;
  // Standard output as the program wrote it, where the runner keeps it
  // (this computer's does): a file's exact bytes.
  QByteArray bytes{};
};

// Runs a program with its arguments in a folder. Throws `FalhaDoProcesso`
// when the program cannot start or passes its time limit.
using ExecutorDeComando =
    std::function<QCoro::Task<ResultadoDoProcesso>(QString programa, QStringList argumentos, QString pasta)>;

class FalhaDoProcesso : public std::runtime_error {
public:
  explicit FalhaDoProcesso(const QString &texto) : std::runtime_error(texto.toStdString()), texto(texto) {}
  QString texto;
};

struct OpcoesDoProcesso {
  // 0 waits for as long as the program runs.
  int limiteMs = 180000;
  // Written to the program's input, which is then closed.
  QByteArray entrada;
  // Variables set on top of the program's own environment.
  QProcessEnvironment extras;
};

struct SaidaCrua {
  int codigo = -1;
  QByteArray saida;
  QByteArray erro;
};

// The raw run. Every run has GIT_TERMINAL_PROMPT=0: a credential prompt
// must never wait on a terminal the program was started from.
QCoro::Task<SaidaCrua> rodarProcesso(QString programa, QStringList argumentos, QString pasta,
                                     OpcoesDoProcesso opcoes = {});

// The executor of this computer, with the given limit and variables.
ExecutorDeComando executorLocal(int limiteMs = 180000, QProcessEnvironment extras = {});
