#pragma once

#include "data/banco/db.h"
#include "data/preferencias/store.h"
#include "data/registros/conversation.h"
#include "data/registros/message.h"
#include "data/registros/provider_profile.h"
#include "llm/llm_transport.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

// Characters ÷ 3.4, rounded up: the estimate every context figure uses.
qint64 estimarTokens(const QString &texto);

// The assistant's memory and housekeeping: durable facts about the person,
// the memory block of the system prompt, compaction of long conversations,
// automatic titles and bullet summaries. Every model call is one small
// auxiliary request; the service keeps no state between calls.
class Cerebro : public QObject {
  Q_OBJECT
public:
  Cerebro(Db &db, Store &store, QObject *parent = nullptr);
  static Cerebro &instance();

  Db &db;
  Store &store;
  // The transport of a profile; a test may hand its own.
  std::function<std::shared_ptr<LlmTransport>(const PerfilDoTransporte &)> transporte = transportFor;

  // Stores up to 5 new facts from the conversation; the count stored.
  QCoro::Task<int> extrair(QString chave, QList<Message> mensagens, QString modelo, QString origem,
                           ProviderProfile perfil);
  QCoro::Task<QString> blocoDeMemoria(std::optional<Conversation> conversa = std::nullopt);
  // Folds the older live messages into a stored summary message; none when
  // there is too little to fold or the model gave nothing.
  QCoro::Task<std::optional<Message>> compactar(QString chave, Conversation conversa,
                                                QList<Message> mensagens, QString modelo,
                                                ProviderProfile perfil);
  bool precisaCompactar(const QList<Message> &mensagens, qint64 janela,
                        std::optional<bool> autoResumo, std::optional<qint64> limite,
                        qint64 tokensUsados) const;

  QCoro::Task<QString> _perguntar(QString chave, QString textoDoUsuario, QString sistema,
                                  QString modelo, ProviderProfile perfil);
  static QStringList _lerLista(const QString &resposta);
  QString _conta() const;

  static const QString instrucaoDeExtracao;
  static const QString instrucaoDeCompactacao;
};

// The title and bullet-summary calls of the memory service.
namespace TituloAutomatico {
QCoro::Task<QString> titularConversa(Cerebro &cerebro, QString chave, QString modelo,
                                     QString textoDoUsuario, ProviderProfile perfil,
                                     QString textoDaResposta);
QCoro::Task<QString> emTopicos(Cerebro &cerebro, QString chave, QList<Message> mensagens,
                               QString modelo, ProviderProfile perfil);
QString _limparTitulo(const QString &resposta);

extern const QString instrucaoDeTitulo;
extern const QString instrucaoDeTopicos;
} // namespace TituloAutomatico
