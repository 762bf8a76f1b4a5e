#pragma once

// A program attached to a pseudo-terminal: forkpty here, a pseudo console
// (ConPTY) on Windows.

#include <QByteArray>
#include <QObject>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <memory>

class PseudoTerminal : public QObject {
  Q_OBJECT
public:
  static std::unique_ptr<PseudoTerminal> criar(QObject *parent = nullptr);
  ~PseudoTerminal() override = default;

  // Starts `programa` in a terminal of that size; false with `erro` set when
  // it cannot start. "LANG" is added when the environment has none.
  virtual bool iniciar(const QString &programa, const QStringList &argumentos, const QString &pasta,
                       QProcessEnvironment ambiente, int colunas, int linhas, QString *erro) = 0;
  virtual void escrever(const QByteArray &bytes) = 0;
  virtual void redimensionar(int colunas, int linhas) = 0;
  // Ends the program at once; `terminou` follows.
  virtual void matar() = 0;
  virtual bool rodando() const = 0;

Q_SIGNALS:
  void saida(QByteArray bytes);
  void terminou(int codigo);

protected:
  explicit PseudoTerminal(QObject *parent) : QObject(parent) {}
};

// The shell the local terminal starts: PowerShell on Windows, else the
// person's login shell ($SHELL, else /bin/bash).
QString shellLocal();
