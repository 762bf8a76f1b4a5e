#pragma once

#include "core/ferramentas/permissoes.h"

#include <QAbstractListModel>
#include <QCoroTask>
#include <QHash>
#include <QTimer>
#include <QtQml/qqmlregistration.h>
#include <chrono>
#include <memory>

class QQmlEngine;
class QJSEngine;

enum class TipoDePergunta { confirmacao, rede, comum };

// What a question says, after its gate: a file is read or changed, not
// executed, and only what cannot be taken back says so.
struct PalavrasDaPergunta {
  QString titulo, nota, aceitar, sempre;
};

// The questions the gates ask the person, one modal dialog each, newest on
// top. A check waits on its own question without blocking anything; a
// question nobody answers within the time limit counts as refused.
class PedidosDeAutorizacao : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(int quantidade READ quantidade NOTIFY quantidadeMudou)
public:
  enum Papel {
    IdRole = Qt::UserRole + 1,
    TituloRole,
    PortaRole,
    TextoRole,
    NotaRole,
    SempreRole,
    IncomumRole,
    AceitarRole,
    RotuloDoSempreRole
  };

  static PedidosDeAutorizacao &instance();
  static PedidosDeAutorizacao *create(QQmlEngine *, QJSEngine *);

  // The service that remembers "sempre"; empty means the process's.
  Permissoes *servico = nullptr;
  std::chrono::milliseconds limite = std::chrono::minutes(10);

  // Shows the question and answers true for "sim" and "sempre".
  QCoro::Task<bool> pedirAutorizacao(Capacidade c, QString texto);
  Q_INVOKABLE void responder(int id, const QString &resposta);
  int quantidade() const { return int(_abertas.size()); }

  static TipoDePergunta tipoDe(const QString &texto);
  static PalavrasDaPergunta palavrasDe(Capacidade c, TipoDePergunta tipo);
  // What the box shows: the request after the marker line, an address's
  // password hidden, and every invisible character written as its code.
  static QString textoMostrado(const QString &texto);
  // Invisible characters, or letters of another alphabet that look Latin
  // mixed into a word.
  static bool temCaracteresIncomuns(const QString &texto);

  int rowCount(const QModelIndex &pai = {}) const override;
  QVariant data(const QModelIndex &i, int papel) const override;
  QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
  void quantidadeMudou();
  void respondida(int id, QString resposta);

private:
  explicit PedidosDeAutorizacao(QObject *parent = nullptr);
  struct Aberta {
    int id;
    Capacidade porta;
    QString texto;
    std::unique_ptr<QTimer> prazo;
  };
  void _fechar(int id, const QString &resposta);
  std::vector<Aberta> _abertas;
  int _proximo = 1;
};
