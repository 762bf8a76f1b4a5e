#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QHttpServerResponder>
#include <deque>
#include <functional>
#include <vector>

class QHttpServer;
class QHttpServerRequest;

// The account's skills and connected accounts on the service stand-in,
// under "/v1/qb/": the skills catalogue ("/skills", GET, and POST with "id"
// and "ligar", answering the whole catalogue), the authorisations of
// Google and GitHub ("/google", "/google/iniciar", "/github",
// "/github/iniciar") that answer "conectado" from a given check on, the
// WhatsApp coexistence ("/whatsapp/coexistencia/iniciar" and "/status"),
// the credential forms ("/email", "/database", "/whatsapp" with its
// "phone_number_id") and the official connectors ("/conectores"). A
// connection made or removed shows in the catalogue's entries. Any route
// can be given scripted answers first (an error, a 409, a slow or a silent
// one). Every request is recorded.
class ConexoesFalsas {
public:
  struct Pedido {
    QByteArray metodo;
    QString caminho;   // as it travelled, percent-encoding kept
    QString consulta;  // the query, as it travelled
    QByteArray corpo;
    QByteArray autorizacao;
  };
  struct Resposta {
    int status = 200;
    QByteArray corpo = QByteArrayLiteral("{}");
    int atrasoMs = 0;
    bool calada = false;
  };

  void rotear(QHttpServer &http);

  // The entries of "data".
  QJsonArray habilidades;
  // Answers given before the route's own, front first, by "<METHOD> <path
  // under /qb>", e.g. "GET /google" or "DELETE /whatsapp".
  QHash<QString, std::deque<Resposta>> roteiro;
  // The check, counted from the authorisation's start, from which the state
  // answers "conectado"; 0: never.
  int checagensGoogle = 1;
  int checagensGithub = 1;
  QString urlGoogle = QStringLiteral("https://accounts.google.example/o/oauth2/auth?state=g1");
  QString urlGithub = QStringLiteral("https://github.example/apps/vexora/installations/new");
  QString urlCoexistencia = QStringLiteral("https://business.facebook.example/embedded?state=c1");
  QString estadoCoexistencia = QStringLiteral("coex-1");
  QString contaGoogle = QStringLiteral("ana@gmail.example");
  // The coexistence state's answers, front first, the last one kept;
  // empty: still running.
  std::deque<QByteArray> coexistencia;
  // The official connectors' entries ("slug", "nome", "descricao",
  // "conectado"); a started one turns "conectado" from the next list on
  // while `conectorAutoriza` holds. `urlConector` empty: the start answers
  // `erroDoConector` and no address.
  QJsonArray conectores;
  bool conectorAutoriza = true;
  QString urlConector = QStringLiteral("https://conector.example/entrar");
  QString erroDoConector;
  // The bearer every request must carry; empty: any.
  QByteArray chave;

  QList<Pedido> pedidos;
  // The requests of one route, "<METHOD> <path under /qb>".
  QList<Pedido> pedidosDe(const QString &rota) const;

private:
  void _responder(const Resposta &r, QHttpServerResponder &resp);
  bool _roteirizada(const QString &rota, QHttpServerResponder &resp);
  void _marcar(const std::function<bool(const QString &id)> &qual, bool conectado, const QString &conta = {});
  Resposta _habilidades(const QHttpServerRequest &req);
  Resposta _estado(int &checagens, int limite, const QString &prefixo, const QString &conta);
  Resposta _whatsapp(const QHttpServerRequest &req);
  QHttpServer *_http = nullptr;
  int _checagensGoogle = 0;
  int _checagensGithub = 0;
  std::vector<QHttpServerResponder> _caladas;
};
