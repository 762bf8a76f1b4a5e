// What the chat page reaches of the account's service: who is signed in,
// whether the house manages usage, the plan's usage and the share link.
#include "core/conversa/app_state.h"
#include "sync/qb_sync.h"
#include "core/conversa/traducao.h"
#include "llm/llm_exception.h"

bool AppState::souAdmin() {
  if (!account || !account->is_object()) return false;
  return json::str(*account, "role").toLower() == u"admin" || json::str(*account, "plano") == u"admin" ||
         json::str(*account, "plan") == u"admin";
}

bool AppState::usoGerenciadoPeloVexora() {
  const auto p = activeProvider();
  return p && ehDaCasa(*p);
}

QCoro::Task<Json> AppState::usoDaConta() {
  const auto p = syncProvider();
  if (!p) throw LlmException(traduzir("Entre na sua conta para acompanhar a cota do plano."));
  const QString chave = co_await keyOf(p->id);
  QbSync cliente(p->baseUrl, chave);
  co_return co_await cliente.uso();
}

QCoro::Task<Json> AppState::compartilharConversa() {
  if (!current) throw LlmException(traduzir("Abra uma conversa primeiro."));
  const auto p = syncProvider();
  if (!p) throw LlmException(traduzir("Entre na sua conta para compartilhar uma conversa."));
  // The remote id is looked up by the account's sync, which fills it in.
  const QString remoto = current->remoteId.value_or(QString()).trimmed();
  if (remoto.isEmpty()) throw LlmException(traduzir("Esta conversa ainda não subiu para a sua conta."));
  const QString chave = co_await keyOf(p->id);
  QbSync cliente(p->baseUrl, chave);
  co_return co_await cliente.compartilhar(remoto);
}

QCoro::Task<void> AppState::descompartilharConversa() {
  if (!current) co_return;
  const auto p = syncProvider();
  const QString remoto = current->remoteId.value_or(QString()).trimmed();
  if (!p || remoto.isEmpty()) co_return;
  const QString chave = co_await keyOf(p->id);
  QbSync cliente(p->baseUrl, chave);
  co_await cliente.descompartilhar(remoto);
}
