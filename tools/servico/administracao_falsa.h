#pragma once

#include "tools/servico/equipe_falsa.h"

#include <QByteArray>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

// The administration API of the account stand-in, under "/qb/admin/"
// (the account service checks the key and the role first): the account
// search ("/users", "q" matched against name, e-mail, plan and model), the
// charges ("/faturas", at most "limite"), the problem reports ("/relatos",
// by origin, newest first, at most "limite"; POST decides one), the answer
// ratings ("/feedback", over "days") and the activity summary ("/atividade"). The accounts listed are the service's own
// accounts followed by the ones a test adds or generates. Each route can be
// given scripted answers, front first: a status and body, or an answer held
// until the test releases it.
class AdministracaoFalsa {
public:
  using Saida = EquipeFalsa::Saida;

  // One account of the service itself, as it is now.
  struct Pessoa {
    QString id, email, nome, role, plano;
    bool admin = false;
  };
  std::function<QList<Pessoa>()> pessoas = [] { return QList<Pessoa>(); };
  std::function<qint64()> agoraS;
  // Told when a held answer is released.
  std::function<void()> aoMudar;

  // Account summaries beyond the service's own ones, in order.
  QJsonArray contas;
  // Adds `n` accounts whose names and e-mails run through a small set of
  // people; every 7th is technical, every 11th suspended, every 5th online,
  // every 13th an administrator.
  void gerarContas(int n);
  QJsonArray faturas;
  QString moeda = QStringLiteral("BRL");
  QJsonArray relatos;
  // Every rating given: {"dias_atras", "up" (bool), "model", "provider",
  // "platform", "mode", "reason"}; "/feedback?days=N" sums those of the last
  // N days.
  QJsonArray avaliacoes;
  // Above 0: "/relatos" and "/faturas" ignore "limite" and answer this many
  // generated rows (the benchmark's hundred thousand).
  int volume = 0;
  // Extra figures of the activity summary; "usuarios_online" is the count of
  // online accounts unless set here.
  QJsonObject resumo;
  // The live activity ("/atividade"): the accounts online ("data"), then
  // `volumeOnline` generated ones; the model and language rankings, whose
  // "total" and "arquivos" are multiplied by the "dias" asked, so that each
  // period answers figures of its own.
  QJsonArray online;
  int volumeOnline = 0;
  QJsonArray modelos, linguagens;
  // The usage report ("/relatorio-uso"): every key but "de", "ate" and
  // "plano", which echo the query ("de" and "ate" worked out from "dias"
  // when not given); `volumeCidades` generated cities follow "cidades".
  QJsonObject relatorio;
  int volumeCidades = 0;
  // Fills the live activity and the usage report with a small seed.
  void semearAtividade();

  struct Roteiro {
    int status = 200;
    QByteArray corpo;
    bool segurada = false;  // held until `soltar`
  };
  // Scripts by "GET /users" and so on (the path under "/qb/admin").
  void roteirizar(const QString &rota, Roteiro r) { _roteiros[rota].push_back(std::move(r)); }
  // Releases the oldest held answer of that route; false when none waits.
  bool soltar(const QString &rota);
  int seguradas(const QString &rota) const;

  Saida atender(const QByteArray &metodo, const QStringList &segmentos, const QByteArray &consulta,
               const QByteArray &corpo = {}, const QString &ator = {});

  // ---- account records, notices to everyone and usage-reset gifts
  // (administracao_falsa_contas.cpp). "/users/<id>" GET and POST (the
  // action table, each action an event of the account's history), its
  // "conversas", "historico" and "faturas" pages and an invoice's
  // "comprovante"; "/aviso" POST, GET and DELETE; "/usage-resets" POST, a
  // repeated "request_id" answered as the first time. Ids come decoded,
  // one segment each.
  struct Ficha {
    QJsonObject detalhe;  // every key but the lists below
    QJsonArray conversas, historico, faturas;
    QJsonArray avisos;  // the account's own inbox
  };
  // The record of an account listed (made on first use); none for an id
  // nobody has.
  Ficha *ficha(const QString &id);
  // Adds `n` history events to the account, newest first.
  void gerarHistorico(const QString &id, int n);
  // The account whose detail carries "__legacy" true.
  QString contaLegada;
  QJsonArray avisosGerais;
  // What a gift added to an account's "redefinicoes_uso"."disponiveis".
  QHash<QString, qint64> redefinicoesDadas;

private:
  std::optional<QByteArray> _contas(const QByteArray &metodo, const QStringList &s, const QByteArray &consulta,
                                    const QByteArray &corpo, const QString &ator, int &status);
  QHash<QString, Ficha> _fichas;
  QHash<QString, QByteArray> _presentes;  // the gift answers by "request_id"
  qint64 _proximoAviso = 1;
  qint64 _proximoEvento = 1;

public:

private:
  QJsonArray _todas() const;
  QByteArray _propria(const QByteArray &metodo, const QStringList &s, const QByteArray &consulta, int &status) const;
  QByteArray _decidir(const QByteArray &corpo);
  QByteArray _feedback(int dias) const;
  QByteArray _atividade(const QByteArray &consulta) const;
  QByteArray _relatorioUso(const QByteArray &consulta) const;
  QJsonArray _relatosEmMassa() const;
  QJsonArray _faturasEmMassa() const;
  int _decisoes = 0;
  QHash<QString, std::deque<Roteiro>> _roteiros;
  struct Segurada {
    QString rota;
    bool livre = false;
  };
  QList<std::shared_ptr<Segurada>> _seguradas;
};
