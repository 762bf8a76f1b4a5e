/*
 * Merges overlapping calls into one loop over shared state: if two calls arrive during run 1, a
 * single run 2 follows and all three callers finish after it.
 */
#include "core/conversa/execucao_coalescida.h"

struct ExecucaoCoalescida::Estado {
  Trabalho trabalho;
  bool rodando = false;
  bool pendente = false;
  int execucoes = 0;
  std::shared_ptr<Conclusao> fim;
};

ExecucaoCoalescida::ExecucaoCoalescida(Trabalho trabalho) : _estado(std::make_shared<Estado>()) {
  _estado->trabalho = std::move(trabalho);
}

QCoro::Task<void> ExecucaoCoalescida::executar() {
  // The state outlives its owner while a run is going.
  std::shared_ptr<Estado> e = _estado;
  if (e->rodando) {
    e->pendente = true;
    std::shared_ptr<Conclusao> fim = e->fim;
    co_await fim->esperar();
    co_return;
  }
  e->rodando = true;
  e->fim = std::make_shared<Conclusao>();
  std::shared_ptr<Conclusao> fim = e->fim;
  do {
    // Cleared before the run, so a call arriving during it asks for another pass.
    e->pendente = false;
    ++e->execucoes;
    try {
      Trabalho t = e->trabalho;
      co_await t();
    } catch (...) {
    }
  } while (e->pendente);
  // Reset before waking the waiters, so one that calls executar again starts a new round.
  e->rodando = false;
  fim->completar();
}

int ExecucaoCoalescida::execucoes() const { return _estado->execucoes; }
bool ExecucaoCoalescida::rodando() const { return _estado->rodando; }
