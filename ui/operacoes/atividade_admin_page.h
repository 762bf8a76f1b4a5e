#pragma once

#include "core/conversa/temporizador.h"
#include "ui/comum/tarefas_da_tela.h"
#include "ui/operacoes/regras_da_atividade.h"

#include <QAbstractListModel>
#include <QCoroTask>
#include <QObject>
#include <QQmlEngine>
#include <QSet>
#include <QStringList>
#include <QVariantList>
#include <memory>

// The accounts online that pass the search and the filters, in order. A
// refresh changes the rows in place; a card's open state belongs to its
// place, whichever account stands there now.
class ContasDaAtividade : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("o estado da página o cria")

public:
  enum Papel { Conta = Qt::UserRole + 1, Aberto };
  explicit ContasDaAtividade(QObject *parent = nullptr) : QAbstractListModel(parent) {}
  int rowCount(const QModelIndex &pai = {}) const override { return pai.isValid() ? 0 : int(_lugares.size()); }
  QVariant data(const QModelIndex &i, int papel) const override;
  QHash<int, QByteArray> roleNames() const override { return {{Conta, "conta"}, {Aberto, "aberto"}}; }
  void trocar(std::shared_ptr<const operacoes::Atividade> dados, std::vector<int> lugares, bool privacidade);
  void alternar(int lugar);
  const operacoes::ContaOnline *em(int lugar) const;

private:
  std::shared_ptr<const operacoes::Atividade> _dados;
  std::vector<int> _lugares;
  bool _privacidade = true;
  QSet<int> _abertos;
};

// "Atividade ao vivo": three live totals, who is online, and the model and
// language rankings of a period, refreshed silently every 10 seconds. Every
// load is numbered, silent ones too: an answer older than the one shown is
// dropped, and only the newest visible load ends the progress.
class AtividadeAdminPageState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool carregando READ carregando NOTIFY mudou)
  Q_PROPERTY(QString erro READ erro NOTIFY mudou)
  Q_PROPERTY(int dias READ dias WRITE setDias NOTIFY mudou)
  Q_PROPERTY(bool privacidade READ privacidade WRITE setPrivacidade NOTIFY filtrosMudaram)
  Q_PROPERTY(QString busca READ busca WRITE setBusca NOTIFY filtrosMudaram)
  Q_PROPERTY(QString plano READ plano WRITE setPlano NOTIFY filtrosMudaram)
  Q_PROPERTY(QString plataforma READ plataforma WRITE setPlataforma NOTIFY filtrosMudaram)
  Q_PROPERTY(QString linguagem READ linguagem WRITE setLinguagem NOTIFY filtrosMudaram)
  Q_PROPERTY(int ordem READ ordem WRITE setOrdem NOTIFY filtrosMudaram)
  Q_PROPERTY(QString rotuloDaOrdem READ rotuloDaOrdem NOTIFY filtrosMudaram)
  Q_PROPERTY(bool temFiltros READ temFiltros NOTIFY filtrosMudaram)
  Q_PROPERTY(QVariantList metricas READ metricas NOTIFY mudou)
  Q_PROPERTY(QString atualizado READ atualizado NOTIFY mudou)
  Q_PROPERTY(bool temAtualizado READ temAtualizado NOTIFY mudou)
  Q_PROPERTY(QStringList opcoesPlano READ opcoesPlano NOTIFY mudou)
  Q_PROPERTY(QStringList opcoesPlataforma READ opcoesPlataforma NOTIFY mudou)
  Q_PROPERTY(QStringList opcoesLinguagem READ opcoesLinguagem NOTIFY mudou)
  Q_PROPERTY(int nContas READ nContas NOTIFY mudou)
  Q_PROPERTY(int nVisiveis READ nVisiveis NOTIFY filtrosMudaram)
  Q_PROPERTY(QString resultado READ resultado NOTIFY filtrosMudaram)
  Q_PROPERTY(QVariantList modelos READ modelos NOTIFY mudou)
  Q_PROPERTY(int nModelos READ nModelos NOTIFY mudou)
  Q_PROPERTY(QVariantList linguagens READ linguagens NOTIFY mudou)
  Q_PROPERTY(int nLinguagens READ nLinguagens NOTIFY mudou)
  Q_PROPERTY(QVariantList ordens READ ordens CONSTANT)
  Q_PROPERTY(ContasDaAtividade *contas READ contas CONSTANT)

public:
  explicit AtividadeAdminPageState(QObject *parent = nullptr);

  bool carregando() const { return _carregando; }
  QString erro() const { return _erro; }
  int dias() const { return _dias; }
  // 7, 30 or 90, the current one included: a visible load.
  void setDias(int d);
  bool privacidade() const { return _privacidade; }
  void setPrivacidade(bool p);
  QString busca() const { return _filtros.busca; }
  void setBusca(const QString &b);
  QString plano() const { return _filtros.plano; }
  void setPlano(const QString &p);
  QString plataforma() const { return _filtros.plataforma; }
  void setPlataforma(const QString &p);
  QString linguagem() const { return _filtros.linguagem; }
  void setLinguagem(const QString &l);
  int ordem() const { return int(_filtros.ordem); }
  void setOrdem(int o);
  QString rotuloDaOrdem() const { return operacoes::rotuloDaOrdem(_filtros.ordem); }
  bool temFiltros() const { return _filtros.temFiltros(); }
  QVariantList metricas() const;
  QString atualizado() const;
  bool temAtualizado() const { return _dados->atualizadoEm.has_value(); }
  QStringList opcoesPlano() const { return _dados->opcoesPlano; }
  QStringList opcoesPlataforma() const { return _dados->opcoesPlataforma; }
  QStringList opcoesLinguagem() const { return _dados->opcoesLinguagem; }
  int nContas() const { return int(_dados->contas.size()); }
  int nVisiveis() const { return _modelo.rowCount(); }
  QString resultado() const;
  QVariantList modelos() const;
  int nModelos() const { return int(_dados->modelos.size()); }
  QVariantList linguagens() const;
  int nLinguagens() const { return int(_dados->linguagens.size()); }
  QVariantList ordens() const;
  ContasDaAtividade *contas() { return &_modelo; }
  const operacoes::Atividade &dados() const { return *_dados; }

  Q_INVOKABLE void carregar();
  Q_INVOKABLE void limparFiltros();
  Q_INVOKABLE void alternarCartao(int lugar) { _modelo.alternar(lugar); }
  // The timer's tick: a silent load, skipped while one still runs.
  void tique();
  QCoro::Task<void> _carregar(bool silencioso);

Q_SIGNALS:
  void mudou();
  void filtrosMudaram();

private:
  void _filtrar();
  std::shared_ptr<const operacoes::Atividade> _dados = std::make_shared<operacoes::Atividade>();
  bool _carregando = true;
  QString _erro;
  int _dias = 30;
  bool _privacidade = true;
  operacoes::FiltrosDaAtividade _filtros;
  int _enviadas = 0;        // every load's number
  int _mostrada = 0;        // the number of the answer shown
  int _ultimaVisivel = 0;   // the newest visible load
  bool _silenciosaRodando = false;
  ContasDaAtividade _modelo;
  std::unique_ptr<Temporizador> _timer;
  TarefasDaTela _tarefas;
};
