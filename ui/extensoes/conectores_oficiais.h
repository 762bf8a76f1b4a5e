#pragma once

#include "data/base/json.h"
#include "ui/comum/tarefas_da_tela.h"

#include <QObject>
#include <QQmlEngine>
#include <QVariantList>

// The service's official connectors: outside services the account reaches
// through each one's own sign-in, kept by the service. This device keeps no
// password or token of them.
class ConectoresOficiaisState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QVariantList conectores READ conectores NOTIFY mudou)
  Q_PROPERTY(bool carregando READ carregando NOTIFY mudou)
  Q_PROPERTY(QString erro READ erro NOTIFY mudou)
  Q_PROPERTY(QString pendente READ pendente NOTIFY mudou)

public:
  static constexpr int kRodadas = 300;
  static constexpr qsizetype kMaximo = 200;

  explicit ConectoresOficiaisState(QObject *parent = nullptr);

  // Each {"slug", "nome", "descricao", "conectado"}.
  QVariantList conectores() const;
  bool carregando() const { return _carregando; }
  QString erro() const { return _erro; }
  QString pendente() const { return _pendente; }
  // How many times a connection asks whether it was authorised.
  int rodadas = kRodadas;

  Q_INVOKABLE void conectar(const QString &slug) { _tarefas.iniciar(_conectar(slug)); }
  Q_INVOKABLE void desconectar(const QString &slug) { _tarefas.iniciar(_desconectar(slug)); }

  QCoro::Task<void> _carregar();
  QCoro::Task<QList<Json>> _buscar();
  QCoro::Task<void> _conectar(QString slug);
  QCoro::Task<void> _desconectar(QString slug);

Q_SIGNALS:
  void mudou();
  void avisar(const QString &texto);

private:
  QList<Json> _lista;
  bool _carregando = true;
  QString _erro;
  QString _pendente;
  TarefasDaTela _tarefas;
};
