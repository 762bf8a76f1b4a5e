/*
 * Sends the account deletion request and reports the outcome: a failure frees the dialog and fills
 * _erro, while success emits aceita with _ocupado still set, so a second request is refused.
 */
#include "ui/conta/excluir_conta_dialogo.h"

#include "core/conversa/traducao.h"
#include "data/base/guarda.h"
#include "ui/conta/cliente_da_conta.h"

QCoro::Task<void> ExcluirContaState::_excluir(QString senha) {
  if (_ocupado) co_return;
  Guarda eu(this);
  _ocupado = true;
  _erro.clear();
  Q_EMIT mudou();
  QString erro;
  try {
    GUARDADO(eu, auto cliente = co_await clienteDaConta());
    if (!cliente) throw std::runtime_error(traduzir("Entre na sua conta.").toStdString());
    auto pedido = cliente->excluirConta(senha);
    // Emptied before the wait, so this coroutine does not hold its copy while the service answers.
    senha.clear();
    GUARDADO(eu, co_await pedido);
  } catch (...) {
    erro = textoDaFalhaDaConta(std::current_exception());
    if (erro.isEmpty()) erro = traduzir("Não consegui agora. Tente de novo.");
  }
  if (!eu) co_return;
  if (!erro.isEmpty()) {
    _ocupado = false;
    _erro = erro;
    Q_EMIT mudou();
    co_return;
  }
  // Busy until the dialog is gone.
  Q_EMIT aceita();
}
