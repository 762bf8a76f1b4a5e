/*
 * Carries database writes across a process boundary as an action name and a JSON object, with both
 * ends in one place. EscritorRemoto turns each method call into such a pair and hands it to its
 * client; executarAcaoIpc reads the pair and calls the matching method of a real EscritorDoBanco.
 * The names and keys are plain strings repeated on both sides, so a change to one needs the same
 * change to the other. Replies are null, a count or a list of strings.
 */
#include "data/acoes_banco_ipc.h"

#include <cmath>

namespace {

// Ids and texts arrive as any JSON value; their text form is what counts.
QString textoDe(const Json &d, const char *chave) {
  // A missing key and a null both give an empty string, so callers can't tell them apart.
  if (!d.contains(chave)) return {};
  const Json &v = d[chave];
  if (v.is_null()) return {};
  if (v.is_string()) return json::qs(v.get<std::string>());
  // Other values become their JSON text: 42 gives "42" and true gives "true".
  return json::qs(v.dump());
}

// Throws when the key is missing, null or not a number, which stops the action before the writer
// is called.
qint64 numeroObrigatorio(const Json &d, const char *chave) {
  if (!d.contains(chave) || !d[chave].is_number())
    throw std::invalid_argument(std::string("dados inválidos: ") + chave + " precisa ser número");
  const Json &v = d[chave];
  if (v.is_number_integer()) return v.get<qint64>();
  // Fractions are cut toward zero: 3.9 gives 3 and -3.9 gives -3.
  return qint64(std::trunc(v.get<double>()));
}

// Only a missing key or a null counts as absent; a value of another type, such as "5" in quotes,
// still throws.
std::optional<qint64> numeroOpcional(const Json &d, const char *chave) {
  if (!d.contains(chave) || d[chave].is_null()) return std::nullopt;
  return numeroObrigatorio(d, chave);
}

// Elements that aren't objects are dropped without an error, and a missing or non-array value
// gives an empty list: [{...}, 7, {...}] yields two entries.
std::vector<Json> objetosDe(const Json &d, const char *chave) {
  std::vector<Json> out;
  if (!d.contains(chave) || !d[chave].is_array()) return out;
  for (const Json &e : d[chave])
    if (e.is_object()) out.push_back(e);
  return out;
}

// A missing or malformed row becomes an empty object, so the writer always receives an object.
Json linhaDe(const Json &d) {
  return d.contains("row") && d["row"].is_object() ? d["row"] : Json::object();
}

// Reads what itemParaJson writes. With completo false, mime, nome and tamanho are left untouched,
// since the deletion message doesn't carry them.
ItemDaBibliotecaIpc itemDe(const Json &d, bool completo) {
  ItemDaBibliotecaIpc it;
  it.mensagemId = textoDe(d, "mensagem_id");
  it.indice = numeroObrigatorio(d, "indice");
  // Inside the program -1 means no remote index; on the wire that is null. itemParaJson makes the
  // opposite change, so -1 goes out as null and comes back as -1.
  it.indiceRemoto = numeroOpcional(d, "indice_remoto").value_or(-1);
  it.caminho = textoDe(d, "caminho");
  if (completo) {
    it.mime = textoDe(d, "mime");
    it.nome = textoDe(d, "nome");
    it.tamanho = numeroOpcional(d, "tamanho").value_or(0);
  }
  return it;
}

// Reads the reply to a counting action; a reply that isn't a number, null included, counts as 0.
qint64 contagemDe(const Json &r) {
  if (r.is_number_integer()) return r.get<qint64>();
  if (r.is_number()) return qint64(r.get<double>());
  return 0;
}

Json itemParaJson(const ItemDaBibliotecaIpc &it) {
  Json j{{"mensagem_id", json::u8(it.mensagemId)}, {"indice", it.indice}};
  j["indice_remoto"] = it.indiceRemoto < 0 ? Json() : Json(it.indiceRemoto);
  j["caminho"] = json::u8(it.caminho);
  return j;
}

// Starts from an explicit array so that an empty vector is sent as [] and not as null.
Json listaJson(const std::vector<Json> &v) {
  Json a = Json::array();
  for (const Json &e : v) a.push_back(e);
  return a;
}

} // namespace

// Runs one action and gives its reply. Exceptions from the field readers or the writer pass to
// whoever awaits the task. The writer is held by reference, so it must live until the task ends,
// while the name and data are owned copies.
QCoro::Task<Json> executarAcaoIpc(EscritorDoBanco &e, QString acao, Json d) {
  // Anything but an object is treated as an empty one: text fields then read as empty and required
  // numbers throw.
  if (!d.is_object()) d = Json::object();
  const std::string a = acao.toStdString();
  if (a == "upsert_memoria") {
    co_await e.upsertMemoria(linhaDe(d));
  } else if (a == "delete_memoria") {
    co_await e.deleteMemoria(textoDe(d, "id"));
  } else if (a == "limpar_memorias") {
    co_await e.limparMemorias();
  } else if (a == "marcar_compactadas") {
    co_await e.marcarCompactadas(textoDe(d, "conversation_id"), numeroObrigatorio(d, "ate"));
  } else if (a == "adotar_sem_dono") {
    // The counting actions reply with a bare number, which contagemDe reads on the other side.
    co_return Json(co_await e.adotarSemDono(textoDe(d, "conta")));
  } else if (a == "transferir_memorias") {
    co_return Json(co_await e.transferirMemorias(textoDe(d, "de"), textoDe(d, "para")));
  } else if (a == "upsert_conversation") {
    co_await e.upsertConversation(linhaDe(d));
  } else if (a == "touch_conversation") {
    co_await e.touchConversation(textoDe(d, "id"), numeroOpcional(d, "at"));
  } else if (a == "delete_conversation") {
    co_await e.deleteConversation(textoDe(d, "id"));
  } else if (a == "delete_all_conversations") {
    co_await e.deleteAllConversations();
  } else if (a == "upsert_message") {
    co_await e.upsertMessage(linhaDe(d));
  } else if (a == "delete_message") {
    co_await e.deleteMessage(textoDe(d, "id"));
  } else if (a == "delete_from") {
    co_await e.deleteFrom(textoDe(d, "conversation_id"), numeroObrigatorio(d, "created_at"));
  } else if (a == "replace_messages") {
    co_await e.replaceMessages(textoDe(d, "conversation_id"), objetosDe(d, "messages"));
  } else if (a == "replace_conversation_snapshot") {
    co_await e.replaceConversationSnapshot(linhaDe(d), objetosDe(d, "messages"));
  } else if (a == "juntar_conversas") {
    co_await e.juntarConversas(linhaDe(d), textoDe(d, "sai"), objetosDe(d, "messages"));
  } else if (a == "excluir_midias") {
    std::vector<ItemDaBibliotecaIpc> itens;
    // Deletion needs just the identifying fields, hence the short form of the item.
    for (const Json &i : objetosDe(d, "itens")) itens.push_back(itemDe(i, false));
    const QStringList livres = co_await e.excluirMidiasDaBiblioteca(std::move(itens));
    Json out = Json::array();
    for (const QString &p : livres) out.push_back(json::u8(p));
    co_return out;
  } else if (a == "atualizar_storage_biblioteca") {
    // The item's fields lie at the top level of d beside storage and cloud_id. The remote_index
    // passed separately here is a different key from the item's own indice_remoto.
    co_await e.atualizarStorageDaBiblioteca(itemDe(d, true), numeroOpcional(d, "remote_index"),
                                            textoDe(d, "storage"), textoDe(d, "cloud_id"));
  } else {
    // An unknown name fails loudly, so a misspelt action can't pass for a write that was done.
    throw std::runtime_error("Operacao SQLite IPC desconhecida: " + a);
  }
  // Actions without a result end here and reply null.
  co_return Json();
}

// The returned function keeps a reference to the writer, which must outlive both the function and
// the calls still running.
ExecutorBancoIpc executorPara(EscritorDoBanco &escritor) {
  return [&escritor](QString acao, Json dados) -> QCoro::Task<Json> {
    co_return co_await executarAcaoIpc(escritor, std::move(acao), std::move(dados));
  };
}


// Data maps are built outside the co_await expressions: GCC 12 miscompiles
// braced JSON initialisers there.
namespace {
// Builds the object key by key, so a list of pairs can't be taken for a JSON array; a repeated key
// keeps its last value.
Json mapa(std::initializer_list<std::pair<const char *, Json>> campos) {
  Json d = Json::object();
  for (const auto &[k, v] : campos) d[k] = v;
  return d;
}
} // namespace

// Every remote write passes through here, and a failure of the client reaches the caller through
// the awaited task.
QCoro::Task<Json> EscritorRemoto::enviar(const char *acao, Json dados) {
  co_return co_await _cliente.executar(QString::fromLatin1(acao), std::move(dados));
}
// Drops the reply but still waits for it, so the task ends after the client has answered.
QCoro::Task<void> EscritorRemoto::enviarVazio(const char *acao, Json dados) {
  co_await enviar(acao, std::move(dados));
}
QCoro::Task<qint64> EscritorRemoto::contagem(const char *acao, Json dados) {
  const Json r = co_await enviar(acao, std::move(dados));
  co_return contagemDe(r);
}
// A finished task for calls whose answer is known without asking the other side.
QCoro::Task<qint64> EscritorRemoto::contagemPronta(qint64 n) { co_return n; }

QCoro::Task<void> EscritorRemoto::upsertMemoria(Json row) {
  return enviarVazio("upsert_memoria", mapa({{"row", row}}));
}
QCoro::Task<void> EscritorRemoto::deleteMemoria(QString id) {
  return enviarVazio("delete_memoria", mapa({{"id", json::u8(id)}}));
}
QCoro::Task<void> EscritorRemoto::limparMemorias() { return enviarVazio("limpar_memorias", Json::object()); }
QCoro::Task<void> EscritorRemoto::marcarCompactadas(QString conversationId, qint64 ate) {
  return enviarVazio("marcar_compactadas", mapa({{"conversation_id", json::u8(conversationId)}, {"ate", ate}}));
}
QCoro::Task<qint64> EscritorRemoto::adotarSemDono(QString conta) {
  // With no account there is nothing to send, and the count is 0 at once.
  if (conta.isEmpty()) return contagemPronta(0);
  return contagem("adotar_sem_dono", mapa({{"conta", json::u8(conta)}}));
}
QCoro::Task<qint64> EscritorRemoto::transferirMemorias(QString de, QString para) {
  // An empty side or a transfer to the same account changes nothing, so it's answered locally with
  // 0.
  if (de.isEmpty() || para.isEmpty() || de == para) return contagemPronta(0);
  return contagem("transferir_memorias", mapa({{"de", json::u8(de)}, {"para", json::u8(para)}}));
}
QCoro::Task<void> EscritorRemoto::upsertConversation(Json row) {
  return enviarVazio("upsert_conversation", mapa({{"row", row}}));
}
QCoro::Task<void> EscritorRemoto::touchConversation(QString id, std::optional<qint64> at) {
  // Only an absent time becomes null; a time of 0 is sent as 0. The receiver turns the null back
  // into nullopt.
  return enviarVazio("touch_conversation", mapa({{"id", json::u8(id)}, {"at", at ? Json(*at) : Json()}}));
}
QCoro::Task<void> EscritorRemoto::deleteConversation(QString id) {
  return enviarVazio("delete_conversation", mapa({{"id", json::u8(id)}}));
}
QCoro::Task<void> EscritorRemoto::deleteAllConversations() {
  return enviarVazio("delete_all_conversations", Json::object());
}
QCoro::Task<void> EscritorRemoto::upsertMessage(Json row) {
  return enviarVazio("upsert_message", mapa({{"row", row}}));
}
QCoro::Task<void> EscritorRemoto::deleteMessage(QString id) {
  return enviarVazio("delete_message", mapa({{"id", json::u8(id)}}));
}
QCoro::Task<void> EscritorRemoto::deleteFrom(QString conversationId, qint64 createdAt) {
  return enviarVazio("delete_from", mapa({{"conversation_id", json::u8(conversationId)}, {"created_at", createdAt}}));
}
QCoro::Task<void> EscritorRemoto::replaceMessages(QString conversationId, std::vector<Json> messages) {
  return enviarVazio("replace_messages",
                  mapa({{"conversation_id", json::u8(conversationId)}, {"messages", listaJson(messages)}}));
}
QCoro::Task<void> EscritorRemoto::replaceConversationSnapshot(Json row, std::vector<Json> messages) {
  // The row and its messages travel in one action, so the receiver hands both to a single writer
  // call.
  return enviarVazio("replace_conversation_snapshot", mapa({{"row", row}, {"messages", listaJson(messages)}}));
}
QCoro::Task<void> EscritorRemoto::juntarConversas(Json row, QString sai, std::vector<Json> messages) {
  return enviarVazio("juntar_conversas",
                  mapa({{"row", row}, {"sai", json::u8(sai)}, {"messages", listaJson(messages)}}));
}
QCoro::Task<QStringList> EscritorRemoto::excluirMidiasDaBiblioteca(std::vector<ItemDaBibliotecaIpc> itens) {
  Json lista = Json::array();
  for (const auto &it : itens) lista.push_back(itemParaJson(it));
  Json d = mapa({{"itens", lista}});
  const Json r = co_await enviar("excluir_midias", std::move(d));
  QStringList out;
  // A reply that isn't an array gives an empty list; elements other than strings are kept as their
  // JSON text.
  if (r.is_array())
    for (const Json &e : r) out << (e.is_string() ? json::qs(e.get<std::string>()) : json::qs(e.dump()));
  co_return out;
}
QCoro::Task<void> EscritorRemoto::atualizarStorageDaBiblioteca(ItemDaBibliotecaIpc item,
                                                               std::optional<qint64> remoteIndex,
                                                               QString storage, QString cloudId) {
  // Starts from the short form used for deletion and adds the fields that itemDe reads when
  // completo is true.
  Json d = itemParaJson(item);
  d["mime"] = json::u8(item.mime);
  d["nome"] = json::u8(item.nome);
  d["tamanho"] = item.tamanho;
  d["storage"] = json::u8(storage);
  d["cloud_id"] = json::u8(cloudId);
  d["remote_index"] = remoteIndex ? Json(*remoteIndex) : Json();
  co_await enviar("atualizar_storage_biblioteca", std::move(d));
}
