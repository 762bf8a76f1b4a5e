#pragma once

#include "ui/comum/tarefas_da_tela.h"
#include "data/registros/conversation.h"

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <optional>

class AppState;

// The conversation's MCP picker: which configured servers the AI may use in
// one conversation, their states and why one cannot be used here. Rebuilds
// on every change of the application state or the MCP service.
class SeletorMcpDaConversa : public QObject {
  Q_OBJECT
  QML_ELEMENT
  // The conversation; empty for the current one (or the next new chat).
  Q_PROPERTY(QString conversaId READ conversaId WRITE definirConversaId NOTIFY mudou)
  Q_PROPERTY(QString contador READ contador NOTIFY mudou)
  Q_PROPERTY(bool qb READ qb NOTIFY mudou)
  Q_PROPERTY(QString sistemaFixo READ sistemaFixo NOTIFY mudou)
  Q_PROPERTY(QVariantList linhas READ linhas NOTIFY mudou)

public:
  explicit SeletorMcpDaConversa(QObject *parent = nullptr);

  QString conversaId() const { return _conversaId; }
  void definirConversaId(const QString &id);
  QString contador() const { return _contador; }
  bool qb() const { return _qb; }
  // The name of the system server the conversation is bound to; empty for none.
  QString sistemaFixo() const { return _sistemaFixo; }
  QVariantList linhas() const { return _linhas; }

  Q_INVOKABLE void alternar(const QString &slug, bool ligar) { _tarefas.iniciar(_alternar(slug, ligar)); }
  QCoro::Task<void> _alternar(QString slug, bool ligar);
  // "Nova conversa" of another system server; the picker closes first.
  Q_INVOKABLE void novaConversaCom(const QString &slug) { _tarefas.iniciar(_novaConversaCom(slug)); }
  QCoro::Task<void> _novaConversaCom(QString slug);
  // "Abrir nova conversa com outro MCP".
  Q_INVOKABLE void trocar();

  void reconstruir();

Q_SIGNALS:
  void mudou();
  void fechar();
  void aviso(const QString &texto);

private:
  AppState *estado() const;
  std::optional<Conversation> conversa() const;
  bool serveAAtual() const;
  TarefasDaTela _tarefas;
  QString _conversaId;
  // Whether the person still had to choose the mode when the picker opened.
  bool _escolhaPendente = false;
  QString _contador;
  bool _qb = false;
  QString _sistemaFixo;
  QVariantList _linhas;
};

struct ServidorNaFolha;

namespace folhas {
// The picker's block reason for a server in the conversation; empty for none.
QString motivoBloqueioMcp(AppState &estado, const ServidorNaFolha &s, const std::optional<Conversation> &c);
// `rotuloMcpDaConversa`: the conversation's active servers as the strip shows them.
QString rotuloMcpDaConversa(AppState &estado, const std::optional<Conversation> &c);
} // namespace folhas
