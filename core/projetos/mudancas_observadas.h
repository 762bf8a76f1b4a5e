#pragma once

#include "data/registros/message.h"

#include <QList>
#include <QString>
#include <optional>

// What the project panel reads of the agent's work and offers for the files
// it shows. Pure: nothing here touches files, processes or state.

enum class TipoMudancaObservada { adicionada, modificada, removida };

QString nomeDe(TipoMudancaObservada t);

// One change of a task's isolated area, relative to its root with "/".
struct MudancaObservada {
  QString caminho;
  TipoMudancaObservada tipo = TipoMudancaObservada::modificada;
  bool operator==(const MudancaObservada &) const = default;
};

// The record of the conversation's last answer that has one.
std::optional<ExecucaoDaTarefa> execucaoObservadaDaConversa(const QList<Message> &mensagens, const QString &conversaId);
QList<MudancaObservada> mudancasObservadasDaConversa(const QList<Message> &mensagens, const QString &conversaId);

bool relativoSeguro(const QString &caminho);
bool arquivoExecutavelNoVexora(const QString &caminho);
bool arquivoDeTesteNoVexora(const QString &caminho);
// The command that runs or tests the file from the project folder, or none.
// The path is quoted so that the shell takes it as one literal word.
std::optional<QString> comandoContextualDoArquivo(const QString &caminho, bool teste);

// Non-overlapping occurrences of the trimmed term, case ignored. Each
// character is lowered on its own, so the offsets stay valid in the text.
QList<qsizetype> ocorrenciasNoTexto(const QString &texto, const QString &termo);
