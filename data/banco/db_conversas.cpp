// Conversation and message operations of Db.
#include "data/banco/db.h"

#include <QCoroFuture>
#include <QDateTime>
#include <SQLiteCpp/Transaction.h>

namespace {

using Parametros = std::vector<ValorDaColuna>;

std::optional<Conversation> primeira(const std::vector<Linha> &linhas) {
  if (linhas.empty()) return std::nullopt;
  return Conversation::fromRow(linhas.front());
}

Json linhasJson(const QList<Message> &ms) {
  Json a = Json::array();
  for (const Message &m : ms) a.push_back(m.toRow().paraJson());
  return a;
}

// Kinds of conversation used by the list filters.
const char *const kListavel =
    "EXISTS (SELECT 1 FROM messages m WHERE m.conversation_id = c.id) "
    "AND c.segundo_plano = 0 AND COALESCE(c.conversa_pai_id, '') = ''";

// The search looks at what a person reads: the title and the texts of the
// message parts, never the JSON keys and fixed values around them. Content
// that is not JSON reads back as one text part, so it is searched whole.
const char *const kBusca =
    " AND (c.title LIKE ? ESCAPE '\\' OR EXISTS (SELECT 1 FROM messages m"
    " WHERE m.conversation_id = c.id AND %s(CASE WHEN json_valid(m.content_json) THEN"
    " (CASE WHEN json_type(m.content_json) = 'array' THEN EXISTS (SELECT 1 FROM"
    " json_each(CASE WHEN json_valid(m.content_json) THEN m.content_json ELSE '[]' END) p"
    " WHERE p.type = 'object' AND COALESCE(json_extract(p.value, '$.type'), 'text') NOT IN"
    " ('image', 'doc', 'video_gerado', 'media_deleted', 'arquivo_remoto', 'response_feedback')"
    " AND json_extract(p.value, '$.text') LIKE ? ESCAPE '\\')"
    " ELSE m.content_json LIKE ? ESCAPE '\\' END)"
    " ELSE m.content_json LIKE ? ESCAPE '\\' END)))";

// Conditions 1 to 3 of the conversation list.
void condicoesDaLista(std::string &sql, Parametros &p, const QString &conta, const QString &busca) {
  sql += kListavel;
  if (!conta.isEmpty()) {
    sql += " AND (c.conta = ? OR c.conta = '')";
    p.emplace_back(conta);
  }
  if (!busca.isEmpty()) {
    const QString padrao = QStringLiteral("%") + banco::escaparLike(busca) + QStringLiteral("%");
    // Printable ASCII other than quote and backslash is stored unchanged, so
    // it must also occur in the raw JSON: that cheap test spares decoding.
    bool igualNoJson = true;
    for (const QChar ch : busca)
      igualNoJson = igualNoJson && ch != u'"' && ch != u'\\' && ch >= u' ' && ch.unicode() < 0x7f;
    std::string condicao = kBusca;
    const auto marca = condicao.find("%s");
    condicao.replace(marca, 2, igualNoJson ? "m.content_json LIKE ? ESCAPE '\\' AND " : "");
    sql += condicao;
    p.emplace_back(padrao);
    if (igualNoJson) p.emplace_back(padrao);
    for (int i = 0; i < 3; ++i) p.emplace_back(padrao);
  }
}

} // namespace

QCoro::Task<std::optional<Conversation>> Db::getConversation(QString id) {
  auto aberto = db();
  co_await aberto;
  auto f = naConexao([this, id](SQLite::Database &) {
    return primeira(consultar("SELECT * FROM conversations WHERE id = ? LIMIT 1", {id}));
  });
  co_return co_await f;
}

QCoro::Task<std::optional<Conversation>> Db::byRemoteId(QString remoteId) {
  auto aberto = db();
  co_await aberto;
  auto f = naConexao([this, remoteId](SQLite::Database &) {
    return primeira(consultar("SELECT * FROM conversations WHERE remote_id = ? LIMIT 1", {remoteId}));
  });
  co_return co_await f;
}

QCoro::Task<bool> Db::conversationExists(QString id) {
  auto aberto = db();
  co_await aberto;
  auto f = naConexao([this, id](SQLite::Database &) {
    return !consultar("SELECT 1 FROM conversations WHERE id = ? LIMIT 1", {id}).empty();
  });
  co_return co_await f;
}

QCoro::Task<QList<Conversation>> Db::listConversations(FiltroDeConversas filtro) {
  auto aberto = db();
  co_await aberto;
  auto f = naConexao([this, filtro](SQLite::Database &) {
    std::string sql = "SELECT c.* FROM conversations c WHERE ";
    Parametros p;
    condicoesDaLista(sql, p, filtro.conta, filtro.query);
    if (filtro.projetos) {
      QStringList alternativas;
      if (!filtro.projetos->isEmpty()) {
        QStringList marcas;
        for (const QString &nome : *filtro.projetos) {
          marcas << QStringLiteral("?");
          p.emplace_back(nome);
        }
        alternativas << QStringLiteral("c.projeto IN (") + marcas.join(u',') + u')';
      }
      if (filtro.incluirZadeSolto) alternativas << QStringLiteral("c.projeto = ''");
      sql += alternativas.isEmpty()
                 ? std::string(" AND 0")
                 : " AND (" + alternativas.join(QStringLiteral(" OR ")).toStdString() + ")";
    }
    sql += " ORDER BY c.pinned DESC, c.updated_at DESC";
    // Bound, not written in: each page size would be a statement of its own
    // in the connection's cache.
    if (filtro.limit >= 1) {
      sql += " LIMIT ?";
      p.emplace_back(qint64(filtro.limit));
    }
    // The list keeps them while it shows them: without the room the
    // growing list left.
    QList<Conversation> r = registros<Conversation>(sql, p);
    r.squeeze();
    return r;
  });
  co_return co_await f;
}

QCoro::Task<QList<Conversation>> Db::listConversationsDaConta(QString conta) {
  auto aberto = db();
  co_await aberto;
  auto f = naConexao([this, conta](SQLite::Database &) {
    return registros<Conversation>("SELECT * FROM conversations WHERE conta = ?", {conta});
  });
  co_return co_await f;
}

QCoro::Task<QList<Conversation>> Db::listPendentesDeVinculo(QString conta, qint64 desde) {
  auto aberto = db();
  co_await aberto;
  auto f = naConexao([this, conta, desde](SQLite::Database &) {
    return registros<Conversation>(
        "SELECT * FROM conversations WHERE remote_id IS NULL AND sincroniza = 1 "
        "AND segundo_plano = 0 AND created_at >= ? AND (conta = ? OR conta = '') "
        "ORDER BY created_at DESC LIMIT 200",
        {desde, conta});
  });
  co_return co_await f;
}

QCoro::Task<QList<Conversation>> Db::listVinculadasEntre(QString conta, qint64 de, qint64 ate) {
  auto aberto = db();
  co_await aberto;
  auto f = naConexao([this, conta, de, ate](SQLite::Database &) {
    return registros<Conversation>(
        "SELECT * FROM conversations WHERE remote_id IS NOT NULL AND segundo_plano = 0 "
        "AND created_at >= ? AND created_at <= ? AND (conta = ? OR conta = '') LIMIT 50",
        {de, ate, conta});
  });
  co_return co_await f;
}

QCoro::Task<std::optional<Conversation>> Db::conversaVazia() {
  auto aberto = db();
  co_await aberto;
  auto f = naConexao([this](SQLite::Database &) {
    return primeira(consultar(
        "SELECT c.* FROM conversations c WHERE c.remote_id IS NULL AND c.segundo_plano = 0 "
        "AND COALESCE(c.conversa_pai_id, '') = '' "
        "AND NOT EXISTS (SELECT 1 FROM messages m WHERE m.conversation_id = c.id) "
        "ORDER BY c.updated_at DESC LIMIT 1"));
  });
  co_return co_await f;
}

QCoro::Task<QList<Conversation>> Db::listConversasEmSegundoPlano() {
  auto aberto = db();
  co_await aberto;
  auto f = naConexao([this](SQLite::Database &) {
    return registros<Conversation>(
        "SELECT * FROM conversations WHERE segundo_plano = 1 ORDER BY updated_at DESC");
  });
  co_return co_await f;
}

QCoro::Task<ContagemSoltas> Db::contarSoltasPorModo(QString conta, QString busca) {
  auto aberto = db();
  co_await aberto;
  auto f = naConexao([this, conta, busca](SQLite::Database &) {
    std::string sql = "SELECT COUNT(*) AS n FROM conversations c WHERE ";
    Parametros p;
    condicoesDaLista(sql, p, conta, busca);
    sql += " AND c.projeto = ''";
    const auto l = consultar(sql, p);
    ContagemSoltas r;
    if (!l.empty())
      if (const auto *n = std::get_if<qint64>(l.front().valor(u"n"))) r.chats = int(*n);
    return r;
  });
  co_return co_await f;
}

QCoro::Task<QMap<QString, int>> Db::contarPorProjeto(QString conta, QString busca) {
  auto aberto = db();
  co_await aberto;
  auto f = naConexao([this, conta, busca](SQLite::Database &) {
    std::string sql = "SELECT COALESCE(c.projeto, '') AS projeto, COUNT(*) AS n "
                      "FROM conversations c WHERE ";
    Parametros p;
    condicoesDaLista(sql, p, conta, busca);
    sql += " GROUP BY COALESCE(c.projeto, '')";
    QMap<QString, int> r;
    for (const Linha &l : consultar(sql, p)) {
      const auto *nome = std::get_if<QString>(l.valor(u"projeto"));
      const auto *n = std::get_if<qint64>(l.valor(u"n"));
      r.insert(nome ? *nome : QString(), n ? int(*n) : 0);
    }
    return r;
  });
  co_return co_await f;
}

QCoro::Task<void> Db::upsertConversation(Conversation c) {
  auto aberto = db();
  co_await aberto;
  if (leitora()) {
    auto envio = encaminhar("upsert_conversation", Json{{"row", c.toRow().paraJson()}});
    co_await envio;
    co_return;
  }
  auto f = naConexao([this, linha = c.toRow()](SQLite::Database &) { atualizarConversa(linha); });
  co_await f;
}

QCoro::Task<void> Db::touchConversation(QString id, std::optional<qint64> em) {
  auto aberto = db();
  co_await aberto;
  if (leitora()) {
    auto envio = encaminhar("touch_conversation",
                        Json{{"id", json::u8(id)}, {"at", em ? Json(*em) : Json(nullptr)}});
    co_await envio;
    co_return;
  }
  const qint64 quando = em.value_or(QDateTime::currentMSecsSinceEpoch());
  auto f = naConexao([this, id, quando](SQLite::Database &) {
    executar("UPDATE conversations SET updated_at = ? WHERE id = ?", {quando, id});
  });
  co_await f;
}

QCoro::Task<void> Db::deleteConversation(QString id) {
  auto aberto = db();
  co_await aberto;
  if (leitora()) {
    auto envio = encaminhar("delete_conversation", Json{{"id", json::u8(id)}});
    co_await envio;
    co_return;
  }
  auto f = naConexao([this, id](SQLite::Database &c) {
    SQLite::Transaction t(c, SQLite::TransactionBehavior::IMMEDIATE);
    executar("DELETE FROM conversations WHERE conversa_pai_id = ?", {id});
    executar("DELETE FROM conversations WHERE id = ?", {id});
    t.commit();
  });
  co_await f;
}

QCoro::Task<void> Db::deleteAllConversations() {
  auto aberto = db();
  co_await aberto;
  if (leitora()) {
    auto envio = encaminhar("delete_all_conversations");
    co_await envio;
    co_return;
  }
  auto f = naConexao([this](SQLite::Database &) { executar("DELETE FROM conversations"); });
  co_await f;
}

QCoro::Task<void> Db::replaceConversationSnapshot(Conversation c, QList<Message> ms) {
  auto aberto = db();
  co_await aberto;
  if (leitora()) {
    auto envio = encaminhar("replace_conversation_snapshot",
                        Json{{"row", c.toRow().paraJson()}, {"messages", linhasJson(ms)}});
    co_await envio;
    co_return;
  }
  auto f = naConexao([this, c, ms](SQLite::Database &con) {
    SQLite::Transaction t(con, SQLite::TransactionBehavior::IMMEDIATE);
    atualizarConversa(c.toRow());
    executar("DELETE FROM messages WHERE conversation_id = ?", {c.id});
    for (const Message &m : ms) {
      if (m.conversationId != c.id)
        throw ErroDeEstado(QStringLiteral("Mensagem de outra conversa no retrato remoto"));
      inserir("messages", m.toRow(), true);
    }
    t.commit();
  });
  co_await f;
}

QCoro::Task<void> Db::juntarConversas(Conversation fica, QString sai, QList<Message> ms) {
  auto aberto = db();
  co_await aberto;
  if (leitora()) {
    auto envio = encaminhar("juntar_conversas",
                        Json{{"row", fica.toRow().paraJson()},
                             {"sai", json::u8(sai)},
                             {"messages", linhasJson(ms)}});
    co_await envio;
    co_return;
  }
  if (sai == fica.id) throw ErroDeEstado(QString::fromUtf8("Uma conversa não se junta com ela mesma"));
  auto f = naConexao([this, fica, sai, ms](SQLite::Database &con) {
    SQLite::Transaction t(con, SQLite::TransactionBehavior::IMMEDIATE);
    executar("DELETE FROM conversations WHERE conversa_pai_id = ?", {sai});
    executar("DELETE FROM messages WHERE conversation_id = ?", {sai});
    executar("DELETE FROM conversations WHERE id = ?", {sai});
    atualizarConversa(fica.toRow());
    executar("DELETE FROM messages WHERE conversation_id = ?", {fica.id});
    for (const Message &m : ms) {
      if (m.conversationId != fica.id)
        throw ErroDeEstado(QStringLiteral("Mensagem de outra conversa na junção"));
      inserir("messages", m.toRow(), true);
    }
    t.commit();
  });
  co_await f;
}

QCoro::Task<QList<Message>> Db::listMessages(QString conversationId) {
  auto aberto = db();
  co_await aberto;
  auto f = naConexao([this, conversationId](SQLite::Database &) {
    return registros<Message>(
        "SELECT * FROM messages WHERE conversation_id = ? ORDER BY created_at ASC", {conversationId});
  });
  co_return co_await f;
}

QCoro::Task<qint64> Db::ultimoInstanteDaConversa(QString conversationId) {
  auto aberto = db();
  co_await aberto;
  auto f = naConexao([this, conversationId](SQLite::Database &) {
    const auto l = consultar("SELECT MAX(created_at) AS n FROM messages WHERE conversation_id = ?", {conversationId});
    const auto *n = l.empty() ? nullptr : std::get_if<qint64>(l.front().valor(u"n"));
    return n ? *n : qint64(0);
  });
  co_return co_await f;
}

QCoro::Task<QList<Message>> Db::listMessagesEmAndamento() {
  auto aberto = db();
  co_await aberto;
  auto f = naConexao([this](SQLite::Database &) {
    return registros<Message>("SELECT * FROM messages WHERE role = 'assistant' AND "
                               "status = 'streaming' ORDER BY created_at ASC");
  });
  co_return co_await f;
}

QCoro::Task<void> Db::upsertMessage(Message m) {
  auto aberto = db();
  co_await aberto;
  if (leitora()) {
    auto envio = encaminhar("upsert_message", Json{{"row", m.toRow().paraJson()}});
    co_await envio;
    co_return;
  }
  // The record goes over as it is (its Qt members are shared, not copied):
  // encoding a long answer is the worker's job, not the caller's thread's.
  auto f = naConexao([this, m = std::move(m)](SQLite::Database &) {
    inserir("messages", m.toRow(), true);
  });
  co_await f;
}

QCoro::Task<void> Db::deleteMessage(QString id) {
  auto aberto = db();
  co_await aberto;
  if (leitora()) {
    auto envio = encaminhar("delete_message", Json{{"id", json::u8(id)}});
    co_await envio;
    co_return;
  }
  auto f = naConexao([this, id](SQLite::Database &) {
    executar("DELETE FROM messages WHERE id = ?", {id});
  });
  co_await f;
}

QCoro::Task<void> Db::deleteFrom(QString conversationId, qint64 desde) {
  auto aberto = db();
  co_await aberto;
  if (leitora()) {
    auto envio = encaminhar("delete_from",
                        Json{{"conversation_id", json::u8(conversationId)}, {"created_at", desde}});
    co_await envio;
    co_return;
  }
  auto f = naConexao([this, conversationId, desde](SQLite::Database &) {
    executar("DELETE FROM messages WHERE conversation_id = ? AND created_at >= ?",
             {conversationId, desde});
  });
  co_await f;
}

QCoro::Task<void> Db::replaceMessages(QString conversationId, QList<Message> ms) {
  auto aberto = db();
  co_await aberto;
  if (leitora()) {
    auto envio = encaminhar("replace_messages",
                        Json{{"conversation_id", json::u8(conversationId)},
                             {"messages", linhasJson(ms)}});
    co_await envio;
    co_return;
  }
  auto f = naConexao([this, conversationId, ms](SQLite::Database &con) {
    SQLite::Transaction t(con, SQLite::TransactionBehavior::IMMEDIATE);
    executar("DELETE FROM messages WHERE conversation_id = ?", {conversationId});
    for (const Message &m : ms) inserir("messages", m.toRow(), true);
    t.commit();
  });
  co_await f;
}

QCoro::Task<void> Db::marcarCompactadas(QString conversationId, qint64 ate) {
  auto aberto = db();
  co_await aberto;
  if (leitora()) {
    auto envio = encaminhar("marcar_compactadas",
                        Json{{"conversation_id", json::u8(conversationId)}, {"ate", ate}});
    co_await envio;
    co_return;
  }
  auto f = naConexao([this, conversationId, ate](SQLite::Database &) {
    executar("UPDATE messages SET compacted = 1 WHERE conversation_id = ? AND created_at <= ? "
             "AND role <> 'summary'",
             {conversationId, ate});
  });
  co_await f;
}

QCoro::Task<void> Db::marcarCompactadasPorId(QString conversationId, QStringList ids) {
  auto aberto = db();
  co_await aberto;
  if (ids.isEmpty()) co_return;
  if (leitora()) {
    Json lista = Json::array();
    for (const QString &id : ids) lista.push_back(json::u8(id));
    auto envio = encaminhar("marcar_compactadas",
                            Json{{"conversation_id", json::u8(conversationId)}, {"ids", lista}});
    co_await envio;
    co_return;
  }
  auto f = naConexao([this, conversationId, ids](SQLite::Database &con) {
    SQLite::Transaction t(con, SQLite::TransactionBehavior::IMMEDIATE);
    for (const QString &id : ids)
      executar("UPDATE messages SET compacted = 1 WHERE conversation_id = ? AND id = ? "
               "AND role <> 'summary'",
               {conversationId, id});
    t.commit();
  });
  co_await f;
}
