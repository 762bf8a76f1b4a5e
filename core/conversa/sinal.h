#pragma once

#include <QObject>
#include <QCoroTask>
#include <functional>
#include <memory>

// One notification point that coroutines can wait on.
class Sinalizador : public QObject {
  Q_OBJECT
Q_SIGNALS:
  void mudou();
};

// Completion of nothing: completed once, awaited by any number of waiters.
class Conclusao {
public:
  Conclusao();
  bool concluida() const;
  // Completes normally; a second call does nothing.
  void completar();
  QCoro::Task<void> esperar() const;

private:
  struct Estado;
  std::shared_ptr<Estado> _estado;
};

// Ordered chain of asynchronous steps: each runs after every step queued
// before it has finished. A failing step does not stop the chain.
class CadeiaDeTarefas {
public:
  CadeiaDeTarefas();
  void encadear(std::function<QCoro::Task<void>()> passo);
  // Completes once every step queued up to now has finished.
  QCoro::Task<void> esperar() const;
  bool ociosa() const;
  qint64 encadeados() const;
  qint64 concluidos() const;

private:
  struct Estado;
  static QCoro::Task<void> rodar(std::shared_ptr<Estado> e);
  std::shared_ptr<Estado> _estado;
};
