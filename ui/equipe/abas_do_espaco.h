#pragma once

#include "data/base/json.h"
#include "ui/comum/tarefas_da_tela.h"

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// The hub's "Tarefas", "Memória" and "Uso" tabs of the active team. Loads
// may overlap: the one started last sets the list, so a reload begun before
// a change never hides it. A failure keeps the list and says why (`aviso`).

// Shared by the three: the team, the list and the newest load.
class AbaDoEspaco : public QObject {
  Q_OBJECT
  QML_ANONYMOUS
  Q_PROPERTY(QString equipeId READ equipeId WRITE definirEquipeId NOTIFY mudou)
  Q_PROPERTY(QVariantList linhas READ linhas NOTIFY mudou)
  Q_PROPERTY(bool carregou READ carregou NOTIFY mudou)
public:
  using QObject::QObject;
  QString equipeId() const { return _equipeId; }
  void definirEquipeId(const QString &id);
  virtual QVariantList linhas() const { return {}; }
  bool carregou() const { return _carregou; }
  Q_INVOKABLE void carregar() { _tarefas.iniciar(_carregar()); }
  QList<Json> itens;

Q_SIGNALS:
  void mudou();
  void aviso(const QString &texto);

protected:
  virtual QString _caminho() const { return {}; }
  virtual void _aplicar(const Json &resposta);
  // One change, then a reload; a failure says why and reloads nothing.
  QCoro::Task<void> _mudar(QByteArray metodo, QString caminho, std::optional<Json> corpo);
  QString _segmento() const;
  TarefasDaTela _tarefas;

private:
  QCoro::Task<void> _carregar();
  QString _equipeId;
  quint64 _geracao = 0;
  bool _carregou = false;
};

class AbaDasTarefas : public AbaDoEspaco {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QVariantList membros READ membros NOTIFY membrosMudou)
public:
  using AbaDoEspaco::AbaDoEspaco;
  QVariantList linhas() const override;
  QVariantList membros() const { return _membros; }
  // The state's label and mark; an unknown state reads "Aberta".
  static QVariantMap estadoDe(const QString &estado);
  static QVariantMap linhaDe(const Json &tarefa);
  // The menu's states, in order ({valor, rotulo}).
  Q_INVOKABLE static QVariantList estados();
  Q_INVOKABLE void mudar(const QString &id, const QString &estado);
  // Nothing for a blank title; an empty person sends no "responsavel_id".
  Q_INVOKABLE void criar(const QString &titulo, const QString &responsavelId);
  // The people of the new-task dialog after "Ninguém ainda"; a failure leaves that alone.
  Q_INVOKABLE void carregarMembros();

Q_SIGNALS:
  void membrosMudou();

protected:
  QString _caminho() const override { return QStringLiteral("/") + _segmento() + QStringLiteral("/tarefas"); }

private:
  QVariantList _membros;
};

class AbaDaMemoria : public AbaDoEspaco {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool podeEditar READ podeEditar NOTIFY mudou)
public:
  using AbaDoEspaco::AbaDoEspaco;
  QVariantList linhas() const override;
  bool podeEditar() const { return _podeEditar; }
  static QVariantMap linhaDe(const Json &entrada);
  // Sent as typed; an entry's id makes it an edit.
  Q_INVOKABLE void salvar(const QString &id, const QString &pergunta, const QString &resposta);
  Q_INVOKABLE void apagar(const QString &id);

protected:
  QString _caminho() const override { return QStringLiteral("/") + _segmento() + QStringLiteral("/memoria"); }
  void _aplicar(const Json &resposta) override;

private:
  bool _podeEditar = false;
};

class AbaDoUso : public AbaDoEspaco {
  Q_OBJECT
  QML_ELEMENT
public:
  using AbaDoEspaco::AbaDoEspaco;
  QVariantList linhas() const override;
  static QVariantMap linhaDe(const Json &uso);

protected:
  QString _caminho() const override { return QStringLiteral("/") + _segmento() + QStringLiteral("/uso"); }
};
