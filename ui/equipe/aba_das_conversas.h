#pragma once

#include "core/conversa/temporizador.h"
#include "data/base/json.h"
#include "ui/comum/tarefas_da_tela.h"

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <memory>

// The "Conversas" tab of the hub: the active team's rooms in four sections
// and an archived group, searched by name, reloaded every 15 s and on every
// change of the inbox; creating rooms of each kind.
class AbaDasConversas : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString equipeId READ equipeId WRITE definirEquipeId NOTIFY mudou)
  Q_PROPERTY(bool souAdmin MEMBER _souAdmin NOTIFY mudou)
  Q_PROPERTY(QString busca READ busca WRITE definirBusca NOTIFY mudou)
  Q_PROPERTY(QString salaSelecionada READ salaSelecionada WRITE definirSalaSelecionada NOTIFY mudou)
  Q_PROPERTY(bool arquivadasAbertas MEMBER _arquivadasAbertas NOTIFY mudou)
  Q_PROPERTY(QString erro READ erro NOTIFY mudou)
  Q_PROPERTY(QVariantList secoes READ secoes NOTIFY mudou)
  Q_PROPERTY(QVariantList arquivadas READ arquivadas NOTIFY mudou)
  Q_PROPERTY(QVariantList membros READ membros NOTIFY membrosMudou)
public:
  explicit AbaDasConversas(QObject *parent = nullptr);
  ~AbaDasConversas() override;

  QString equipeId() const { return _equipeId; }
  void definirEquipeId(const QString &id);
  QString busca() const { return _busca; }
  void definirBusca(const QString &b);
  QString salaSelecionada() const { return _salaSelecionada; }
  void definirSalaSelecionada(const QString &id);
  QString erro() const { return _erro; }
  QVariantList secoes() const;
  QVariantList arquivadas() const;
  QVariantList membros() const;

  Q_INVOKABLE void carregar() { _tarefas.iniciar(_carregar()); }
  // Beside the list in a wide tab (not an AI room); else its own page.
  Q_INVOKABLE void abrir(const QString &id, bool largo);
  Q_INVOKABLE void carregarMembros() { _tarefas.iniciar(_carregarMembros()); }
  // `alvo`: the name or subject; a group's members; a direct room's "com".
  Q_INVOKABLE void criar(const QString &tipo, const QString &alvo, const QStringList &membros, bool largo);

  // The room list as the last load left it; loads answered so far.
  QList<Json> salas;
  int cargasTerminadas = 0;
  static constexpr std::chrono::seconds kIntervalo{15};
  // Timers for a test; Qt's unless set before the id.
  Temporizacao temporizacao = temporizacaoDoQt();

Q_SIGNALS:
  void mudou();
  void membrosMudou();
  void aviso(const QString &texto);

private:
  QCoro::Task<void> _carregar();
  QCoro::Task<void> _carregarMembros();
  QCoro::Task<void> _criar(QString tipo, QString alvo, QStringList membros, bool largo);
  QVariantMap _linha(const Json &s) const;
  bool _passa(const Json &s) const;

  QString _equipeId, _busca, _salaSelecionada, _erro;
  bool _souAdmin = false, _arquivadasAbertas = false;
  QList<Json> _membros;
  std::unique_ptr<Temporizador> _relogio;
  QMetaObject::Connection _caixa;
  quint64 _geracao = 0;
  TarefasDaTela _tarefas;
};
