#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// The team service of the account stand-in, under "/v1/qb/equipe", written
// from the team service's endpoint table alone. People are the stand-in's
// accounts (the caller is found by its key before a request gets here);
// teams, invitations, blocks, reports, the activity log and photos live
// here. Ids and tokens are 32 lower-case hexadecimal digits.
//
// Routes (below "/v1/qb/equipe"; {x} one percent-encoded segment):
//   GET /acesso; POST "" {"nome"} -> {"id"}
//   GET|PATCH|DELETE /{team}; POST /{team}/sair; POST /{team}/transferir {"user_id"}
//   PATCH|DELETE /{team}/membros/{user} ({"papel": "admin"|"membro"})
//   GET|POST /{team}/convites ({"email"[, "papel"]} or {"link": true, "horas"} -> {"link"})
//   DELETE /{team}/convites/{invite}; POST /{team}/convites/{invite}/reenviar
//   GET /{team}/registro; GET /{team}/denuncias
//   GET /convite?token=; POST /convite/aceitar|recusar {"token"} (a token or a whole link)
//   POST /bloqueio {"user_id", "bloquear"}
//   GET /foto/{user} (the member's "foto" path; the bytes as stored)
// Roles are enforced: a member's invitation, an administrator's role change
// and the owner leaving a team of two or more answer 403
// {"error": {"message", "type": "forbidden"}}; a team the caller is not in
// answers 404. Scripted answers are the account stand-in's (`roteirizar`).
class EquipeFalsa {
public:
  struct Pessoa {
    QString id, nome, email;
  };
  struct Saida {
    int status = 200;
    QByteArray corpo;
    QByteArray tipo = QByteArrayLiteral("application/json");
  };

  // The stand-in's accounts, by id, as they are now; and its clock.
  std::function<std::optional<Pessoa>(const QString &id)> pessoa;
  std::function<qint64()> agoraS;
  // What a link invitation's address starts with; the token follows.
  QString inicioDosLinks = QStringLiteral("https://vexora.example/equipe/convite/");

  // `s`: the path's segments after "equipe", each decoded once.
  Saida atender(const QByteArray &metodo, const QStringList &s, const QByteArray &consulta,
                const QByteArray &corpo, const Pessoa &eu);

  // ---- control -------------------------------------------------------------
  QString criarEquipe(const QString &donoId, const QString &nome);  // its id
  void adicionarMembro(const QString &equipe, const QString &userId, const QString &papel = QStringLiteral("membro"));
  void definirFoto(const QString &userId, const QByteArray &bytes, const QByteArray &tipo = "image/png");
  // Stored as it is: the path a member's "foto" says (the client prefixes the base).
  void definirCaminhoDaFoto(const QString &userId, const QString &caminho);
  void definirVisivel(const QString &userId, bool visivel);  // true unless set
  void definirNaoLidas(const QString &equipe, const QString &userId, qint64 n);
  void denunciar(const QString &equipe, const QString &autorNome, const QString &trecho, const QString &denunciante,
                 const QString &motivo);

  // ---- reading back ----------------------------------------------------------
  QStringList equipesDe(const QString &userId) const;
  QString papelDe(const QString &equipe, const QString &userId) const;  // empty: not a member
  QJsonObject registroDaEquipe(const QString &equipe) const;           // the record a member reads
  QJsonArray convitesPendentes(const QString &equipe) const;
  QJsonArray registro(const QString &equipe) const;
  QSet<QString> bloqueadosPor(const QString &userId) const { return _bloqueios.value(userId); }
  QString tokenDoConvite(const QString &conviteId) const;

  struct Membro {
    QString userId, papel;
  };
  struct Convite {
    QString id, token, tipo, email, papel, convidadoPor;
    qint64 expiraEm = 0;
  };
  struct Equipe {
    QString id, nome;
    QList<Membro> membros;
    QList<Convite> convites;
    QJsonArray registro, denuncias;
    bool equipePaga = false;
    qint64 teto = 0;
    QString ponte;
    QHash<QString, qint64> naoLidas;
  };

private:
  Equipe *_equipe(const QString &id);
  const Equipe *_equipe(const QString &id) const;
  Convite *_conviteDoToken(const QString &textoOuLink, Equipe **dona);
  QJsonObject _membroJson(const Membro &m) const;
  QJsonObject _conviteJson(const Convite &c) const;
  QJsonObject _registroJson(const Equipe &e, const QString &papel, const QString &quem) const;
  void _anotar(Equipe &e, const QString &ator, const QString &acao, const QString &alvo = {}, const QString &detalhe = {});
  Saida _daEquipe(Equipe &e, const QByteArray &m, const QStringList &s, const QJsonObject &corpo, const Pessoa &eu);
  QString _nome(const QString &userId) const;
  qint64 _agora() const;

  QList<Equipe> _equipes;
  QHash<QString, QSet<QString>> _bloqueios;  // who blocked -> whom
  QHash<QString, QPair<QByteArray, QByteArray>> _fotos;
  QHash<QString, QString> _caminhosDasFotos;
  QHash<QString, bool> _visivel;
};
