/*
 * Turns an action name and its JSON data into one awaited call on an EscritorDoBanco. The helpers
 * at the top read the fields: texts fall back to empty, a required number throws when it cannot be
 * read, and lists drop elements that are not objects. executarAcaoIpc picks the call by name, and
 * what it returns becomes the "resultado" of the answer. Exceptions pass through the awaited task
 * up to ServidorBancoIpc, which answers them as a failure with their text.
 */
#include "data/canal/acoes_banco_ipc.h"

#include <cmath>

namespace {

// Ids and texts arrive as any JSON value; their text form is what counts.
QString textoDe(const Json &d, const char *chave) {
  if (!d.contains(chave)) return {};
  const Json &v = d[chave];
  if (v.is_null()) return {};
  if (v.is_string()) return json::qs(v.get<std::string>());
  // A number 7 becomes "7" and true becomes "true"; a missing or null field has already given the
  // empty text.
  return json::qs(v.dump());
}

qint64 numeroObrigatorio(const Json &d, const char *chave) {
  const auto n = d.contains(chave) ? json::comoInteiro(d[chave]) : std::nullopt;
  if (!n) throw std::invalid_argument(std::string("dados inválidos: ") + chave + " precisa ser número");
  return *n;
}

// Absent and null both count as omitted, but a value that is present and unreadable still throws,
// so a malformed number is not taken for an omission.
std::optional<qint64> numeroOpcional(const Json &d, const char *chave) {
  if (!d.contains(chave) || d[chave].is_null()) return std::nullopt;
  return numeroObrigatorio(d, chave);
}

// Keeps the order and skips what is not an object: [{"id":"a"}, 5, null] gives one element. A
// missing list and an empty one look the same to the caller.
std::vector<Json> objetosDe(const Json &d, const char *chave) {
  std::vector<Json> out;
  if (!d.contains(chave) || !d[chave].is_array()) return out;
  for (const Json &e : d[chave])
    if (e.is_object()) out.push_back(e);
  return out;
}

Json linhaDe(const Json &d) {
  return d.contains("row") && d["row"].is_object() ? d["row"] : Json::object();
}

ItemDaBibliotecaIpc itemDe(const Json &d, bool completo) {
  ItemDaBibliotecaIpc it;
  it.mensagemId = textoDe(d, "mensagem_id");
  it.indice = numeroObrigatorio(d, "indice");
  it.indiceRemoto = numeroOpcional(d, "indice_remoto").value_or(-1);
  it.caminho = textoDe(d, "caminho");
  // Deletion passes false, so a malformed "tamanho" does not stop it; the storage update reads
  // these fields too.
  if (completo) {
    it.mime = textoDe(d, "mime");
    it.nome = textoDe(d, "nome");
    it.tamanho = numeroOpcional(d, "tamanho").value_or(0);
  }
  return it;
}




} // namespace

QCoro::Task<Json> executarAcaoIpc(EscritorDoBanco &e, QString acao, Json d) {
  if (!d.is_object()) d = Json::object();
  const std::string a = acao.toStdString();
  if (a == "upsert_memoria") {
    co_await e.upsertMemoria(linhaDe(d));
  } else if (a == "delete_memoria") {
    co_await e.deleteMemoria(textoDe(d, "id"));
  } else if (a == "limpar_memorias") {
    co_await e.limparMemorias();
  } else if (a == "marcar_compactadas" && d.contains("ids")) {
    // Both forms share one action name, so the one with "ids" has to be tested first. A null "ids"
    // still counts as present and is refused here instead of falling through to the form that
    // needs "ate".
    if (!d["ids"].is_array()) throw std::invalid_argument("dados inválidos: ids precisa ser lista");
    QStringList ids;
    for (const Json &i : d["ids"])
      if (i.is_string()) ids << json::qs(i.get<std::string>());
    co_await e.marcarCompactadasPorId(textoDe(d, "conversation_id"), ids);
  } else if (a == "marcar_compactadas") {
    co_await e.marcarCompactadas(textoDe(d, "conversation_id"), numeroObrigatorio(d, "ate"));
  } else if (a == "adotar_sem_dono") {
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
    for (const Json &i : objetosDe(d, "itens")) itens.push_back(itemDe(i, false));
    const QStringList livres = co_await e.excluirMidiasDaBiblioteca(std::move(itens));
    Json out = Json::array();
    for (const QString &p : livres) out.push_back(json::u8(p));
    co_return out;
  } else if (a == "atualizar_storage_biblioteca") {
    // The item's own "indice_remoto" falls back to -1, while "remote_index" stays empty when
    // omitted, so the writer can tell that no index was sent.
    co_await e.atualizarStorageDaBiblioteca(itemDe(d, true), numeroOpcional(d, "remote_index"),
                                            textoDe(d, "storage"), textoDe(d, "cloud_id"));
  } else {
    throw std::runtime_error("Operacao SQLite IPC desconhecida: " + a);
  }
  co_return Json();
}

ExecutorBancoIpc executorPara(EscritorDoBanco &escritor) {
  // The reference lives in the closure, which therefore has to exist while a task runs;
  // ServidorBancoIpc keeps its own copy of the executor for each connection.
  return [&escritor](QString acao, Json dados) -> QCoro::Task<Json> {
    co_return co_await executarAcaoIpc(escritor, std::move(acao), std::move(dados));
  };
}
