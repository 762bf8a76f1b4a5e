#pragma once

#include "ui/admin/regras_da_admin.h"
#include "ui/comum/tarefas_da_tela.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QQmlEngine>
#include <QVariantList>
#include <optional>

// The administration home's state: four counters from four requests made
// together. Loads are numbered: only the newest one writes the counters,
// the update time and the error, and ends the loading state.
class AdminHubPageState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool carregando READ carregando NOTIFY mudou)
  Q_PROPERTY(QString erro READ erro NOTIFY mudou)
  Q_PROPERTY(QString atualizado READ atualizado NOTIFY mudou)
  Q_PROPERTY(QVariantList metricas READ metricas NOTIFY mudou)
  Q_PROPERTY(QVariantList operacao READ operacao CONSTANT)
  Q_PROPERTY(QVariantList gestao READ gestao CONSTANT)

public:
  explicit AdminHubPageState(QObject *parent = nullptr);

  bool carregando() const { return _carregando; }
  QString erro() const { return _erro; }
  // "atualizado 09:05" once a load succeeded.
  QString atualizado() const;
  QVariantList metricas() const;
  QVariantList operacao() const;
  QVariantList gestao() const;
  const admin::Contadores &contadores() const { return _c; }

  // Starts a load (the refresh button, the pull-down, the retry).
  Q_INVOKABLE void carregar();
  QCoro::Task<void> _carregar();

Q_SIGNALS:
  void mudou();

private:
  bool _carregando = true;
  QString _erro;
  admin::Contadores _c;
  std::optional<QDateTime> _atualizadoEm;
  int _geracao = 0;
  TarefasDaTela _tarefas;
};
