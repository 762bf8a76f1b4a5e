#pragma once

// Every agent team plan of this device, kept in "equipes/equipes.json": it
// accepts a plan, starts its ready fronts as delegated workers, moves a
// front on when its worker ends and starts the fronts that became ready,
// and records the messages between fronts.

#include "core/conversa/sinal.h"
#include "core/tarefas/equipes_agentes.h"
#include "core/tarefas/tarefa.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <functional>
#include <memory>
#include <optional>

class LogLocal;

class CoordenadorEquipes : public QObject {
  Q_OBJECT
public:
  struct Servicos {
    QString pasta;  // empty: "equipes" under the support folder
    LogLocal *log = nullptr;
    std::function<qint64()> agora;
  };

  CoordenadorEquipes();
  explicit CoordenadorEquipes(Servicos s, QObject *parent = nullptr);
  static CoordenadorEquipes &instance();
  static void instalar(CoordenadorEquipes *c);

  // Starts a front's worker (plan, front, instruction); installed at start.
  std::function<QCoro::Task<Tarefa>(PlanoEquipeAgentes, FrenteAgente, QString)> iniciarFrente;

  QCoro::Task<void> carregar();
  // Throws ErroDeEquipe with the sentence to show.
  QCoro::Task<void> adicionar(PlanoEquipeAgentes plano);
  // The conversation's newest plan.
  std::optional<PlanoEquipeAgentes> porConversa(const QString &conversaId) const;
  QList<PlanoEquipeAgentes> planos() const { return _planos; }
  QCoro::Task<QList<Tarefa>> iniciarProntas(QString planoId);
  QCoro::Task<void> registrarMensagem(QString planoId, MensagemEquipeAgentes m);
  QCoro::Task<void> sincronizarTarefa(QString tarefaId, EstadoTarefa estado, QString saida);
  QCoro::Task<void> aguardarPendencias();
  // Waits for every file write queued so far.
  QCoro::Task<void> aguardarGravacoes() const { return _gravacoes.esperar(); }

  QString _arquivo() const;
  static QString _instrucao(const PlanoEquipeAgentes &p, const FrenteAgente &f);

Q_SIGNALS:
  void mudou();

private:
  PlanoEquipeAgentes *_plano(const QString &id);
  qint64 _agora() const;
  QCoro::Task<void> _persistir();
  void _dispararInicioPendente(const QString &planoId);
  QCoro::Task<void> _iniciarProntasSemPerderFalha(QString planoId);

  Servicos _s;
  QList<PlanoEquipeAgentes> _planos;
  CadeiaDeTarefas _gravacoes;
  QList<std::shared_ptr<Conclusao>> _pendentes;
};
