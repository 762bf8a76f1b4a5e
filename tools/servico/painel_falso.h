#pragma once

#include "tools/servico/administracao_falsa.h"

#include <QByteArray>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

// The service panel's routes of the administration stand-in, under
// "/qb/admin/painel/" (the account service checks the role first): GET
// "<secao>" answers that section's state with its "_capabilities", POST
// "<secao>/acao" {"acao", "dados"} applies the action to that state, and
// refuses with 403 one the section's capabilities do not list.
class PainelFalso {
public:
  using Saida = EquipeFalsa::Saida;
  using Roteiro = AdministracaoFalsa::Roteiro;

  PainelFalso();

  // Each section's state as answered, without "_capabilities".
  QHash<QString, QJsonObject> secoes;
  // A section answered with these bytes instead (a bad-input test's).
  QHash<QString, QByteArray> brutas;
  // The capabilities a section lists; by section and administrator id
  // (`porConta`) first, then by section; absent: every action of the
  // section. Any JSON value: the client reads what it can.
  QHash<QString, QJsonValue> capacidades;
  QHash<QString, QHash<QString, QJsonValue>> porConta;
  static QStringList todas(const QString &secao);

  struct Acao {
    QString conta, secao, acao;
    QJsonObject dados;
  };
  QList<Acao> acoes;

  // Adds `n` tasks to "tarefas" (every third waiting).
  void gerarTarefas(int n);
  // Puts `n` entries in the runtime's "capacidades".
  void gerarCapacidades(int n);

  // Scripts by "GET /tarefas", "POST /tarefas/acao" (under "/painel").
  void roteirizar(const QString &rota, Roteiro r) { _roteiros[rota].push_back(std::move(r)); }
  bool soltar(const QString &rota);
  int seguradas(const QString &rota) const;
  std::function<void()> aoMudar;

  Saida atender(const QByteArray &metodo, const QStringList &segmentos, const QByteArray &corpo,
                const QString &conta);

private:
  QJsonValue _capacidades(const QString &secao, const QString &conta) const;
  Saida _propria(const QByteArray &metodo, const QStringList &s, const QByteArray &corpo, const QString &conta);
  QString _aplicar(const QString &secao, const QString &acao, const QJsonObject &dados);
  QHash<QString, std::deque<Roteiro>> _roteiros;
  struct Segurada {
    QString rota;
    bool livre = false;
  };
  QList<std::shared_ptr<Segurada>> _seguradas;
};
