#pragma once

#include "core/conversa/vizinhos.h"
#include "core/ferramentas/despachante.h"

#include <QCoroTask>
#include <QString>
#include <optional>

class AppState;

// The person's review actions on an answer's turn checkpoint, for the
// application state: every action that changes files writes its outcome into
// the answer's execution record, saves the message and notifies. A class of
// its own because the tools sit above the application state.
class RevisaoDoTurno {
public:
  RevisaoDoTurno(AppState &estado, Ferramentas &ferramentas);
  std::function<qint64()> agoraMs;

  QCoro::Task<ResultadoDeRestauracao> desfazerTurno(QString conversationId, QString messageId);
  // What `desfazerTurno` would restore now; nothing is written or saved.
  QCoro::Task<ResultadoDeRestauracao> preverDesfazerTurno(QString conversationId, QString messageId);
  QCoro::Task<ResultadoDeRestauracao> desfazerArquivo(QString conversationId, QString messageId, QString caminho);
  QCoro::Task<ResultadoDeRestauracao> desfazerHunk(QString conversationId, QString messageId, QString caminho, int id);
  QCoro::Task<void> aceitarArquivo(QString conversationId, QString messageId, QString caminho);
  // The review holds its own copy of the file entry.
  QCoro::Task<ArquivoParaRevisao> revisarArquivo(QString conversationId, QString messageId, QString caminho);
  QCoro::Task<std::optional<QString>> pastaGitDaRevisao(QString conversationId);
  QCoro::Task<std::optional<QString>> contextoGitDaRevisao(QString conversationId);

private:
  struct Alvo;
  QCoro::Task<Alvo> _execucaoParaRevisao(QString conversationId, QString messageId);
  QCoro::Task<void> _salvar(Alvo &alvo);
  AppState &_estado;
  Ferramentas &_ferramentas;
  ArquivoDoCheckpoint _emRevisao;
};

// Points the application state's review hooks at `revisao`, which must
// outlive them.
void ligarRevisao(Vizinhos::Projetos &v, RevisaoDoTurno &revisao);

// Where an accepted file of an isolated area belongs in the project.
std::optional<QString> destinoRealLegado(const QString &caminho, const QString &raizDaArea, const QString &raizDoProjeto);
