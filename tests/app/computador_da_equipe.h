// One member of a team on a computer of their own in the shipped program's
// tests: a run of the program with its own folders, buses and vault.
#pragma once

#include "programa.h"

#include <QDir>
#include <QFile>

struct ComputadorDaEquipe {
  explicit ComputadorDaEquipe(const QString &pasta) : raiz(pasta) {
    for (const char *d : {"home", "dados", "config", "run", "tmp"}) QDir(raiz).mkpath(QString::fromLatin1(d));
    QFile::setPermissions(raiz + QStringLiteral("/run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  bool iniciar(const QString &servico) {
    if (!a11y.pronto || !a11y.abrirCofre(raiz + QStringLiteral("/cofre"))) return false;
    a11y.ligar(p);
    p.definir(QStringLiteral("VEXORA_SERVICO"), servico);
    p.iniciar();
    return true;
  }
  QString pid() { return QString::number(p.processo().processId()); }
  // Signed in from the welcome screen (the conversations reader's step).
  bool entrar(const QString &email, const QString &senha, QString &saida) {
    saida = a11y.rodarScript(aoLadoDoTeste(VEXORA_LEITOR_CONVERSAS), {QStringLiteral("entrar"), pid(), email, senha}, 90000);
    return saida.contains(QStringLiteral("conversas: ok"));
  }
  // One mode of a reader script run on this computer's program; its output.
  QString ler(const char *script, const QString &modo, const QStringList &args = {}, int ms = 60000) {
    return a11y.rodarScript(aoLadoDoTeste(script), QStringList{modo, pid()} + args, ms);
  }
  QString raiz;
  // Each on a bus of its own, found through its session bus alone: on one
  // display a reader would otherwise find the other's program.
  BarramentoAcessivel a11y{raiz + QStringLiteral("/a11y")};
  Programa p{raiz, aoLadoDoTeste(VEXORA_PROGRAMA)};
};
