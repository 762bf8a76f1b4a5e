/*
 * Checks that a database file ends with the same schema whether it is created new or upgraded from
 * any version between 1 and 14. Lists of columns, each tagged with the version that introduced it,
 * drive a generator that writes a file the way an older version would have. The tests then open
 * that file through the fixture's database, which upgrades it, close it, and read the result
 * through a separate direct connection. The old file has to be written before the database opens,
 * and the database closed before the direct reads.
 */
#include "banco_apoio.h"

#include <SQLiteCpp/Statement.h>
#include <algorithm>

namespace {

// One column as a CREATE TABLE statement spells it. A file of version v contains it when desde is
// between 1 and v, so web_mode, tagged 14, appears in a version 14 file but not in a version 13
// one.
struct ColunaHistorica {
  const char *nome;
  const char *definicao;
  int desde; // 0: never added by an upgrade step
};

// The columns in the shape each earlier version wrote them.
const std::vector<ColunaHistorica> conversasHist = {
    {"id", "TEXT PRIMARY KEY", 1},
    {"remote_id", "TEXT", 1},
    {"title", "TEXT NOT NULL DEFAULT ''", 1},
    {"provider_id", "TEXT NOT NULL DEFAULT ''", 1},
    {"model", "TEXT NOT NULL DEFAULT ''", 1},
    {"system_prompt", "TEXT NOT NULL DEFAULT ''", 1},
    {"temperature", "REAL", 1},
    {"revision", "INTEGER NOT NULL DEFAULT 0", 1},
    {"pinned", "INTEGER NOT NULL DEFAULT 0", 1},
    {"sync_state", "TEXT NOT NULL DEFAULT 'local'", 1},
    {"thinking", "TEXT NOT NULL DEFAULT 'auto'", 2},
    {"web", "INTEGER NOT NULL DEFAULT 0", 2},
    {"web_mode", "TEXT NOT NULL DEFAULT 'auto'", 14},
    {"vision", "INTEGER NOT NULL DEFAULT 1", 2},
    {"qb", "INTEGER NOT NULL DEFAULT 0", 4},
    {"codigo", "INTEGER NOT NULL DEFAULT 0", 4},
    {"titulada_ia", "INTEGER NOT NULL DEFAULT 0", 6},
    {"projeto", "TEXT NOT NULL DEFAULT ''", 8},
    {"conta", "TEXT NOT NULL DEFAULT ''", 10},
    {"sincroniza", "INTEGER NOT NULL DEFAULT 1", 10},
    {"segundo_plano", "INTEGER NOT NULL DEFAULT 0", 13},
    {"origem", "TEXT NOT NULL DEFAULT ''", 0},
    {"origem_remota", "TEXT NOT NULL DEFAULT ''", 15},
    {"conversa_pai_id", "TEXT NOT NULL DEFAULT ''", 13},
    {"estado_segundo_plano", "TEXT NOT NULL DEFAULT ''", 13},
    {"created_at", "INTEGER NOT NULL", 1},
    {"updated_at", "INTEGER NOT NULL", 1},
};

// Fourteen of these columns date from version 1; the other five arrive in versions 2, 7, 9 and 11.
// All 19 together must match the size the new-file test expects.
const std::vector<ColunaHistorica> mensagensHist = {
    {"id", "TEXT PRIMARY KEY", 1},
    {"conversation_id", "TEXT NOT NULL REFERENCES conversations(id) ON DELETE CASCADE", 1},
    {"parent_id", "TEXT", 1},
    {"role", "TEXT NOT NULL", 1},
    {"content_json", "TEXT NOT NULL DEFAULT '[]'", 1},
    {"reasoning", "TEXT NOT NULL DEFAULT ''", 1},
    {"status", "TEXT NOT NULL DEFAULT 'completed'", 1},
    {"model", "TEXT NOT NULL DEFAULT ''", 1},
    {"error", "TEXT", 1},
    {"tokens_in", "INTEGER", 1},
    {"tokens_out", "INTEGER", 1},
    {"sources_json", "TEXT", 2},
    {"acoes_json", "TEXT", 7},
    {"execucao_json", "TEXT", 11},
    {"compacted", "INTEGER NOT NULL DEFAULT 0", 2},
    {"duracao_ms", "INTEGER", 9},
    {"created_at", "INTEGER NOT NULL", 1},
    {"updated_at", "INTEGER NOT NULL", 1},
    {"sync_state", "TEXT NOT NULL DEFAULT 'local'", 1},
};

// No entry is older than version 3. For versions 1 and 2 tabela would produce an empty column
// list, which SQLite rejects, so escreverVersao skips this table there.
const std::vector<ColunaHistorica> memoriasHist = {
    {"id", "TEXT PRIMARY KEY", 3},
    {"texto", "TEXT NOT NULL", 3},
    {"remote_id", "TEXT", 5},
    {"origem", "TEXT NOT NULL DEFAULT ''", 3},
    {"ativa", "INTEGER NOT NULL DEFAULT 1", 3},
    {"automatica", "INTEGER NOT NULL DEFAULT 1", 3},
    {"remote_revision", "INTEGER NOT NULL DEFAULT 0", 12},
    {"sync_state", "TEXT NOT NULL DEFAULT 'local'", 12},
    {"conta", "TEXT NOT NULL DEFAULT ''", 3},
    {"created_at", "INTEGER NOT NULL", 3},
    {"updated_at", "INTEGER NOT NULL", 3},
};

// Builds the CREATE TABLE text for version v in list order. Real upgrades append columns with
// ALTER TABLE, so positions can differ from a generated or new table, and comparisons must not
// depend on column order.
std::string tabela(const char *nome, const std::vector<ColunaHistorica> &cols, int v) {
  std::string s = std::string("CREATE TABLE ") + nome + " (";
  bool primeiro = true;
  for (const auto &c : cols) {
    // Zero needs its own test because 0 > v is never true. Without it, origem would be written
    // into every old file and the column check would find nothing to add.
    if (c.desde == 0 || c.desde > v) continue;
    if (!primeiro) s += ", ";
    s += std::string(c.nome) + " " + c.definicao;
    primeiro = false;
  }
  return s + ")";
}

// Writes a file as version `v` left it, with two conversations (one with web
// on), one message and, from version 3, one memory.
void escreverVersao(const std::string &caminho, int v, bool wal = false) {
  // This connection closes when the function returns, so the file is complete before the database
  // under test opens it.
  SQLite::Database c(caminho, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
  if (wal) c.exec("PRAGMA journal_mode = WAL");
  c.exec(tabela("conversations", conversasHist, v));
  c.exec(tabela("messages", mensagensHist, v));
  if (v >= 3) c.exec(tabela("memories", memoriasHist, v));
  // Version 1 has no web column, and naming it in the INSERT would fail, so that version gets the
  // same two rows without it.
  if (v >= 2) {
    c.exec("INSERT INTO conversations (id, title, web, created_at, updated_at) "
           "VALUES ('c1', 'Com web', 1, 1, 2), ('c2', 'Sem web', 0, 3, 4)");
  } else {
    c.exec("INSERT INTO conversations (id, title, created_at, updated_at) "
           "VALUES ('c1', 'Com web', 1, 2), ('c2', 'Sem web', 3, 4)");
  }
  c.exec("INSERT INTO messages (id, conversation_id, role, content_json, created_at, updated_at) "
         "VALUES ('m1', 'c1', 'user', '[{\"type\":\"text\",\"text\":\"olá\"}]', 5, 6)");
  if (v >= 3)
    c.exec("INSERT INTO memories (id, texto, created_at, updated_at) "
           "VALUES ('f1', 'gosta de café', 7, 8)");
  c.exec("PRAGMA user_version = " + std::to_string(v));
}

// Takes the list by value, so the caller's copy keeps its order.
QStringList ordenadas(QStringList l) {
  l.sort();
  return l;
}

// Returns the first column of the first row. The marker for no row keeps a missing row distinct
// from an empty string in a failed comparison.
std::string valor(SQLite::Database &c, const std::string &sql) {
  SQLite::Statement q(c, sql);
  return q.executeStep() ? q.getColumn(0).getString() : std::string("<nada>");
}

class Esquema : public ComBanco {};

} // namespace

TEST_F(Esquema, ArquivoNovoTemTudoEAVerificacaoNaoAcrescentaNada) {
  Console console;
  rodar(banco().db());
  // A new file must already hold every column the check looks for, so no missing-column line may
  // be printed.
  EXPECT_EQ(console.contar(QStringLiteral("faltava")), 0);
  rodar(banco().fechar());

  auto c = abrirDireto();
  EXPECT_EQ(c->execAndGet("PRAGMA user_version").getInt(), 15);
  // WAL mode is stored in the file itself, so a different connection still sees it after the
  // close.
  EXPECT_EQ(c->execAndGet("PRAGMA journal_mode").getString(), "wal");
  // The query returns the index's own name, or the no-row marker, so a failure shows which index
  // is absent.
  for (const char *i : {"idx_msg_conv", "idx_conv_remote"})
    EXPECT_EQ(valor(*c, std::string("SELECT name FROM sqlite_master WHERE type='index' AND name='") +
                            i + "'"),
              i);
  // These sizes equal the lengths of the three lists above, including origem, which no upgrade
  // step adds. A new column has to be added in both places.
  EXPECT_EQ(colunasDe(*c, "conversations").size(), 27);
  EXPECT_EQ(colunasDe(*c, "messages").size(), 19);
  EXPECT_EQ(colunasDe(*c, "memories").size(), 11);
}

TEST_F(Esquema, CadaVersaoAntigaChegaA15ComAsLinhasIntactas) {
  // The columns a fresh file has are the target of every upgrade.
  QStringList conv, msg, mem;
  {
    // Declared first so it is destroyed last, after the connection and the database that use files
    // inside it.
    QTemporaryDir d;
    Db novo(d.path(), temposCurtos());
    rodar(novo.db());
    rodar(novo.fechar());
    SQLite::Database c(u8(novo.caminho()), SQLite::OPEN_READONLY);
    conv = ordenadas(colunasDe(c, "conversations"));
    msg = ordenadas(colunasDe(c, "messages"));
    mem = ordenadas(colunasDe(c, "memories"));
  }
  for (int v = 1; v <= 14; ++v) {
    SCOPED_TRACE("versão " + std::to_string(v));
    // The previous round's tables would make CREATE TABLE fail, so each round starts without the
    // file and without its backups.
    QFile::remove(arquivo());
    QDir(pastaBackups()).removeRecursively();
    escreverVersao(u8(arquivo()), v);
    // The last round closed its database, so a new one is needed, and only after the old file is
    // in place.
    novoBanco();
    // Must exist before the open, since the missing-column line is printed during it.
    Console console;
    rodar(banco().db());
    // "origem" comes only from the column check, with its console line.
    EXPECT_EQ(console.contar(QStringLiteral("[banco] coluna conversations.origem faltava; adicionando")), 1);
    rodar(banco().fechar());

    auto c = abrirDireto();
    EXPECT_EQ(c->execAndGet("PRAGMA user_version").getInt(), 15);
    EXPECT_EQ(ordenadas(colunasDe(*c, "conversations")), conv);
    EXPECT_EQ(ordenadas(colunasDe(*c, "messages")), msg);
    EXPECT_EQ(ordenadas(colunasDe(*c, "memories")), mem);
    EXPECT_EQ(valor(*c, "SELECT title FROM conversations WHERE id='c1'"), "Com web");
    EXPECT_EQ(valor(*c, "SELECT content_json FROM messages WHERE id='m1'"),
              "[{\"type\":\"text\",\"text\":\"olá\"}]");
    // Earlier versions had no memories table, so there is no row to look for, although the
    // upgraded file must have the table.
    if (v >= 3) {
      EXPECT_EQ(valor(*c, "SELECT texto FROM memories WHERE id='f1'"), "gosta de café");
    }
    // Version 1 gains "web" only after the web-mode copy ran, so it stays 'auto'.
    EXPECT_EQ(valor(*c, "SELECT web_mode FROM conversations WHERE id='c1'"),
              (v >= 2 && v < 14) ? "on" : "auto");
    // This row had web off or no web column at all, so it stays 'auto' from every starting
    // version. For c1, versions 2 to 13 turn web = 1 into 'on', while version 14 already has
    // web_mode with its default.
    EXPECT_EQ(valor(*c, "SELECT web_mode FROM conversations WHERE id='c2'"), "auto");
    EXPECT_EQ(valor(*c, "SELECT vision FROM conversations WHERE id='c2'"), "1");
    // Upgraded files do not gain the indexes a new file has. In LIKE the underscore matches any
    // single character, but names starting with ix_ still fall outside this pattern.
    EXPECT_EQ(valor(*c, "SELECT COUNT(*) FROM sqlite_master WHERE type='index' AND name LIKE 'idx_%'"),
              "0");
  }
}

// A version number above the current one must not block opening; the file is stamped 15 again.
TEST_F(Esquema, VersaoAcimaDe15VoltaA15) {
  escreverVersao(u8(arquivo()), 14);
  {
    auto c = abrirDireto(true);
    // Adds by hand the one column tagged 15, so the file has the version 15 shape apart from
    // origem while claiming to be version 21.
    c->exec("ALTER TABLE conversations ADD COLUMN origem_remota TEXT NOT NULL DEFAULT ''");
    c->exec("PRAGMA user_version = 21");
  }
  rodar(banco().db());
  rodar(banco().fechar());
  EXPECT_EQ(abrirDireto()->execAndGet("PRAGMA user_version").getInt(), 15);
}

TEST_F(Esquema, ColunaDuplicadaNaoEErro) {
  SQLite::Database c(":memory:", SQLite::OPEN_READWRITE);
  c.exec("CREATE TABLE t (id TEXT)");
  esquema::addColuna(c, "t", "x", "TEXT");
  // Adding the same column again must neither throw nor create a second one.
  esquema::addColuna(c, "t", "x", "TEXT");
  EXPECT_EQ(colunasDe(c, "t"), (QStringList{"id", "x"}));
  // Only the duplicate is tolerated. A blanket catch would also hide this missing table.
  EXPECT_THROW(esquema::addColuna(c, "nao_existe", "x", "TEXT"), SQLite::Exception);
}
