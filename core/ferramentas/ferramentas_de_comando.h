#pragma once

// The rules of the command, terminal-answer, database and validation tools,
// apart from the terminal they drive.

#include <QString>
#include <QStringList>

class Ferramentas;

// The conversation whose terminal a call uses: a background worker's own
// conversation runs its commands in the terminal of the conversation it
// works for.
QString _conversaDeExecucao(const Ferramentas &f, const QString &conversaId);

// Whether a query may go to the project's database client: one statement
// that only reads, and nothing the client itself would take as a command.
bool consultaSomenteLeitura(const QString &sql);

// A typed answer that looks like a password or a key.
bool pareceSegredo(const QString &texto);

// Analysis and lint first, then tests, then builds, then anything else.
int prioridadeDoValidador(const QString &comando);
QStringList ordenarValidadores(QStringList comandos);

// The validators' blocks as they are when no test run is summarised.
QString blocosSemResumo(const QStringList &blocos);
