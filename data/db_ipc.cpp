// The writes that reader windows send over the database channel, run by the
// main window's Db.
#include "data/db.h"

#include <QCoroFuture>
#include <cmath>

namespace {

// Reads one field as text without ever failing on a missing one: a `d` that is not an object, an
// absent key and a null all give an empty QString. A value of another type comes back as the text
// json::qtexto makes of it.
QString textoDe(const Json &d, const char *chave) {
  if (!d.is_object() || !d.contains(chave)) return {};
  const Json &v = d[chave];
  if (v.is_string()) return json::qs(v.get<std::string>());
  if (v.is_null()) return {};
  return json::qtexto(v);
}

// Unlike textoDe, this refuses to guess: an absent key, a null, a text such as "12", NaN and
// infinity all reach the throw.
qint64 numeroObrigatorio(const Json &d, const char *chave) {
  const Json v = d.is_object() && d.contains(chave) ? d[chave] : Json();
  if (v.is_number_integer()) return v.get<qint64>();
  // The fraction is cut off, so 12.9 becomes 12.
  if (v.is_number() && std::isfinite(v.get<double>())) return qint64(v.get<double>());
  throw ErroDeTipo(std::string("\"") + chave + "\" precisa ser um número");
}

// Only an absent or null field counts as not given; a field of the wrong type still throws through
// numeroObrigatorio.
std::optional<qint64> numeroOpcional(const Json &d, const char *chave) {
  if (!d.is_object() || !d.contains(chave) || d[chave].is_null()) return std::nullopt;
  return numeroObrigatorio(d, chave);
}

// Entries that are not objects are skipped, and a missing or non-list field gives an empty list,
// so "replace_messages" without "messages" passes on no messages at all.
QList<Json> objetos(const Json &d, const char *chave) {
  QList<Json> r;
  if (d.is_object() && d.contains(chave) && d[chave].is_array())
    for (const Json &e : d[chave])
      if (e.is_object()) r << e;
  return r;
}

QList<Message> mensagensDe(const Json &d) {
  QList<Message> r;
  for (const Json &e : objetos(d, "messages")) r << Message::fromRow(Linha::deJson(e));
  return r;
}

// Without a "row" the caller's fromRow gets a row made from an empty object.
Linha linhaDe(const Json &d) {
  return Linha::deJson(d.is_object() && d.contains("row") ? d["row"] : Json::object());
}

// A library entry rebuilt from the channel: only what the operation reads.
ItemDaBiblioteca itemDe(const Json &e, bool comDetalhes) {
  ItemDaBiblioteca it;
  it.mensagemId = textoDe(e, "mensagem_id");
  it.indice = int(numeroObrigatorio(e, "indice"));
  // -1 stands for an entry that came without "indice_remoto".
  it.indiceImagem = int(numeroOpcional(e, "indice_remoto").value_or(-1));
  it.caminho = textoDe(e, "caminho");
  // Message "m1" with index 2 gets the id "m1:2".
  it.id = it.mensagemId + u':' + QString::number(it.indice);
  if (comDetalhes) {
    it.mime = textoDe(e, "mime");
    it.nome = textoDe(e, "nome");
    it.tamanho = numeroOpcional(e, "tamanho").value_or(0);
  }
  return it;
}

} // namespace

QCoro::Task<Json> Db::executarIpc(QString acao, Json d) {
  // A reader's Db sends its writes to `_escritor`, so running an action here would only send it
  // out again.
  if (leitora())
    throw ErroDeEstado(QString::fromUtf8("Uma janela leitora nao pode virar escritora IPC."));
  // The action names and the field names read below are the contract with the sending window, so a
  // rename has to happen on both sides. Each operation is awaited before the answer, which lets
  // its exception reach the caller in place of a result.
  if (acao == u"upsert_memoria") {
    auto t = upsertMemoria(Memoria::fromRow(linhaDe(d)));
    co_await t;
  } else if (acao == u"delete_memoria") {
    auto t = deleteMemoria(textoDe(d, "id"));
    co_await t;
  } else if (acao == u"limpar_memorias") {
    auto t = limparMemorias();
    co_await t;
  } else if (acao == u"marcar_compactadas") {
    auto t = marcarCompactadas(textoDe(d, "conversation_id"), numeroObrigatorio(d, "ate"));
    co_await t;
  } else if (acao == u"adotar_sem_dono") {
    auto t = adotarSemDono(textoDe(d, "conta"));
    co_return Json(co_await t);
  } else if (acao == u"transferir_memorias") {
    auto t = transferirMemorias(textoDe(d, "de"), textoDe(d, "para"));
    co_return Json(co_await t);
  } else if (acao == u"upsert_conversation") {
    auto t = upsertConversation(Conversation::fromRow(linhaDe(d)));
    co_await t;
  } else if (acao == u"touch_conversation") {
    auto t = touchConversation(textoDe(d, "id"), numeroOpcional(d, "at"));
    co_await t;
  } else if (acao == u"delete_conversation") {
    auto t = deleteConversation(textoDe(d, "id"));
    co_await t;
  } else if (acao == u"delete_all_conversations") {
    auto t = deleteAllConversations();
    co_await t;
  } else if (acao == u"upsert_message") {
    auto t = upsertMessage(Message::fromRow(linhaDe(d)));
    co_await t;
  } else if (acao == u"delete_message") {
    auto t = deleteMessage(textoDe(d, "id"));
    co_await t;
  } else if (acao == u"delete_from") {
    auto t = deleteFrom(textoDe(d, "conversation_id"), numeroObrigatorio(d, "created_at"));
    co_await t;
  } else if (acao == u"replace_messages") {
    auto t = replaceMessages(textoDe(d, "conversation_id"), mensagensDe(d));
    co_await t;
  } else if (acao == u"replace_conversation_snapshot") {
    auto t = replaceConversationSnapshot(Conversation::fromRow(linhaDe(d)), mensagensDe(d));
    co_await t;
  } else if (acao == u"juntar_conversas") {
    auto t = juntarConversas(Conversation::fromRow(linhaDe(d)), textoDe(d, "sai"), mensagensDe(d));
    co_await t;
  } else if (acao == u"excluir_midias") {
    QList<ItemDaBiblioteca> itens;
    // The deletion needs just the ids, indices and path, so the entries are rebuilt without type,
    // name and size.
    for (const Json &e : objetos(d, "itens")) itens << itemDe(e, false);
    auto t = excluirMidiasDaBiblioteca(itens);
    const QStringList caminhos = co_await t;
    // The answer is the list of paths that the operation returned, as a JSON array that stays
    // empty when there are none.
    Json r = Json::array();
    for (const QString &c : caminhos) r.push_back(json::u8(c));
    co_return r;
  } else if (acao == u"atualizar_storage_biblioteca") {
    const ItemDaBiblioteca item = itemDe(d, true);
    std::optional<QString> nuvem;
    // nullopt and an empty text are kept apart: an absent or null "cloud_id" leaves `nuvem` unset,
    // while "" sets it to an empty text. `d` is known to be an object by now, because itemDe
    // throws when "indice" is missing.
    if (d.contains("cloud_id") && !d["cloud_id"].is_null()) nuvem = textoDe(d, "cloud_id");
    auto t = atualizarStorageDaBiblioteca(item, numeroOpcional(d, "remote_index"),
                                          textoDe(d, "storage"), nuvem);
    co_await t;
  } else {
    // An unknown name is an error, since a null answer would look like a finished write.
    throw OperacaoNaoSuportada(QString::fromUtf8("Operacao SQLite IPC desconhecida: ") + acao);
  }
  // Actions without a result of their own answer null.
  co_return Json(nullptr);
}
