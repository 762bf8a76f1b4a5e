/*
 * Holds the single pending tab request and signals only when it changes, so repeating one is
 * silent.
 */
#include "ui/tarefas/servicos_do_painel_de_tarefas.h"

ServicosDoPainelDeTarefas &ServicosDoPainelDeTarefas::instance() {
  static auto *s = new ServicosDoPainelDeTarefas;  // lives as long as the process
  return *s;
}

void ServicosDoPainelDeTarefas::pedirAba(std::optional<QString> aba) {
  if (aba == _pedido) return;
  _pedido = std::move(aba);
  Q_EMIT pedidoDeAbaMudou();
}
