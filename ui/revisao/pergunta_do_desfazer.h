#pragma once

// The question before a turn's files are put back, the same from the task
// card, the answer's menu and the code review: the restore's dry run is
// asked first, so that the question says what will really go back, and the
// undo's outcome comes back as the owner's transient bar.
#include "core/conversa/vizinhos.h"
#include "data/registros/execucao_da_tarefa.h"
#include "ui/comum/tarefas_da_tela.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <functional>

class PerguntaDoDesfazer : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("dada por quem oferece o desfazer")
  Q_PROPERTY(QString texto READ texto NOTIFY mudou)
  Q_PROPERTY(bool podeDesfazer READ podeDesfazer NOTIFY mudou)
  Q_PROPERTY(bool ocupada READ ocupada NOTIFY mudou)
public:
  using Restauracao = std::function<QCoro::Task<ResultadoDeRestauracao>(QString conversaId, QString mensagemId)>;
  explicit PerguntaDoDesfazer(QObject *parent = nullptr) : QObject(parent) {}

  // The dry run and the undo, by conversation and answer.
  Restauracao prever;
  Restauracao desfazer;

  bool disponivel() const { return bool(prever) && bool(desfazer); }
  // Asks about this answer's turn: `abrir` once the dry run has answered.
  void perguntar(const QString &conversaId, const QString &mensagemId, const CheckpointDoTurno &turno);
  QString texto() const { return _texto; }
  bool podeDesfazer() const { return _podeDesfazer; }
  bool ocupada() const { return _ocupada; }

  // "Desfazer" in the question.
  Q_INVOKABLE void confirmar();

Q_SIGNALS:
  void mudou();
  void abrir();
  // The transient bar: the outcome, or the failure's text.
  void aviso(const QString &texto, bool erro);
  // An undo ran (whatever its outcome): the records changed.
  void desfeito();

private:
  QCoro::Task<void> _perguntar(QString conversa, QString mensagem, CheckpointDoTurno turno);
  QCoro::Task<void> _desfazer();
  void _definir(QString texto, bool pode, bool ocupada);
  QString _conversa, _mensagem;
  CheckpointDoTurno _turno;
  QString _texto;
  bool _podeDesfazer = false;
  // While the dry run or the undo runs: no second question or undo.
  bool _ocupada = false;
  TarefasDaTela _tarefas;
};
