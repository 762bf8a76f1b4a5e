#pragma once

#include <QByteArray>
#include <QString>

// The Windows files that outlive the program and put the new version in
// place. Paths are Windows paths (backslashes); each goes through the
// escaping of the line it stands in.
struct CaminhosDaTroca {
  QString programa;
  QString pastaDoPrograma;
  QString pacote;     // the installer or the archive
  QString novaPasta;  // the archive's expansion
  QString anterior;   // the copy of the program folder to roll back to
  QString log;
  QString vbs;
  QString bat;
  qint64 pid = 0;
};

namespace scripts_de_troca {

// A path a script can carry: no double quote and no control character
// (no quoting survives them in cmd or VBScript).
bool caminhoAceito(const QString &caminho);
// The first path of `c` that is not accepted; empty when all are.
QString caminhoRecusado(const CaminhosDaTroca &c);

// "%" doubled, as a batch line reads it.
QString noLote(const QString &caminho);
// Inside a single-quoted PowerShell literal: every quote PowerShell takes
// as one (', and U+2018 to U+201B) doubled; then as a batch line reads it.
QString noPowerShellDoLote(const QString &caminho);

// The batch files: UTF-8, lines ended by a line feed, the code page set
// to UTF-8 on the second line so that cmd reads the paths as written.
QByteArray scriptInstalador(const CaminhosDaTroca &c);
QByteArray scriptTroca(const CaminhosDaTroca &c);
// The hidden launcher of the batch file: UTF-16 LE with its byte-order
// mark, which Windows Script Host reads whatever the code page.
QByteArray lancador(const QString &bat);

} // namespace scripts_de_troca
