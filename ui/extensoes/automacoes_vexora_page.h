#pragma once

// "Automações do Vexora": the person's hooks, with the new-hook dialog, and
// the installed plugins with their store, review and link dialogs
// (`AcoesDePluginsNaTela`).

#include "ui/extensoes/acoes_de_plugins_na_tela.h"
#include "ui/comum/tarefas_da_tela.h"

#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class AutomacoesVexoraState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  // id, acao (its label), eventos (joined), habilitado.
  Q_PROPERTY(QVariantList hooks READ hooks NOTIFY mudou)
  // The event kinds in their order, for the dialog's chips.
  Q_PROPERTY(QStringList eventos READ eventos CONSTANT)
  // The installed plugins, the store and the plugin actions.
  Q_PROPERTY(AcoesDePluginsNaTela *acoes READ acoes CONSTANT)

public:
  explicit AutomacoesVexoraState(QObject *parent = nullptr);
  QVariantList hooks() const;
  QStringList eventos() const;

  // The dialog's result: `acao` is 0 notice, 1 command, 2 HTTP.
  Q_INVOKABLE void criar(const QString &id, int acao, const QString &campo, const QStringList &eventos);
  Q_INVOKABLE void alternar(const QString &id, bool ligado);
  Q_INVOKABLE void remover(const QString &id);
  Q_INVOKABLE static QString rotuloDoCampo(int acao);
  // The label of an event kind given by its stored name.
  Q_INVOKABLE static QString rotuloDoEvento(const QString &nome);
  Q_INVOKABLE static bool podeCriar(const QString &id, const QStringList &eventos);

  AcoesDePluginsNaTela *acoes() { return &_acoes; }

Q_SIGNALS:
  void mudou();
  void aviso(const QString &texto);

private:
  QCoro::Task<void> _criar(QString id, int acao, QString campo, QStringList eventos);
  QCoro::Task<void> _alternar(QString id, bool ligado);
  QCoro::Task<void> _remover(QString id);
  TarefasDaTela _tarefas;
  AcoesDePluginsNaTela _acoes;
};
