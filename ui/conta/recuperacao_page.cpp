/*
 * Runs the recovery e-mail form of the account page as coroutines. Sending a code, confirming it
 * and removing the address share one shape: raise a flag, clear the message, emit mudou, await the
 * service, then store the outcome and emit mudou again. Those three go through one helper that
 * turns a thrown failure into a sentence, so an empty optional means success. Loading calls the
 * client directly and drops its failure, leaving the empty form.
 */
#include "ui/conta/recuperacao_page.h"

#include "core/conversa/traducao.h"
#include "data/base/guarda.h"
#include "llm/llm_exception.h"
#include "ui/conta/cliente_da_conta.h"
#include "ui/conta/regras_da_conta.h"

namespace {
// What the service said: an account failure carries its sentence whole;
// any other failure's text is read for its "message:".
QString humanoDe(const std::exception_ptr &falha) {
  QString texto;
  try {
    std::rethrow_exception(falha);
  } catch (const LlmException &e) {
    // A blank sentence falls through with texto still empty; humano then finds no "message:" in it
    // and answers with the generic sentence.
    const QString propria = textoDaFalhaDaConta(falha).trimmed();
    if (!propria.isEmpty()) return propria;
  } catch (const std::exception &e) {
    texto = QString::fromUtf8(e.what());
  } catch (...) {
  }
  return regras_da_conta::humano(texto);
}

// One request to the account with a fresh client; the person's sentence
// for its failure, if it failed.
QCoro::Task<std::optional<QString>> pedirNaConta(std::function<QCoro::Task<Json>(QbSync &)> pedir) {
  std::exception_ptr falha;
  try {
    std::unique_ptr<QbSync> cliente = co_await clienteDaConta();
    // This text has no "message:", so a missing client reaches the person as the generic sentence.
    if (!cliente) throw std::runtime_error("sem conta");
    // pedir gets the client by reference, so cliente has to live in this frame until the await
    // ends.
    auto pedido = pedir(*cliente);
    co_await pedido;
  } catch (...) {
    falha = std::current_exception();
  }
  co_return falha ? std::optional<QString>(humanoDe(falha)) : std::nullopt;
}
} // namespace

void RecuperacaoPageState::trocar() {
  // The address is kept: it refills the form, and only the two flags step back.
  _confirmado = false;
  _aguardando = false;
  Q_EMIT preencherEmail(_endereco);
  Q_EMIT mudou();
}

QCoro::Task<void> RecuperacaoPageState::_carregar() {
  Guarda eu(this);
  try {
    GUARDADO(eu, auto cliente = co_await clienteDaConta());
    if (cliente) {
      auto pedido = cliente->recuperacao();
      GUARDADO(eu, const Json r = co_await pedido);
      _endereco = r.is_object() ? json::str(r, "email").left(320) : QString();
      // The type is checked before get<bool>(), which would throw on another type; an absent or
      // non-boolean member counts as not confirmed.
      _confirmado = r.is_object() && r.contains("confirmado") && r["confirmado"].is_boolean() &&
                    r["confirmado"].get<bool>();
      _aguardando = !_endereco.isEmpty() && !_confirmado;
    }
  } catch (...) {
    // The empty form, no message.
  }
  // A failed await also arrives here, so the guard is tested before a member is touched.
  if (!eu) co_return;
  _carregando = false;
  Q_EMIT mudou();
}

QCoro::Task<void> RecuperacaoPageState::_mandarCodigo(QString email) {
  const QString endereco = email.trimmed();
  // _ocupado is shared with _confirmar, so a send and a confirmation cannot overlap. It is tested
  // and set with no await in between.
  if (endereco.isEmpty() || _ocupado) co_return;
  Guarda eu(this);
  _ocupado = true;
  _mensagem.clear();
  Q_EMIT mudou();
  const std::function<QCoro::Task<Json>(QbSync &)> definir = [endereco](QbSync &q) {
    return q.definirRecuperacao(endereco);
  };
  auto pedido = pedirNaConta(definir);
  GUARDADO(eu, const std::optional<QString> falha = co_await std::move(pedido));
  _ocupado = false;
  if (falha) {
    _mensagem = *falha;
  } else {
    // The page shows the trimmed text that was sent. On failure the previous address and flags
    // stay as they were.
    _endereco = endereco;
    _confirmado = false;
    _aguardando = true;
    _mensagem = traduzir("Mandamos um código de 6 dígitos para esse endereço.");
  }
  Q_EMIT mudou();
}

QCoro::Task<void> RecuperacaoPageState::_confirmar(QString codigo) {
  const QString c = codigo.trimmed();
  if (c.isEmpty() || _ocupado) co_return;
  Guarda eu(this);
  _ocupado = true;
  _mensagem.clear();
  Q_EMIT mudou();
  const std::function<QCoro::Task<Json>(QbSync &)> confirmar = [c](QbSync &q) { return q.confirmarRecuperacao(c); };
  auto pedido = pedirNaConta(confirmar);
  GUARDADO(eu, const std::optional<QString> falha = co_await std::move(pedido));
  _ocupado = false;
  if (falha) {
    _mensagem = *falha;
  } else {
    _confirmado = true;
    _aguardando = false;
    _mensagem.clear();
    Q_EMIT limparCodigo();
  }
  Q_EMIT mudou();
}

QCoro::Task<void> RecuperacaoPageState::_remover() {
  if (_removendo) co_return;
  Guarda eu(this);
  _removendo = true;
  _mensagem.clear();
  Q_EMIT mudou();
  const std::function<QCoro::Task<Json>(QbSync &)> remover = [](QbSync &q) { return q.removerRecuperacao(); };
  auto pedido = pedirNaConta(remover);
  GUARDADO(eu, const std::optional<QString> falha = co_await std::move(pedido));
  _removendo = false;
  if (falha) {
    // The address is still on the account: the page keeps showing it.
    _mensagem = *falha;
  } else {
    _endereco.clear();
    _confirmado = false;
    _aguardando = false;
    Q_EMIT preencherEmail(QString());
  }
  Q_EMIT mudou();
}
