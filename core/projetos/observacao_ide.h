#pragma once

// What the project panel reads of a conversation's agent work, and the run
// and test commands it offers per file. Pure functions of their arguments:
// no file, process or state is touched.
//
// For the panel:
// - `mudancasObservadasDaConversa` lists "Mudanças desta tarefa" and the tree's
//   badges; `assinaturaDaObservacao` changes whenever the tree should reload.
// - `arquivoExecutavelNoVexora` / `arquivoDeTesteNoVexora` decide whether
//   "Executar" / "Testar" are offered; `comandoContextualDoArquivo` gives
//   the command line for the background task, run in the project folder.
// - `ocorrenciasNoTexto` gives the editor's find offsets, valid in the text.

#include "data/registros/message.h"

#include <QList>
#include <QString>
#include <optional>

enum class TipoMudancaObservada { adicionada, modificada, removida };

// "adicionada", "modificada" or "removida": the text form the panel uses.
QString nomeDe(TipoMudancaObservada tipo);

struct MudancaObservada {
  // Relative to the work area's root, with "/" separators.
  QString caminho;
  TipoMudancaObservada tipo = TipoMudancaObservada::modificada;
  bool operator==(const MudancaObservada &) const = default;
};

// The execution record of the conversation's last answer that has one.
std::optional<ExecucaoDaTarefa> execucaoObservadaDaConversa(const QList<Message> &mensagens, const QString &conversaId);
// Its isolated area's changes, each path once, unsafe or unknown lines left out.
QList<MudancaObservada> mudancasObservadasDaConversa(const QList<Message> &mensagens, const QString &conversaId);
// The promotion state, "|" and the changes ("tipo:caminho") joined by "|".
QString assinaturaDaObservacao(const QList<Message> &mensagens, const QString &conversaId);

bool _relativoSeguro(const QString &caminho);
QString _extensao(const QString &caminho);
bool arquivoExecutavelNoVexora(const QString &caminho);
bool arquivoDeTesteNoVexora(const QString &caminho);

// The shell the background tasks run a command line in: POSIX sh here, a
// cmd batch file on Windows.
enum class ShellDasTarefas { posix, cmd };
ShellDasTarefas shellDasTarefasDestaPlataforma();

// The command that runs (or tests) the file, its path quoted for that shell
// so that no name can run a command of its own; none for a file it cannot
// run.
std::optional<QString> comandoContextualDoArquivo(const QString &caminho, bool teste,
                                                  ShellDasTarefas shell = shellDasTarefasDestaPlataforma());

// Case-insensitive, non-overlapping offsets of the trimmed term, in the text
// itself: each match spans the term's length there.
QList<qsizetype> ocorrenciasNoTexto(const QString &texto, const QString &termo);
