#pragma once

#include "data/base/json.h"

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class CaixaDaEquipe;

// The one options menu of a team room, wherever it opens (the room's
// "Mais opções", a row of the conversations tab, the conversation panel):
// its sections, what an action asks first and its request. Each action works
// on the record it was given; two may be in flight at once.
class AcoesDaConversaNaTela : public QObject {
  Q_OBJECT
  QML_ELEMENT
public:
  explicit AcoesDaConversaNaTela(QObject *parent = nullptr) : QObject(parent) {}

  // The menu's sections for a room record; `extras`: the caller's rows
  // ({rotulo, icone, valor, chave, perigo}).
  Q_INVOKABLE QVariantList secoes(const QVariantMap &sala, const QVariantList &extras = {}) const;
  // "nenhuma", "confirmar", "texto", "silencio", "equipe", "pessoas" or "dados".
  Q_INVOKABLE QString pergunta(const QString &acao, const QVariantMap &sala) const;
  // {titulo, texto, rotulo, perigo} of a confirmation; empty for none.
  Q_INVOKABLE QVariantMap confirmacao(const QString &acao, const QVariantMap &sala) const;
  // Runs the action's request with the answer ({texto}, {horas}, {equipeId,
  // equipeNome, membros}); `aviso`, `mudou` and `saiu` tell how it went.
  Q_INVOKABLE void executar(const QString &acao, const QVariantMap &sala, const QVariantMap &resposta = {});
  // After the people screen closed: every list catches up.
  Q_INVOKABLE void reiniciarCaixa();
  // A reaction's name in words, for screen readers.
  Q_INVOKABLE static QString nomeDaReacao(const QString &emoji);
  // The reactions of the message sheet ({emoji, nome, valor, chave}).
  Q_INVOKABLE static QVariantList reacoesDaFolha();

  static Json paraJson(const QVariantMap &m);
  // The inbox a test gives; the process's when none.
  CaixaDaEquipe *caixa = nullptr;

Q_SIGNALS:
  void aviso(const QString &texto);
  void mudou();
  void saiu();
  // Ended: done, refused or cancelled.
  void terminou(const QString &acao);
};
