#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <deque>
#include <memory>

class QHttpServer;

// TLS material for a loopback HTTPS peer, made with the `openssl` program in
// a folder of the caller's: a CA and a server certificate it signed for the
// given names ("DNS:localhost", "IP:127.0.0.1").
struct CertificadosDeTeste {
  QSslCertificate autoridade;
  QSslCertificate servidor;
  QSslKey chave;
  // Empty certificates when `openssl` failed; `erro` tells why.
  QString erro;
  static CertificadosDeTeste gerar(const QString &pasta, const QStringList &nomes);
};

// A loopback stand-in of an external executor ("vexora.executor.v1"), from
// the wire contract alone: every call is a POST of one JSON object whose
// "method" names it, answered with {"protocol", "ok", "result" | "error"}.
// Executions wait in a queue and move through `progressao` one status call
// at a time; faults are scripted per request.
class ExecutorFalso : public QObject {
  Q_OBJECT
public:
  static inline const QString kProtocolo = QStringLiteral("vexora.executor.v1");

  explicit ExecutorFalso(QObject *parent = nullptr);
  ~ExecutorFalso() override;

  // Plain HTTP on 127.0.0.1 (the program's own executor), or HTTPS with the
  // given certificate. 0 picks a free port; answers the port (0 on failure).
  quint16 ouvir(quint16 porta = 0);
  quint16 ouvirComTls(const QSslCertificate &certificado, const QSslKey &chave, quint16 porta = 0);
  // "<scheme>://<host>:<port>/v1/executor"; the host defaults to the one the
  // certificate names ("localhost") or 127.0.0.1.
  QUrl endpoint(const QString &host = {}) const;

  // The bearer token every call must carry; empty accepts any call.
  QByteArray token = "token-do-executor";

  // What "capabilities" answers (its "result").
  QJsonObject capacidades;
  // Whether "execution.estimate" answers a cost, and which.
  bool daEstimativa = true;
  qint64 estimativa = 250;
  // The states an execution passes through, one per status call after the
  // submission; the last one stays.
  QStringList progressao = {QStringLiteral("aguardando"), QStringLiteral("rodando"), QStringLiteral("concluida")};
  // The artefacts of a finished execution, as "execution.artifacts" answers.
  QJsonArray artefatos;

  // A fault for the next request (front first); each is used once.
  enum class Falha {
    protocoloErrado,  // "protocol": "vexora.executor.v0"
    semProtocolo,
    corpoExato,       // a valid answer of exactly `tamanhoDoCorpo` bytes
    erro500,          // HTTP 500 with a JSON error body
    naoUtf8,
    naoObjeto,        // a JSON array
    lento,            // answers after `atrasoMs`
    redirecao,        // 307 to `destinoDaRedirecao`
    semId,            // submit answers without an "id"
    numerosEmTexto,   // status answers its numbers as texts
    estadoDesconhecido,
    recusa,           // "ok": false with an error text
  };
  std::deque<Falha> falhas;
  qint64 tamanhoDoCorpo = 1048576;
  int atrasoMs = 2000;
  QUrl destinoDaRedirecao;

  struct Pedido {
    QString metodo;
    QByteArray autorizacao;
    QByteArray tipoDeConteudo;
    QJsonObject corpo;
  };
  QList<Pedido> pedidos() const { return _pedidos; }
  qsizetype pedidosDe(const QString &metodo) const;

  struct Execucao {
    QString id;
    QJsonObject pedido;
    int passo = 0;  // index in `progressao`
    bool cancelada = false;
  };
  QList<Execucao> execucoes() const { return _execucoes; }

Q_SIGNALS:
  void pedidoRecebido(QString metodo);

private:
  QByteArray _responder(const QByteArray &corpo, const Pedido &pedido, int &status, Falha *falha);
  void _rotas();
  std::unique_ptr<QHttpServer> _http;
  quint16 _porta = 0;
  bool _tls = false;
  QString _host = QStringLiteral("127.0.0.1");
  QList<Pedido> _pedidos;
  QList<Execucao> _execucoes;
};
