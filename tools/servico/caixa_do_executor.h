#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrlQuery>
#include <deque>
#include <functional>

class QHttpServer;

// The service's executor-pairing mailbox ("/v1/qb/executor-pairings/…") and
// the paired panel at its other end, from the wire contract alone: pairings
// accepted by a device that knows their secret, polls proved with the
// pairing's secret for the current minute, tasks the panel seals and results
// it opens, completions proved over their ciphertext's digest, and revocation.
class CaixaDoExecutorFalsa {
public:
  // The labels the panel derives its keys from.
  static inline const QByteArray kRotuloDaCifra = "vexora-executor-channel-enc";
  static inline const QByteArray kRotuloDaProva = "vexora-executor-channel-mac";

  // Its routes on a server of its own, or none: the account service's
  // stand-in hands it the calls under "/v1/qb/executor-pairings/" (`atender`).
  explicit CaixaDoExecutorFalsa(QHttpServer &http);
  CaixaDoExecutorFalsa();

  struct Resposta {
    int status = 0;  // 0: not a route of the mailbox
    QByteArray corpo;
  };
  // One call: `s` the path's segments after "executor-pairings".
  Resposta atender(const QByteArray &metodo, const QStringList &s, const QUrlQuery &q, const QByteArray &autorizacao,
                   const QByteArray &corpo);

  struct Pareamento {
    QString segredo;
    QString conversa;         // what accept answers as "conversation_id" (empty: left out)
    qint64 expiraEm = 0;      // "expires_at" (0: left out)
    QString estado = QStringLiteral("pending");
    QString aparelho;         // the device that accepted it
    QString conta;            // the account that opened it (for `chaveConfere`)
  };
  QHash<QString, Pareamento> pareamentos;
  // The state accept answers regardless of the secret (empty: "accepted"
  // for the right secret, 403 otherwise).
  QString estadoForcadoDoAceite;
  // The bearer key every call must carry, unless `chaveConfere` is replaced.
  QByteArray chaveDaConta = "Bearer chave-da-casa";
  // Whether a call's "Authorization" may act on the pairing; by default it
  // is `chaveDaConta`.
  std::function<bool(const QByteArray &autorizacao, const QString &pareamento)> chaveConfere;
  // Polls answer a bare array instead of {"data": …}.
  bool respostaNua = false;

  struct Tarefa {
    QString id;
    QString pareamento;
    QString conversa;
    QString nonce;
    QString ciphertext;
    bool concluida = false;
  };
  // Seals a payload as the panel does and drops it into the pairing's box.
  QString enfileirar(const QString &pareamento, const QString &conversa, const QJsonObject &carga);
  // A task with an envelope of the test's own making.
  QString enfileirarEnvelope(const QString &pareamento, const QString &conversa, const QString &nonce,
                             const QString &ciphertext);
  QList<Tarefa> tarefas() const { return _tarefas; }

  struct Conclusao {
    QString pareamento;
    QString tarefa;
    QString nonce;
    QString ciphertext;
    QString prova;
    bool falhou = false;
    bool provaConfere = false;
  };
  QList<Conclusao> conclusoes() const { return _conclusoes; }
  // The panel opening a result: the object, or an empty one when it does
  // not authenticate.
  QJsonObject abrir(const Conclusao &c) const;

  struct Consulta {
    QString pareamento;
    QString aparelho;
    QString balde;
    bool provaConfere = false;
  };
  QList<Consulta> consultas() const { return _consultas; }
  QStringList revogados() const { return _revogados; }
  QList<QJsonObject> aceites() const { return _aceites; }

  // What the panel computes, for the tests' own checks.
  static QString prova(const QString &texto, const QString &segredo);
  static QString digest(const QString &ciphertext);
  // The minute the service is in; tests may hold it.
  std::function<qint64()> minuto;

private:
  QList<Tarefa> _tarefas;
  QList<Conclusao> _conclusoes;
  QList<Consulta> _consultas;
  QStringList _revogados;
  QList<QJsonObject> _aceites;
};
