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

enum class DialetoSql { mysql, postgresql, sqlite };

// Whether a query may go to the project's database client: one statement
// that only reads, and nothing the client itself would take as a command,
// read with the dialect's own comments and quotes; refused when it cannot be
// read with certainty.
bool consultaSomenteLeitura(const QString &sql, DialetoSql dialeto);
// The same for every dialect at once: the frameworks' database may be any of
// them.
bool consultaSomenteLeitura(const QString &sql);

// A typed answer that looks like a password or a key.
bool pareceSegredo(const QString &texto);

// Analysis and lint first, then tests, then builds, then anything else.
int prioridadeDoValidador(const QString &comando);
QStringList ordenarValidadores(QStringList comandos);

// The validators' blocks as they are when no test run is summarised.
QString blocosSemResumo(const QStringList &blocos);
