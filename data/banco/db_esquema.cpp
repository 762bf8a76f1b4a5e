/*
 * Brings a SQLite file to the current schema. instalar compares the stored user_version with
 * versao and, when they differ, creates the tables or runs the upgrade steps inside one
 * transaction that also stores the new number. After that, and also when the numbers already
 * matched, garantir compares the real columns with the expected lists and garantirIndices creates
 * missing indexes, in that order because the indexes name columns that garantir may have just
 * added. Column additions go through addColuna, which skips a column already there, so steps may
 * overlap or be repeated.
 */
#include "data/banco/db_esquema.h"
#include "data/base/console.h"

#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>
#include <utility>
#include <vector>

namespace esquema {
namespace {

using Coluna = std::pair<const char *, const char *>;

// Shared by criar and several upgrade steps, hence IF NOT EXISTS: an upgrade from version 2 runs
// it three times. On an existing table it changes nothing, so a column new to this text also needs
// an addColuna step or an entry in esperadasMemorias.
const char *const kMemorias =
    "CREATE TABLE IF NOT EXISTS memories ("
    "id TEXT PRIMARY KEY, "
    "texto TEXT NOT NULL, "
    "remote_id TEXT, "
    "origem TEXT NOT NULL DEFAULT '', "
    "ativa INTEGER NOT NULL DEFAULT 1, "
    "automatica INTEGER NOT NULL DEFAULT 1, "
    "remote_revision INTEGER NOT NULL DEFAULT 0, "
    "sync_state TEXT NOT NULL DEFAULT 'local', "
    "conta TEXT NOT NULL DEFAULT '', "
    "created_at INTEGER NOT NULL, "
    "updated_at INTEGER NOT NULL)";

// Each definition must be one that ALTER TABLE ADD COLUMN accepts: SQLite refuses a NOT NULL
// column without a non-null default, and cannot add a primary key. id, created_at and updated_at,
// as criar declares them, could not be added this way and are not listed.
const std::vector<Coluna> &esperadasConversas() {
  static const std::vector<Coluna> c = {
      {"remote_id", "TEXT"},
      {"title", "TEXT NOT NULL DEFAULT ''"},
      {"provider_id", "TEXT NOT NULL DEFAULT ''"},
      {"model", "TEXT NOT NULL DEFAULT ''"},
      {"system_prompt", "TEXT NOT NULL DEFAULT ''"},
      {"temperature", "REAL"},
      {"revision", "INTEGER NOT NULL DEFAULT 0"},
      {"pinned", "INTEGER NOT NULL DEFAULT 0"},
      {"sync_state", "TEXT NOT NULL DEFAULT 'local'"},
      {"thinking", "TEXT NOT NULL DEFAULT 'auto'"},
      {"web", "INTEGER NOT NULL DEFAULT 0"},
      {"web_mode", "TEXT NOT NULL DEFAULT 'auto'"},
      {"vision", "INTEGER NOT NULL DEFAULT 1"},
      {"qb", "INTEGER NOT NULL DEFAULT 0"},
      {"codigo", "INTEGER NOT NULL DEFAULT 0"},
      {"titulada_ia", "INTEGER NOT NULL DEFAULT 0"},
      {"projeto", "TEXT NOT NULL DEFAULT ''"},
      {"conta", "TEXT NOT NULL DEFAULT ''"},
      {"sincroniza", "INTEGER NOT NULL DEFAULT 1"},
      {"segundo_plano", "INTEGER NOT NULL DEFAULT 0"},
      {"origem", "TEXT NOT NULL DEFAULT ''"},
      {"origem_remota", "TEXT NOT NULL DEFAULT ''"},
      {"conversa_pai_id", "TEXT NOT NULL DEFAULT ''"},
      {"estado_segundo_plano", "TEXT NOT NULL DEFAULT ''"},
  };
  return c;
}

// id, conversation_id, role, content_json and the two timestamps are not listed, so garantir takes
// them as present.
const std::vector<Coluna> &esperadasMensagens() {
  static const std::vector<Coluna> c = {
      {"parent_id", "TEXT"},
      {"reasoning", "TEXT NOT NULL DEFAULT ''"},
      {"status", "TEXT NOT NULL DEFAULT 'completed'"},
      {"model", "TEXT NOT NULL DEFAULT ''"},
      {"error", "TEXT"},
      {"tokens_in", "INTEGER"},
      {"tokens_out", "INTEGER"},
      {"sources_json", "TEXT"},
      {"acoes_json", "TEXT"},
      {"execucao_json", "TEXT"},
      {"compacted", "INTEGER NOT NULL DEFAULT 0"},
      {"duracao_ms", "INTEGER"},
      {"sync_state", "TEXT NOT NULL DEFAULT 'local'"},
  };
  return c;
}

// The timestamps carry DEFAULT 0 here although kMemorias gives them none, because ALTER TABLE
// needs a value for the rows already stored. Such rows then sort last in a newest-first list.
const std::vector<Coluna> &esperadasMemorias() {
  static const std::vector<Coluna> c = {
      {"remote_id", "TEXT"},
      {"origem", "TEXT NOT NULL DEFAULT ''"},
      {"ativa", "INTEGER NOT NULL DEFAULT 1"},
      {"automatica", "INTEGER NOT NULL DEFAULT 1"},
      {"remote_revision", "INTEGER NOT NULL DEFAULT 0"},
      {"sync_state", "TEXT NOT NULL DEFAULT 'local'"},
      {"conta", "TEXT NOT NULL DEFAULT ''"},
      {"created_at", "INTEGER NOT NULL DEFAULT 0"},
      {"updated_at", "INTEGER NOT NULL DEFAULT 0"},
  };
  return c;
}

std::vector<std::string> colunas(SQLite::Database &db, const std::string &tabela) {
  // Table names are fixed literals of this file, never outside input.
  SQLite::Statement q(db, "PRAGMA table_info(" + tabela + ")");
  std::vector<std::string> nomes;
  while (q.executeStep()) nomes.push_back(q.getColumn("name").getString());
  return nomes;
}

} // namespace

// The comparison is case-sensitive, unlike SQLite's own column names. A missing table also gives
// false.
bool temColuna(SQLite::Database &db, const std::string &tabela, const std::string &coluna) {
  for (const auto &n : colunas(db, tabela))
    if (n == coluna) return true;
  return false;
}

void addColuna(SQLite::Database &db, const std::string &tabela, const std::string &coluna,
               const std::string &definicao) {
  // The usual way out when an upgrade step meets a column that is already there. On a missing
  // table the check passes and the ALTER below throws.
  if (temColuna(db, tabela, coluna)) return;
  try {
    db.exec("ALTER TABLE " + tabela + " ADD COLUMN " + coluna + " " + definicao);
  } catch (const SQLite::Exception &e) {
    // The check above and the ALTER are separate statements, so another connection can add the
    // column between them. Both fragments must appear in the message, so that a duplicate error is
    // accepted only if it mentions this column.
    const std::string msg = e.what();
    if (msg.find("duplicate column name") != std::string::npos &&
        msg.find(coluna) != std::string::npos)
      return;
    // Other failures, such as a locked file, go on to the caller; during an upgrade this unwinds
    // the transaction in instalar.
    throw;
  }
}

// Expects a file without these tables and indexes: except for kMemorias, the statements have no IF
// NOT EXISTS and throw if the name is taken.
void criar(SQLite::Database &db) {
  db.exec("CREATE TABLE conversations ("
          "id TEXT PRIMARY KEY, "
          "remote_id TEXT, "
          "title TEXT NOT NULL DEFAULT '', "
          "provider_id TEXT NOT NULL DEFAULT '', "
          "model TEXT NOT NULL DEFAULT '', "
          "system_prompt TEXT NOT NULL DEFAULT '', "
          "temperature REAL, "
          "revision INTEGER NOT NULL DEFAULT 0, "
          "pinned INTEGER NOT NULL DEFAULT 0, "
          "sync_state TEXT NOT NULL DEFAULT 'local', "
          "thinking TEXT NOT NULL DEFAULT 'auto', "
          "web INTEGER NOT NULL DEFAULT 0, "
          "web_mode TEXT NOT NULL DEFAULT 'auto', "
          "vision INTEGER NOT NULL DEFAULT 1, "
          "qb INTEGER NOT NULL DEFAULT 0, "
          "codigo INTEGER NOT NULL DEFAULT 0, "
          "titulada_ia INTEGER NOT NULL DEFAULT 0, "
          "projeto TEXT NOT NULL DEFAULT '', "
          "conta TEXT NOT NULL DEFAULT '', "
          "sincroniza INTEGER NOT NULL DEFAULT 1, "
          "segundo_plano INTEGER NOT NULL DEFAULT 0, "
          "origem TEXT NOT NULL DEFAULT '', "
          "origem_remota TEXT NOT NULL DEFAULT '', "
          "conversa_pai_id TEXT NOT NULL DEFAULT '', "
          "estado_segundo_plano TEXT NOT NULL DEFAULT '', "
          "created_at INTEGER NOT NULL, "
          "updated_at INTEGER NOT NULL)");
  // The cascade takes effect only while foreign key enforcement is on for the connection. Deleting
  // a conversation row then removes its messages too, even when the delete comes from a REPLACE.
  db.exec("CREATE TABLE messages ("
          "id TEXT PRIMARY KEY, "
          "conversation_id TEXT NOT NULL, "
          "parent_id TEXT, "
          "role TEXT NOT NULL, "
          "content_json TEXT NOT NULL DEFAULT '[]', "
          "reasoning TEXT NOT NULL DEFAULT '', "
          "status TEXT NOT NULL DEFAULT 'completed', "
          "model TEXT NOT NULL DEFAULT '', "
          "error TEXT, "
          "tokens_in INTEGER, "
          "tokens_out INTEGER, "
          "sources_json TEXT, "
          "acoes_json TEXT, "
          "execucao_json TEXT, "
          "compacted INTEGER NOT NULL DEFAULT 0, "
          "duracao_ms INTEGER, "
          "created_at INTEGER NOT NULL, "
          "updated_at INTEGER NOT NULL, "
          "sync_state TEXT NOT NULL DEFAULT 'local', "
          "FOREIGN KEY (conversation_id) REFERENCES conversations(id) ON DELETE CASCADE)");
  db.exec("CREATE INDEX idx_msg_conv ON messages(conversation_id, created_at)");
  // One conversation per remote id. Unlinked rows hold NULL and stay out of the index, so there
  // may be many of them; an empty string would count as an id and clash with a second one.
  db.exec("CREATE UNIQUE INDEX idx_conv_remote ON conversations(remote_id) "
          "WHERE remote_id IS NOT NULL");
  db.exec(kMemorias);
}

// The conditions test only the starting version, so the steps add up although they are not in
// ascending order: v = 12 runs the blocks for 15, 14 and 13 and skips the rest. A new step must
// not assume that one for a lower version has already run.
void atualizar(SQLite::Database &db, int v) {
  if (v < 15) addColuna(db, "conversations", "origem_remota", "TEXT NOT NULL DEFAULT ''");
  if (v < 14) {
    addColuna(db, "conversations", "web_mode", "TEXT NOT NULL DEFAULT 'auto'");
    // For v below 2 the web column is added only by the last block, so the UPDATE would fail here
    // without this check. Those files have no old choice to carry over; elsewhere web = 1 becomes
    // 'on' and other rows keep 'auto'.
    if (temColuna(db, "conversations", "web"))
      db.exec("UPDATE conversations SET web_mode = 'on' WHERE web = 1");
  }
  if (v < 13) {
    addColuna(db, "conversations", "segundo_plano", "INTEGER NOT NULL DEFAULT 0");
    addColuna(db, "conversations", "conversa_pai_id", "TEXT NOT NULL DEFAULT ''");
    addColuna(db, "conversations", "estado_segundo_plano", "TEXT NOT NULL DEFAULT ''");
  }
  if (v < 12) {
    // Versions with no memories table get the complete one here, and the two calls below then find
    // their columns present. An older table gets just those two.
    db.exec(kMemorias);
    addColuna(db, "memories", "remote_revision", "INTEGER NOT NULL DEFAULT 0");
    addColuna(db, "memories", "sync_state", "TEXT NOT NULL DEFAULT 'local'");
  }
  if (v < 11) addColuna(db, "messages", "execucao_json", "TEXT");
  if (v < 9) addColuna(db, "messages", "duracao_ms", "INTEGER");
  if (v < 8) addColuna(db, "conversations", "projeto", "TEXT NOT NULL DEFAULT ''");
  if (v < 10) {
    addColuna(db, "conversations", "conta", "TEXT NOT NULL DEFAULT ''");
    addColuna(db, "conversations", "sincroniza", "INTEGER NOT NULL DEFAULT 1");
  }
  if (v < 7) addColuna(db, "messages", "acoes_json", "TEXT");
  if (v < 6) addColuna(db, "conversations", "titulada_ia", "INTEGER NOT NULL DEFAULT 0");
  if (v < 5) {
    db.exec(kMemorias);
    addColuna(db, "memories", "remote_id", "TEXT");
  }
  if (v < 4) {
    addColuna(db, "conversations", "qb", "INTEGER NOT NULL DEFAULT 0");
    addColuna(db, "conversations", "codigo", "INTEGER NOT NULL DEFAULT 0");
  }
  if (v < 3) {
    // Version 2 gets the column here; version 1 gets it in the last block.
    if (v >= 2) addColuna(db, "messages", "compacted", "INTEGER NOT NULL DEFAULT 0");
    db.exec(kMemorias);
  }
  if (v < 2) {
    addColuna(db, "conversations", "thinking", "TEXT NOT NULL DEFAULT 'auto'");
    addColuna(db, "conversations", "web", "INTEGER NOT NULL DEFAULT 0");
    addColuna(db, "conversations", "vision", "INTEGER NOT NULL DEFAULT 1");
    addColuna(db, "messages", "sources_json", "TEXT");
    addColuna(db, "messages", "compacted", "INTEGER NOT NULL DEFAULT 0");
  }
}

// user_version is an integer in the file header, 0 in a newly made database.
static int versaoGuardada(SQLite::Database &db) {
  return db.execAndGet("PRAGMA user_version").getInt();
}

void instalar(SQLite::Database &db) {
  // Read without a lock first, so that opening a current file never takes the exclusive one.
  if (versaoGuardada(db) != versao) {
    SQLite::Transaction t(db, SQLite::TransactionBehavior::EXCLUSIVE);
    // Read again under the lock: another process may have upgraded meanwhile.
    const int v = versaoGuardada(db);
    // 0 means a new file and 1 to 14 an older one. With 15, another process finished first and
    // nothing is left to do; a higher number, say 17, leaves the tables as they are.
    if (v == 0)
      criar(db);
    else if (v < versao)
      atualizar(db, v);
    if (v != versao) db.exec("PRAGMA user_version = " + std::to_string(versao));
    t.commit();
  }
  // Needed even after an upgrade: conversations.origem, for one, has no step in atualizar and
  // reaches an older file through this call.
  garantir(db);
  garantirIndices(db);
}

void garantir(SQLite::Database &db) {
  const std::pair<const char *, const std::vector<Coluna> *> tabelas[] = {
      {"conversations", &esperadasConversas()},
      {"messages", &esperadasMensagens()},
      {"memories", &esperadasMemorias()},
  };
  for (const auto &[tabela, esperadas] : tabelas) {
    const auto existentes = colunas(db, tabela);
    // No columns means no table, and ALTER TABLE would throw on it.
    if (existentes.empty()) continue;
    for (const auto &[nome, def] : *esperadas) {
      bool tem = false;
      for (const auto &e : existentes) tem = tem || e == nome;
      if (tem) continue;
      console::escrever(QStringLiteral("banco"), QStringLiteral("coluna %1.%2 faltava; adicionando")
                                                      .arg(QLatin1String(tabela), QLatin1String(nome)));
      addColuna(db, tabela, nome, def);
    }
  }
}

// Builds the condition as text: "m" gives (instr(m.content_json, '"type":"image"') > 0 OR ...),
// while null or "" leaves out the prefix, as the index below needs. The match is on raw text, so
// JSON stored with a space after the colon would not be found.
std::string temMidia(const char *tabela) {
  const std::string c = std::string(tabela ? tabela : "") + (tabela && *tabela ? "." : "") + "content_json";
  std::string r = "(";
  bool primeiro = true;
  // Changing this list or its order changes the condition, but a file that already has
  // ix_msg_midia keeps the old one, because IF NOT EXISTS looks only at the index name. Such a
  // change needs a new index name or a drop.
  for (const char *tipo : {"image", "doc", "arquivo_remoto", "video_gerado"}) {
    if (!primeiro) r += " OR ";
    primeiro = false;
    r += "instr(" + c + ", '\"type\":\"" + tipo + "\"') > 0";
  }
  return r + ")";
}

void garantirIndices(SQLite::Database &db) {
  // The library's pages walk only the messages that hold a file, newest
  // first.
  static const std::string midia =
      "CREATE INDEX IF NOT EXISTS ix_msg_midia ON messages(created_at, id) WHERE " + temMidia("");
  // Each index is paired with the table it needs, so that the loop below can pass over a missing
  // table.
  static const std::pair<const char *, const char *> indices[] = {
      // The conversation list: foreground rows, pinned first, newest first.
      {"conversations", "CREATE INDEX IF NOT EXISTS ix_conv_lista ON conversations(segundo_plano, "
                        "pinned DESC, updated_at DESC)"},
      // The empty-conversation lookup walks unlinked rows newest first.
      {"conversations", "CREATE INDEX IF NOT EXISTS ix_conv_local ON conversations(segundo_plano, "
                        "remote_id, updated_at)"},
      // Linking by creation time.
      {"conversations",
       "CREATE INDEX IF NOT EXISTS ix_conv_criacao ON conversations(segundo_plano, created_at)"},
      {"conversations", "CREATE INDEX IF NOT EXISTS ix_conv_conta ON conversations(conta)"},
      // Deleting a conversation deletes its background children.
      {"conversations", "CREATE INDEX IF NOT EXISTS ix_conv_pai ON conversations(conversa_pai_id)"},
      // Only the few answers still streaming are in it.
      {"messages", "CREATE INDEX IF NOT EXISTS ix_msg_andamento ON messages(status, created_at) "
                   "WHERE status = 'streaming'"},
      {"memories", "CREATE INDEX IF NOT EXISTS ix_mem_conta ON memories(conta, updated_at)"},
      // Messages by creation time across conversations (stored files have
      // it; the library now walks the narrower one below).
      {"messages", "CREATE INDEX IF NOT EXISTS ix_msg_criacao ON messages(created_at, id)"},
  };
  auto existe = [&db](const char *tipo, const char *nome) {
    SQLite::Statement q(db, "SELECT 1 FROM sqlite_master WHERE type = ? AND name = ?");
    q.bind(1, tipo);
    q.bind(2, nome);
    return q.executeStep();
  };
  for (const auto &[tabela, sql] : indices)
    if (existe("table", tabela)) db.exec(sql);
  if (existe("table", "messages")) db.exec(midia);
  // IF NOT EXISTS would not notice an equal index under another name, so the name used by criar is
  // checked first; otherwise a new file would maintain both.
  if (existe("table", "messages") && !existe("index", "idx_msg_conv"))
    db.exec("CREATE INDEX IF NOT EXISTS ix_msg_conv ON messages(conversation_id, created_at)");
  // Not unique: an old file may hold two rows linked to one remote id.
  if (existe("table", "conversations") && !existe("index", "idx_conv_remote"))
    db.exec("CREATE INDEX IF NOT EXISTS ix_conv_remote ON conversations(remote_id)");
}

} // namespace esquema
