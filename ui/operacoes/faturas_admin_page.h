/*
 * Declares the page state that holds the charges and the list model that shows a filtered, ordered
 * view of them. The model owns no charges: it keeps a pointer to the state's vector and a list of
 * indices into it, so the state has to hand it a new pair whenever that vector changes.
 */
#pragma once

#include "ui/comum/tarefas_da_tela.h"
#include "ui/operacoes/regras_da_qualidade.h"

#include <QAbstractListModel>
#include <QCoroTask>
#include <QObject>
#include <QQmlEngine>
#include <QVariantList>

// The visible charges, rebuilt when the answer, the search, the chip or the
// order changes.
class FaturasDaAdmin : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("o estado da página o cria")

public:
  enum Papel { Linha = Qt::UserRole + 1 };
  explicit FaturasDaAdmin(QObject *parent = nullptr) : QAbstractListModel(parent) {}
  // A valid parent has no children, as the list is flat.
  int rowCount(const QModelIndex &pai = {}) const override { return pai.isValid() ? 0 : int(_linhas.size()); }
  QVariant data(const QModelIndex &i, int papel) const override;
  QHash<int, QByteArray> roleNames() const override { return {{Linha, "fatura"}}; }
  // The vector is borrowed, not copied: it must stay alive and unchanged until the next call. A
  // null vector goes with an empty index list.
  void trocar(const std::vector<operacoes::Fatura> *faturas, std::vector<int> linhas, QString moeda);
  const operacoes::Fatura *em(int linha) const;

private:
  const std::vector<operacoes::Fatura> *_faturas = nullptr;
  // Positions in *_faturas, in the order shown.
  std::vector<int> _linhas;
  QString _moeda;
};

// "Cobranças": the latest charges of every account with the service's two
// totals; it only reads. Loads are numbered like the other pages'.
class FaturasAdminPageState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool carregando READ carregando NOTIFY mudou)
  Q_PROPERTY(QString erro READ erro NOTIFY mudou)
  Q_PROPERTY(QString filtro READ filtro WRITE setFiltro NOTIFY mudou)
  Q_PROPERTY(bool novasPrimeiro READ novasPrimeiro WRITE setNovasPrimeiro NOTIFY mudou)
  Q_PROPERTY(QString busca READ busca WRITE setBusca NOTIFY buscaMudou)
  Q_PROPERTY(QVariantList metricas READ metricas NOTIFY mudou)
  Q_PROPERTY(int nFaturas READ nFaturas NOTIFY mudou)
  Q_PROPERTY(int nVisiveis READ nVisiveis NOTIFY mudou)
  Q_PROPERTY(FaturasDaAdmin *linhas READ linhas CONSTANT)

public:
  // Starts the first load at once.
  explicit FaturasAdminPageState(QObject *parent = nullptr);

  bool carregando() const { return _carregando; }
  QString erro() const { return _erro; }
  QString filtro() const { return _filtro; }
  void setFiltro(const QString &f);
  bool novasPrimeiro() const { return _novasPrimeiro; }
  void setNovasPrimeiro(bool n);
  QString busca() const { return _busca; }
  void setBusca(const QString &b);
  QVariantList metricas() const;
  // Counts the whole answer, while nVisiveis() counts what is left after search and filter.
  int nFaturas() const { return int(_dados.faturas.size()); }
  int nVisiveis() const { return _modelo.rowCount(); }
  FaturasDaAdmin *linhas() { return &_modelo; }
  const operacoes::Faturas &dados() const { return _dados; }
  std::vector<int> _visiveis() const;

  Q_INVOKABLE void carregar();
  QCoro::Task<void> _carregar();
  // A tile's tap: 0 "paid", 1 "pending", 2 every status.
  Q_INVOKABLE void tocarMetrica(int indice);

Q_SIGNALS:
  void mudou();
  void buscaMudou();

private:
  void _recalcular();
  operacoes::Faturas _dados;
  QString _busca;
  // One of "paid", "pending" and "expired", or empty for every status.
  QString _filtro;
  bool _novasPrimeiro = true;
  // True from the start, since the constructor loads.
  bool _carregando = true;
  QString _erro;
  // The number of the newest load; an answer carrying a smaller one is dropped.
  int _geracao = 0;
  // Declared after _dados, so it is destroyed first and its borrowed pointer does not outlive the
  // charges.
  FaturasDaAdmin _modelo;
  TarefasDaTela _tarefas;
};
