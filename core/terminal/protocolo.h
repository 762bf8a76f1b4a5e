#pragma once

// The agent's command protocol: the wrapped line makes the shell print an
// exit-code marker after the command, and the output is captured within a
// ceiling while the runner waits for it.

// POSIX single quotes: `aspasDeShell` of the tools' search.
#include "core/ferramentas/busca_em_projeto.h"

#include <QRegularExpression>
#include <QString>
#include <chrono>
#include <optional>

// The output of one command, kept within a ceiling.
class CapturaDeComando {
public:
  explicit CapturaDeComando(int teto = 400000) : teto(teto) {}
  void acrescentar(const QString &pedaco);
  QString texto() const;

  int teto;
  QString inicio;
  QString resto;
  QString cauda;
  qint64 total = 0;
  bool cortado = false;
};

// The result of one command.
struct SaidaDoComando {
  QString texto;
  std::optional<int> codigo;
  bool estourouOTempo = false;
  bool terminalCaiu = false;
  bool esperandoResposta = false;

  QString textoLimpo() const;
  bool deuCerto() const;
};

// Which shell reads the typed line: PowerShell (Windows' local terminal) or a
// POSIX shell (SSH servers, and the local terminal elsewhere).
enum class FormaDoShell { powershell, posix };

// The line with the marker appended. `ficha` is printed on its own line right
// before the marker: only a marker after its own command's token counts, so
// output that prints a marker of its own ends nothing. An empty token leaves
// the marker alone, as other callers' commands expect.
QString comandoComMarca(const QString &linha, bool local, const QString &ficha = {});
QString comandoComMarca(const QString &linha, FormaDoShell forma, const QString &ficha);
// The command prefixed to run in `pasta`.
QString naPasta(const QString &comando, const QString &pasta, FormaDoShell forma);
// A fresh random token for one command.
QString novaFicha();
// The exit code of the marker that follows `ficha` in `janela`, if any.
std::optional<int> codigoDaMarca(const QString &janela, const QString &ficha);

// The agent's commands as the person's terminal shows them: the marker the
// command prints and the printf (or the PowerShell wrapper) typed after it
// are the program's own plumbing, not what the agent ran. Stateful across
// pieces of output; what might still be the start of a marker is held until
// the next piece or `soltar`.
class FiltroDaMarca {
public:
  QString filtrar(const QString &pedaco);
  // What is held back, as it came (nothing more arrived to end a marker).
  QString soltar();
  bool segurando() const { return !_pendente.isEmpty(); }

private:
  QString _pendente;
  bool _fimDeLinha = true;
};

std::chrono::milliseconds silencioMaximoParaComando(const QString &comando);
bool pareceEsperandoResposta(const QString &texto);
bool pareceComandoInexistente(const QString &texto);
// PowerShell single quotes: every single quotation mark PowerShell ends a
// literal on ("'" and U+2018 to U+201B) is doubled.
QString aspasDePowerShell(const QString &texto);

// The marker of the protocol, compiled once.
const QRegularExpression &marcaDoCodigo();
