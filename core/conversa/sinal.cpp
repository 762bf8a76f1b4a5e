/*
 * Coroutine waiting built on a shared state and its `mudou` signal. Waiters loop on a condition
 * and sleep until the next signal, so the state must change before the signal goes out. The chain
 * runs its steps through one runner at a time.
 */
#include "core/conversa/sinal.h"

#include "data/base/proximo_sinal.h"

#include <deque>
#include <exception>

struct Conclusao::Estado {
  bool feita = false;
  Sinalizador sinal;
};

Conclusao::Conclusao() : _estado(std::make_shared<Estado>()) {}

bool Conclusao::concluida() const { return _estado->feita; }

void Conclusao::completar() {
  if (_estado->feita) return;
  _estado->feita = true;
  Q_EMIT _estado->sinal.mudou();
}

QCoro::Task<void> Conclusao::esperar() const {
  // This copy keeps the state and its signal alive even if the object goes while someone waits.
  auto e = _estado;
  while (!e->feita) co_await ProximoSinal(&e->sinal, &Sinalizador::mudou);
}

struct CadeiaDeTarefas::Estado {
  std::deque<std::function<QCoro::Task<void>()>> fila;
  bool rodando = false;
  qint64 encadeados = 0;
  qint64 concluidos = 0;
  Sinalizador sinal;
};

CadeiaDeTarefas::CadeiaDeTarefas() : _estado(std::make_shared<Estado>()) {}

void CadeiaDeTarefas::encadear(std::function<QCoro::Task<void>()> passo) {
  _estado->fila.push_back(std::move(passo));
  ++_estado->encadeados;
  // The active runner will reach the new step; a second one would overlap steps.
  if (_estado->rodando) return;
  _estado->rodando = true;
  rodar(_estado);
}

QCoro::Task<void> CadeiaDeTarefas::rodar(std::shared_ptr<Estado> e) {
  while (!e->fila.empty()) {
    // The step moves into the coroutine frame, so its captures live until it finishes.
    auto passo = std::move(e->fila.front());
    e->fila.pop_front();
    try {
      co_await passo();
    } catch (...) {
      // Each step reports its own failure; the chain goes on.
    }
    // Failed steps count too, or waiters would never reach their target.
    ++e->concluidos;
    Q_EMIT e->sinal.mudou();
  }
  e->rodando = false;
}

QCoro::Task<void> CadeiaDeTarefas::esperar() const {
  auto e = _estado;
  // Fixed at the call: with 3 of 5 steps finished it waits for 5, and a sixth queued meanwhile
  // does not prolong it.
  const qint64 alvo = e->encadeados;
  while (e->concluidos < alvo) co_await ProximoSinal(&e->sinal, &Sinalizador::mudou);
}

// Compares counts because the running step has already left the queue.
bool CadeiaDeTarefas::ociosa() const { return _estado->concluidos == _estado->encadeados; }
qint64 CadeiaDeTarefas::encadeados() const { return _estado->encadeados; }
qint64 CadeiaDeTarefas::concluidos() const { return _estado->concluidos; }
