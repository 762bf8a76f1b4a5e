/*
 * Opens the conversation named by a link, looking in the local database first and asking the sync
 * service only when it is not there. A fetched conversation is applied locally and looked up again
 * before it is opened, and one marked as deleted is not brought back. The result is true only if
 * the requested conversation ends up as the current one.
 */
#include "core/conversa/abertura_por_link.h"

#include "core/conversa/app_state.h"
#include "data/arquivos/log_local.h"
#include "data/base/guarda.h"
#include "sync/push.h"

namespace {

// An empty id is never a match, so a blank field in a fetched conversation does not block it.
bool temLapide(AppState &a, const QString &id) {
  return !id.isEmpty() && (a.apagada(id) || a.store.conversasApagadas().contains(id));
}

// A link may carry either the local id or the service's id; the local one is tried first.
QCoro::Task<std::optional<Conversation>> localDe(AppState &a, QString id) {
  auto porId = a.db.getConversation(id);
  std::optional<Conversation> c = co_await porId;
  if (c) co_return c;
  auto porRemoto = a.db.byRemoteId(id);
  c = co_await porRemoto;
  co_return c;
}

} // namespace

QCoro::Task<bool> abrirConversaPorLink(AppState &estado, QString id, VizinhosDoLink vizinhos) {
  Guarda eu(&estado, false);
  id = id.trimmed();
  if (id.isEmpty()) co_return false;
  GUARDADO(eu, std::optional<Conversation> local = co_await localDe(estado, id));
  if (!local) {
    const std::optional<ProviderProfile> p = estado.syncProvider();
    if (!p || temLapide(estado, id)) co_return false;
    // A link's id is outside input: only a conversation id of the link
    // grammar ever reaches the service.
    if (!ehUuidDeConversa(id) || !vizinhos.aplicar) co_return false;
    GUARDADO(eu, const QString chave = co_await estado.keyOf(p->id));
    if (chave.isEmpty()) co_return false;
    // The failure is kept as text because co_await is not allowed inside a catch handler; the log
    // entry is awaited after it.
    QString falha;
    bool lapide = false;
    try {
      QbSync qb(p->baseUrl, chave, vizinhos.prazo);
      GUARDADO(eu, const QbConversation c = co_await qb.get(id));
      // Checked again under both ids of the reply, as the deletion may be recorded under the one
      // the link did not use.
      if (temLapide(estado, c.id) || temLapide(estado, c.clientId)) {
        lapide = true;
      } else {
        // Applying comes first, since the lookup below finds only what has been stored.
        GUARDADO(eu, co_await vizinhos.aplicar(c));
        GUARDADO(eu, co_await vizinhos.recarregarLista());
        GUARDADO(eu, const std::optional<Conversation> achada = co_await estado.db.byRemoteId(id));
        local = achada;
      }
    } catch (const std::exception &e) {
      falha = QString::fromUtf8(e.what());
    }
    if (lapide) co_return false;
    if (!falha.isEmpty()) {
      Json dados = Json::object();
      dados["conversa"] = json::u8(id);
      dados["erro"] = json::u8(falha);
      const QString evento = QStringLiteral("deep_link_conversa_falhou");
      const QString nivel = QStringLiteral("aviso");
      GUARDADO(eu, co_await LogLocal::instance().registrar(evento, nivel, dados));
      co_return false;
    }
  }
  if (!local) co_return false;
  // From here the local id counts, which can differ from the link's id.
  const QString alvo = local->id;
  GUARDADO(eu, co_await estado.openConversation(alvo));
  co_return estado.current && estado.current->id == alvo;
}
