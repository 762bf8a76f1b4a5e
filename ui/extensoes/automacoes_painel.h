#pragma once

// The view model of `AutomacoesPainel` and of its automation dialog: one
// conversation's automations (a tasks panel's tab) or every one of them
// (the "Automações" page), with search, filter, suggestions and the cards'
// actions.

#include "ui/comum/tarefas_da_tela.h"

#include <QObject>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <optional>

class AutomacoesPainelState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  // A conversation's id, or none (null or undefined). In show-all mode
  // without one, new automations go to the main window's open conversation.
  Q_PROPERTY(QVariant conversaId READ conversaId WRITE setConversaId NOTIFY mudou)
  Q_PROPERTY(bool mostrarTodas READ mostrarTodas WRITE setMostrarTodas NOTIFY mudou)
  Q_PROPERTY(QString busca READ busca WRITE setBusca NOTIFY mudou)
  // 0 every one, 1 the active, 2 the paused.
  Q_PROPERTY(int filtro READ filtro WRITE setFiltro NOTIFY mudou)
  // id, titulo, instrucao, ativa, executando, resumo (frequency and next
  // run), ultima ("" or the last run's state), cor, execucoes ("" or count).
  Q_PROPERTY(QVariantList cartoes READ cartoes NOTIFY mudou)
  // "Nova", the quick entry and the suggestions: only with a conversation.
  Q_PROPERTY(bool podeCriar READ podeCriar NOTIFY mudou)
  // No automation at all, of any conversation.
  Q_PROPERTY(bool nenhumaAinda READ nenhumaAinda NOTIFY mudou)
  // icone, titulo, subtitulo, chave (the untranslated title).
  Q_PROPERTY(QVariantList modelos READ modelos CONSTANT)
  Q_PROPERTY(QStringList frequencias READ frequencias CONSTANT)

public:
  explicit AutomacoesPainelState(QObject *parent = nullptr);

  QVariant conversaId() const { return _conversaId; }
  void setConversaId(const QVariant &v);
  bool mostrarTodas() const { return _mostrarTodas; }
  void setMostrarTodas(bool v);
  QString busca() const { return _busca; }
  void setBusca(const QString &v);
  int filtro() const { return _filtro; }
  void setFiltro(int v);
  QVariantList cartoes() const;
  bool podeCriar() const { return _conversaDeCriacao().has_value(); }
  bool nenhumaAinda() const;
  QVariantList modelos() const;
  QStringList frequencias() const;

  // The dialog's first values (titulo, instrucao, frequencia, quando,
  // perfil, motor, editando): from a template (-1 for none), a quick-entry
  // text and an automation to edit ("" for a new one).
  Q_INVOKABLE QVariant valoresIniciais(int modelo, const QString &instrucaoInicial, const QString &editar) const;
  // The engine field's entries (rotulo, valor) and the one it shows.
  Q_INVOKABLE QVariantList opcoesDoMotor() const;
  Q_INVOKABLE QString valorDoMotor(const QString &perfil, const QString &motor) const;
  Q_INVOKABLE static QString momento(double ms);
  Q_INVOKABLE static double compor(int ano, int mes, int dia, int hora, int minuto);
  Q_INVOKABLE double agoraMs() const;
  // The dialog's result: a new automation when `editar` is empty, else that
  // one changed. The service's refusals change nothing and show nothing.
  Q_INVOKABLE void salvar(const QString &editar, const QString &titulo, const QString &instrucao, int frequencia,
                          double quando, const QString &perfil, const QString &motor);
  Q_INVOKABLE void definirAtiva(const QString &id, bool ativa);
  Q_INVOKABLE void executarAgora(const QString &id);
  Q_INVOKABLE void excluir(const QString &id);

Q_SIGNALS:
  void mudou();

private:
  std::optional<QString> _conversaDada() const;
  std::optional<QString> _conversaDeCriacao() const;
  QVariant _conversaId;
  bool _mostrarTodas = false;
  QString _busca;
  int _filtro = 0;
  TarefasDaTela _tarefas;
};
