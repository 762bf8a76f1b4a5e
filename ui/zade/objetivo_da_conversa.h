#pragma once

#include "ui/comum/tarefas_da_tela.h"
#include "ui/zade/servicos_do_zade.h"

#include <QObject>
#include <QQmlEngine>
#include <QTimer>

// The tab the tasks panel is asked to show ("agora", "longa", "historico",
// "automacoes"), for the panel to read when it opens and to clear.
class PedidoDeAbaDasTarefas : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(QString aba READ aba WRITE definirAba NOTIFY abaMudou)
public:
  static PedidoDeAbaDasTarefas &instance();
  static PedidoDeAbaDasTarefas *create(QQmlEngine *, QJSEngine *);
  QString aba() const { return _aba; }
  void definirAba(const QString &a);
Q_SIGNALS:
  void abaMudou();

private:
  using QObject::QObject;
  QString _aba;
};

// The conversation's long task as its goal bar above the composer and its
// card in the tasks panel show it: state, elapsed time, goal, reason,
// figures, redrawn when the services notify and every second while it
// runs; and the card's pause, resume, goal edit and discard.
class ModeloDoObjetivo : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString conversaId READ conversaId WRITE definirConversaId NOTIFY mudou)
  Q_PROPERTY(bool visivel READ visivel NOTIFY mudou)
  Q_PROPERTY(QString rotulo READ rotulo NOTIFY mudou)
  Q_PROPERTY(QString tempo READ tempo NOTIFY mudou)
  Q_PROPERTY(bool pausada READ pausada NOTIFY mudou)
  Q_PROPERTY(QString dica READ dica NOTIFY mudou)
  Q_PROPERTY(QString objetivo READ objetivo NOTIFY mudou)
  // The reason of a pause, shown under the goal; empty otherwise.
  Q_PROPERTY(QString motivo READ motivo NOTIFY mudou)
  Q_PROPERTY(QString numeros READ numeros NOTIFY mudou)
  // Which of the card's buttons the services behind them allow.
  Q_PROPERTY(bool podePausar READ podePausar NOTIFY mudou)
  Q_PROPERTY(bool podeRetomar READ podeRetomar NOTIFY mudou)
  Q_PROPERTY(bool podeEditar READ podeEditar NOTIFY mudou)
  Q_PROPERTY(bool podeDescartar READ podeDescartar NOTIFY mudou)
public:
  explicit ModeloDoObjetivo(QObject *parent = nullptr);
  QString conversaId() const { return _conversaId; }
  void definirConversaId(const QString &c);
  bool visivel() const { return _missao.has_value(); }
  QString rotulo() const { return _rotulo; }
  QString tempo() const { return _tempo; }
  bool pausada() const { return _pausada; }
  QString dica() const { return _dica; }
  QString objetivo() const { return _missao ? _missao->objetivo : QString(); }
  QString motivo() const;
  QString numeros() const { return _numeros; }
  bool podePausar() const;
  bool podeRetomar() const;
  bool podeEditar() const;
  bool podeDescartar() const;
  // The tap: the tasks panel asked for its long-task tab, and the
  // workspace's panel opened unless the caller opens its own.
  Q_INVOKABLE void abrir(bool noPainelDaArea = true);
  Q_INVOKABLE bool podeAbrir() const;
  Q_INVOKABLE void pausar() { _tarefas.iniciar(_pausar()); }
  Q_INVOKABLE void retomar() { _tarefas.iniciar(_retomar()); }
  // The goal dialog's "Salvar"; a blank text changes nothing.
  Q_INVOKABLE void editar(const QString &texto) { _tarefas.iniciar(_editar(texto)); }
  // The discard dialog's "Descartar".
  Q_INVOKABLE void descartar() { _tarefas.iniciar(_parar()); }

  QCoro::Task<void> _pausar();
  QCoro::Task<void> _retomar();
  QCoro::Task<void> _editar(QString texto);
  QCoro::Task<void> _parar();
Q_SIGNALS:
  void mudou();
  // A transient message of the card.
  void aviso(const QString &texto);

private:
  void ler();
  QString _conversaId;
  std::optional<MissaoNaTela> _missao;
  bool _pausada = false;
  bool _rodando = false;
  QString _rotulo, _tempo, _dica, _numeros;
  QTimer _relogio;
  TarefasDaTela _tarefas;
};
