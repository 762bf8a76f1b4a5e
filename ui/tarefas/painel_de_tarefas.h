#pragma once

// The tasks panel's state over one conversation (or, in its global form,
// every conversation): its four tabs and their counts, the rows of the
// "Agora" and "Histórico" tabs, the one expanded row, the guidance box, and
// the agent view of one worker with its child conversation's messages.
// It owns no data: every list is computed from the services at each rebuild.

#include "ui/comum/tarefas_da_tela.h"

#include <QAbstractListModel>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QTimer>
#include <QUrl>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <functional>

class Tarefa;
class Tarefas;

// Rows keyed by their "chave": a rebuild with the same keys in the same
// order signals only the rows that changed, so delegates keep their state.
class ModeloDeLinhas : public QAbstractListModel {
  Q_OBJECT
  QML_ANONYMOUS
public:
  enum Papel { LinhaRole = Qt::UserRole + 1, ChaveRole };
  using QAbstractListModel::QAbstractListModel;
  int rowCount(const QModelIndex &pai = {}) const override { return pai.isValid() ? 0 : int(_linhas.size()); }
  QVariant data(const QModelIndex &i, int papel) const override;
  QHash<int, QByteArray> roleNames() const override;
  void definir(QList<QVariantMap> linhas);
  const QList<QVariantMap> &linhas() const { return _linhas; }

private:
  QList<QVariantMap> _linhas;
};

class PainelDeTarefas : public QObject, public QQmlParserStatus {
  Q_OBJECT
  Q_INTERFACES(QQmlParserStatus)
  QML_ELEMENT
  // Each value signals only when it changed: a rebuild every second (a
  // running task's elapsed time) must not rebuild what did not change.
  Q_PROPERTY(QString conversaId READ conversaId WRITE definirConversaId NOTIFY entradasMudaram)
  Q_PROPERTY(bool global READ global WRITE definirGlobal NOTIFY entradasMudaram)
  Q_PROPERTY(int aba READ aba WRITE escolherAba NOTIFY abaMudou)
  Q_PROPERTY(QVariantList abas READ abas NOTIFY abasMudaram)
  Q_PROPERTY(QObject *agora READ agora CONSTANT)
  Q_PROPERTY(QObject *historico READ historico CONSTANT)
  Q_PROPERTY(bool temTerminadas READ temTerminadas NOTIFY mudou)
  // The open worker's header (empty when none), its chips and journal, and
  // its child conversation's messages.
  Q_PROPERTY(QVariantMap agente READ agente NOTIFY agenteMudou)
  Q_PROPERTY(bool agenteAberto READ agenteAberto NOTIFY agenteMudou)
  Q_PROPERTY(QVariantMap diarioDoAgente READ diarioDoAgente NOTIFY diarioMudou)
  Q_PROPERTY(QVariantList mensagensDoAgente READ mensagensDoAgente NOTIFY mensagensMudaram)
  // Empty when the service is not in this program.
  Q_PROPERTY(QUrl painelDeAutomacoes READ painelDeAutomacoes NOTIFY mudou)
  Q_PROPERTY(bool temPainelDeAutomacoes READ temPainelDeAutomacoes NOTIFY mudou)
  Q_PROPERTY(QUrl cartaoDaTarefaLonga READ cartaoDaTarefaLonga NOTIFY mudou)
  Q_PROPERTY(bool temCartaoDaTarefaLonga READ temCartaoDaTarefaLonga NOTIFY mudou)
  Q_PROPERTY(QStringList conversasLongas READ conversasLongas NOTIFY mudou)
public:
  static const QStringList &chavesDasAbas();

  explicit PainelDeTarefas(QObject *parent = nullptr);
  ~PainelDeTarefas() override;

  QString conversaId() const { return _conversaId; }
  void definirConversaId(const QString &id);
  bool global() const { return _global; }
  void definirGlobal(bool g);
  int aba() const { return _aba; }
  void escolherAba(int aba);
  QVariantList abas() const { return _abas; }
  QObject *agora() { return &_agora; }
  QObject *historico() { return &_historico; }
  bool temTerminadas() const { return _temTerminadas; }
  QVariantMap agente() const { return _agente; }
  bool agenteAberto() const { return !_agente.isEmpty(); }
  QVariantMap diarioDoAgente() const { return _diario; }
  QVariantList mensagensDoAgente() const { return _mensagensDoAgente; }
  QUrl painelDeAutomacoes() const { return _automacoes; }
  bool temPainelDeAutomacoes() const { return !_automacoes.isEmpty(); }
  QUrl cartaoDaTarefaLonga() const { return _cartao; }
  bool temCartaoDaTarefaLonga() const { return !_cartao.isEmpty(); }
  QStringList conversasLongas() const { return _conversasLongas; }

  void classBegin() override {}
  void componentComplete() override;

  // A row's expansion: a task id or "execucao-" and a message id.
  Q_INVOKABLE void alternar(const QString &identidade);
  Q_INVOKABLE void abrirAgente(const QString &id);
  Q_INVOKABLE void fecharAgente();
  Q_INVOKABLE void parar(const QString &id);
  Q_INVOKABLE void pausar(const QString &id);
  Q_INVOKABLE void retomar(const QString &id);
  Q_INVOKABLE void limparTerminadas();
  Q_INVOKABLE void alternarOrientacao(const QString &id);
  Q_INVOKABLE void enviarOrientacao(const QString &id, const QString &texto);
  // A team front: its worker's agent view, when the task still exists.
  Q_INVOKABLE void abrirFrente(const QString &tarefaId);

  void reconstruir();

Q_SIGNALS:
  void entradasMudaram();
  void mudou();
  void abaMudou();
  void abasMudaram();
  void agenteMudou();
  void diarioMudou();
  void mensagensMudaram();
  // The guidance went through: the field is cleared.
  void orientacaoEnviada();
  // A transient bar's text.
  void aviso(const QString &texto);

private:
  void _agendar();
  void _irParaAbaPedida();
  void _marcarFalhasVistas();
  void _carregarAgente();
  void _definirMensagens(QVariantList l);
  QVariantMap _linhaDaTarefa(const Tarefa &t, bool historica, qint64 agora) const;
  QVariantMap _detalhes(const Tarefa &t, bool comOrientacao) const;
  QVariantMap _cabecalhoDoAgente(const Tarefa &t, qint64 agora) const;
  QVariantMap _diarioDe(const Tarefa &t) const;
  Tarefas &_tarefas() const;
  QCoro::Task<void> _orientar(QString id, QString texto);
  QCoro::Task<void> _lerMensagens(quint64 geracao, Tarefa t);
  QCoro::Task<void> _semResposta(QCoro::Task<bool> t);

  QString _conversaId;
  bool _global = false;
  bool _completo = false;
  int _aba = 0;
  QVariantList _abas;
  ModeloDeLinhas _agora, _historico;
  bool _temTerminadas = false;
  QString _expandida;
  QString _orientando;
  QString _agenteId;
  QVariantMap _agente, _diario;
  QUrl _automacoes, _cartao;
  QVariantList _mensagensDoAgente;
  quint64 _geracaoDoAgente = 0;
  QStringList _conversasLongas;
  QTimer _agenda;
  QPointer<Tarefas> _servico;
  TarefasDaTela _andando;
};
