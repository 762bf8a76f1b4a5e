#pragma once

#include "ui/comum/tarefas_da_tela.h"
#include "ui/operacoes/regras_da_qualidade.h"

#include <QAbstractListModel>
#include <QCoroTask>
#include <QObject>
#include <QQmlEngine>
#include <QVariantList>

// The rows of the breakdown shown, rebuilt when the answer or the chip
// changes.
class LinhasDeFeedback : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("o estado da página o cria")

public:
  enum Papel { Linha = Qt::UserRole + 1 };
  explicit LinhasDeFeedback(QObject *parent = nullptr) : QAbstractListModel(parent) {}
  int rowCount(const QModelIndex &pai = {}) const override { return pai.isValid() ? 0 : int(_linhas.size()); }
  QVariant data(const QModelIndex &i, int papel) const override;
  QHash<int, QByteArray> roleNames() const override { return {{Linha, "linhaFeedback"}}; }
  void trocar(std::vector<operacoes::LinhaFeedback> linhas);

private:
  std::vector<operacoes::LinhaFeedback> _linhas;
};

// "Qualidade das respostas": one period's scoreboard and one breakdown at a
// time. Loads are numbered: only the newest sets the scoreboard or the
// error and ends the loading state.
class FeedbackAdminPageState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool carregando READ carregando NOTIFY mudou)
  Q_PROPERTY(QString erro READ erro NOTIFY mudou)
  Q_PROPERTY(int periodo READ periodo WRITE setPeriodo NOTIFY mudou)
  Q_PROPERTY(QString quebra READ quebra WRITE setQuebra NOTIFY mudou)
  Q_PROPERTY(QVariantList metricas READ metricas NOTIFY mudou)
  Q_PROPERTY(QVariantList quebras READ quebras CONSTANT)
  Q_PROPERTY(int nLinhas READ nLinhas NOTIFY mudou)
  Q_PROPERTY(LinhasDeFeedback *linhas READ linhas CONSTANT)

public:
  explicit FeedbackAdminPageState(QObject *parent = nullptr);

  bool carregando() const { return _carregando; }
  QString erro() const { return _erro; }
  int periodo() const { return _periodo; }
  // 7, 30 or 90; a change loads.
  void setPeriodo(int p);
  QString quebra() const { return _quebra; }
  // Redraws from the scoreboard held; no request.
  void setQuebra(const QString &q);
  QVariantList metricas() const;
  QVariantList quebras() const;
  int nLinhas() const { return _modelo.rowCount(); }
  LinhasDeFeedback *linhas() { return &_modelo; }
  const operacoes::Placar &placar() const { return _placar; }
  // The rows of the current breakdown, in the service's order.
  const std::vector<operacoes::LinhaFeedback> &_linhas() const;

  Q_INVOKABLE void carregar();
  QCoro::Task<void> _carregar();

Q_SIGNALS:
  void mudou();

private:
  void _redesenhar();
  bool _carregando = true;
  QString _erro;
  int _periodo = 30;
  QString _quebra = QStringLiteral("models");
  operacoes::Placar _placar;
  int _geracao = 0;
  LinhasDeFeedback _modelo;
  TarefasDaTela _tarefas;
};
