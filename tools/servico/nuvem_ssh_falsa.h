#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTemporaryDir>
#include <memory>

class QHttpServer;
class QSocketNotifier;
class QWebSocket;

// The service's SSH sessions kept for the account, as a loopback stand-in:
// "/ssh-nuvem/sessoes", "/ligar", "/desligar", "/chave" and the WebSocket
// "/ssh-nuvem/ws". Each "ligar" holds a real session: the system's `ssh`
// client in a pseudo-terminal of its own, with the key it was given, so
// attaching, typing and attaching again after letting go reach the server.
// Routes go on the given server, whose WebSocket upgrades it takes.
class NuvemSshFalsa : public QObject {
  Q_OBJECT
public:
  explicit NuvemSshFalsa(QHttpServer &http, QObject *parent = nullptr);
  ~NuvemSshFalsa() override;

  // The account key the routes and the first frame must carry.
  QString chaveDaConta = QStringLiteral("chave-da-casa");

  struct Pedido {
    QString caminho;
    QByteArray autorizacao;
    QByteArray corpo;
  };
  QList<Pedido> pedidos;
  // The keys the account's vault keeps ("/guardar"), by connection id, as
  // sent; "/desligar" deletes them.
  QHash<QString, QByteArray> guardadas;
  // Frames the stand-in received over the WebSocket, in order.
  QList<QByteArray> frames;

  struct Sessao {
    QString conexaoId;
    QString host;
    QString usuario;
    int porta = 22;
    QString chavePem;
    QString senhaChave;
    QString estado;  // "ligada" or "caida"
    QString erro;
    int pid = -1;
    int mestre = -1;
    QSocketNotifier *leitor = nullptr;
    QByteArray historico;
    QList<QPointer<QWebSocket>> anexos;
  };
  const Sessao *sessao(const QString &id) const;
  int anexados(const QString &id) const;
  // A session that the stand-in lists without holding it.
  void listar(const QString &id, const QString &host, const QString &usuario, int porta, const QString &estado,
              const QString &erro = {});

Q_SIGNALS:
  void mudou();

private:
  void _ligar(const QString &id, const QString &host, int porta, const QString &usuario, const QString &chave,
              const QString &senha);
  void _desligar(const QString &id);
  void _ler(Sessao &s);
  void _acabou(Sessao &s, const QString &motivo);
  void _anexar(QWebSocket *ws);
  void _enviar(QWebSocket *ws, const QByteArray &tipo, const QString &campo, const QString &valor);

  QHttpServer &_http;
  QTemporaryDir _pasta;
  QHash<QString, std::shared_ptr<Sessao>> _sessoes;
  QList<QString> _ordem;
};
