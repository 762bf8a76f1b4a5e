#pragma once

#include "data/registros/conversation.h"
#include "data/registros/message.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The person's visible home folder of the program (".vexora" in their
// profile folder): readable copies of their data beside the private
// database, and the machine-wide instructions the agent reads.
class CasaVexora {
public:
  static CasaVexora &instance();

  // Worked out at each use, so a changed profile folder is followed.
  static QString raiz();
  // Creates what is missing of the tree and the starter files; never fails
  // towards its caller and never rewrites a file already there.
  QCoro::Task<void> preparar();
  // A readable snapshot under "habilidades", "mcps" or "configuracoes";
  // anything else is ignored. Never fails towards its caller.
  QCoro::Task<void> gravarRetrato(QString pasta, QString nome, QString conteudo);

  // The person's instruction files for one turn: this machine's, the
  // project's (when a root on this computer is given), those of the folders
  // the request touches, and the project's learned notes. Never fails.
  QCoro::Task<QString> instrucoes(QStringList relevantes, std::optional<bool> agents, std::optional<QString> raiz);
  // The conversation's readable copy under "chats", replaced whole and
  // atomically. Never fails; a background conversation has none.
  QCoro::Task<void> arquivarConversa(Conversation conversa, QList<Message> mensagens);

  static constexpr qsizetype limiteDaInstrucao = 16000;
};

// The gathering itself, on the calling thread.
QString juntarInstrucoes(const QString &casa, const QStringList &relevantes, std::optional<bool> agents,
                         const std::optional<QString> &raiz);
// The archive's Markdown text and file name.
QString textoDoArquivo(const Conversation &c, const QList<Message> &mensagens);
QString nomeDoArquivo(const QString &conversaId);

// The library folder (or a folder below it), created when missing; a failure
// to create it reaches the caller.
QString pastaLocalDaBiblioteca(const QString &subpasta = {});
