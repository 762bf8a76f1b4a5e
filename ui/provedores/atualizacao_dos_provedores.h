#pragma once

#include "core/provedores/atualizador_de_provedores.h"
#include "ui/comum/tarefas_da_tela.h"

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QStringList>
#include <QTimer>
#include <QVariantMap>

// What the update row, the version blocks and the provider cards read of the
// vendor tools' updater. Before the updater starts (it starts with the main
// window) no tool is in use, so the row and the blocks show nothing.
class AtualizacaoDosProvedores : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(QStringList emUso READ emUso NOTIFY mudou)
  Q_PROPERTY(int disponiveis READ disponiveis NOTIFY mudou)
  Q_PROPERTY(bool ocupado READ ocupado NOTIFY mudou)
  Q_PROPERTY(bool conferindo READ conferindo NOTIFY mudou)
  Q_PROPERTY(bool automatico READ automatico NOTIFY mudou)
  // Grows at every notice: a binding that passes it to `estado` reads the
  // state again.
  Q_PROPERTY(int revisao READ revisao NOTIFY mudou)
  explicit AtualizacaoDosProvedores(QObject *parent = nullptr);

public:
  static AtualizacaoDosProvedores &instance();
  static AtualizacaoDosProvedores *create(QQmlEngine *, QJSEngine *);

  // The process's updater, once it exists.
  void ligar(AtualizadorDeProvedores *a);
  AtualizadorDeProvedores *atualizador() const { return _a; }

  QStringList emUso() const;
  int disponiveis() const;
  bool ocupado() const;
  bool conferindo() const;
  bool automatico() const;
  int revisao() const { return _revisao; }

  // A tool's state for the screens: "instalada", "ultima", "disponivel",
  // "atualizando", "erro", "passoManual", "linha" and the client's "nome".
  Q_INVOKABLE QVariantMap estado(const QString &runtimeId, int revisao = 0) const;
  // A version block just shown for a tool not looked at yet.
  Q_INVOKABLE void conferirSeNovo(const QString &runtimeId);
  Q_INVOKABLE void conferirTodos();
  Q_INVOKABLE void atualizar(const QString &runtimeId);
  Q_INVOKABLE void atualizarTodos();
  Q_INVOKABLE void definirAutomatico(bool ligado);
  Q_INVOKABLE void copiar(const QString &texto);

Q_SIGNALS:
  void mudou();

private:
  QPointer<AtualizadorDeProvedores> _a;
  // An update prints thousands of lines a second: the screens redraw at most
  // every 50 ms.
  QTimer _pintura;
  int _revisao = 0;
  TarefasDaTela _tarefas;
};
