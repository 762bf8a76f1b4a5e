#pragma once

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

// The goal bar above the composer: the conversation's long task, its state
// and elapsed time, redrawn when the services notify and every second
// while it runs.
class ModeloDoObjetivo : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString conversaId READ conversaId WRITE definirConversaId NOTIFY mudou)
  Q_PROPERTY(bool visivel READ visivel NOTIFY mudou)
  Q_PROPERTY(QString rotulo READ rotulo NOTIFY mudou)
  Q_PROPERTY(QString tempo READ tempo NOTIFY mudou)
  Q_PROPERTY(bool pausada READ pausada NOTIFY mudou)
  Q_PROPERTY(QString dica READ dica NOTIFY mudou)
public:
  explicit ModeloDoObjetivo(QObject *parent = nullptr);
  QString conversaId() const { return _conversaId; }
  void definirConversaId(const QString &c);
  bool visivel() const { return _visivel; }
  QString rotulo() const { return _rotulo; }
  QString tempo() const { return _tempo; }
  bool pausada() const { return _pausada; }
  QString dica() const { return _dica; }
  // The tap: the tasks panel on its long-task tab.
  Q_INVOKABLE void abrir();
  Q_INVOKABLE bool podeAbrir() const;
Q_SIGNALS:
  void mudou();

private:
  void ler();
  QString _conversaId;
  bool _visivel = false;
  bool _pausada = false;
  bool _rodando = false;
  QString _rotulo, _tempo, _dica;
  QTimer _relogio;
};
