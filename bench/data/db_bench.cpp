// Db operations against the same work done with raw prepared SQLite
// statements: the writes of a streamed answer (with fsync on, what the person
// waits for, and off, the layer's own cost), the conversation list and the
// search over a large file, the first page of the list at two sizes, and the
// open (check and upgrade) of the large file. Prints its ratio lines after
// the table, under any Google Benchmark flags.
// Run by hand: ./build/bench/data/bench_data [--benchmark_filter=…]
// VEXORA_BENCH_PEQUENO=1 uses small files (a quick smoke run).
#include "bench/razoes.h"
#include "data/banco/db.h"
#include "data/banco/db_esquema.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <memory>

namespace {

// Runs each task twice, once through Db and once through a plain SQLiteCpp connection, except the
// scale case, which sets Db against itself at two sizes. main fixes the sizes, points pastaGrande
// at a directory it owns and calls gerarArquivoGrande before any benchmark, because the list,
// search and open cases read or copy that one file. The streaming cases fill a fresh temporary
// database per call, and the scale files are built on first use. imprimirRazoes then looks results
// up by benchmark name, so registrations and names there must agree.
QTemporaryDir *pastaGrande = nullptr;
// Not constants, because main lowers them to 500 and 5 for a small run; they must be final before
// gerarArquivoGrande reads them.
int nConversas = 20000;
int nPorConversa = 25;

// Blocks by running an event loop until the task ends, so the QCoreApplication in main has to
// exist first.
template <typename T> T esperar(QCoro::Task<T> &&t) { return QCoro::waitFor(std::move(t)); }
inline void esperar(QCoro::Task<void> &&t) { QCoro::waitFor(std::move(t)); }
// Turns any awaitable into a Task that esperar can block on. The awaitable is taken by value, so
// it lives in the coroutine frame until it finishes.
template <typename A> QCoro::Task<void> aguardar(A a) { co_await a; }

// A Db whose connection can drop fsync, as the raw side does.
class DbDeBancada : public Db {
public:
  using Db::Db;
  void fsync(bool ligado) {
    esperar(aguardar(db()));
    esperar(aguardar(naConexao([ligado](SQLite::Database &c) {
      c.exec(ligado ? "PRAGMA synchronous = FULL" : "PRAGMA synchronous = OFF");
    })));
  }
};

// Both backup times are a day, far longer than a run, to keep backups out of the timings.
TemposDoBanco tempos() {
  TemposDoBanco t;
  t.primeiroBackup = std::chrono::hours(24);
  t.periodoBackup = std::chrono::hours(24);
  return t;
}

std::string u8(const QString &s) { return QFile::encodeName(s).toStdString(); }

void configurar(SQLite::Database &c) {
  c.exec("PRAGMA busy_timeout = 5000");
  c.exec("PRAGMA journal_mode = WAL");
  c.exec("PRAGMA foreign_keys = ON");
}

// The text is tamanho letters long and updatedAt moves with it: 80 letters give 90, 3200 give
// 3210.
Message resposta(const QString &id, const QString &conversa, int tamanho, const QString &status) {
  Message m;
  m.id = id;
  m.conversationId = conversa;
  m.role = QStringLiteral("assistant");
  m.parts = {ContentPart::text(QString(tamanho, u'a'))};
  m.status = status;
  m.model = QStringLiteral("modelo");
  m.createdAt = 10;
  m.updatedAt = 10 + tamanho;
  return m;
}

// One answer costs kParciais + 1 = 41 writes, the extra one being the completed save; the item
// counts and the ratio per write both rely on that sum.
constexpr int kParciais = 40;

// The strings are taken by value so the frame owns them across suspensions, while db is only
// referenced and must outlive the task. Every save reuses the same id, with 80, 160 and so on up
// to 3200 letters.
QCoro::Task<void> respostaEmStream(Db &db, QString id, QString conversa) {
  for (int i = 1; i <= kParciais; ++i)
    co_await db.upsertMessage(resposta(id, conversa, i * 80, QStringLiteral("streaming")));
  // Same length and time as the last partial save; only the status differs.
  co_await db.upsertMessage(resposta(id, conversa, kParciais * 80, QStringLiteral("completed")));
}

// One streamed answer: partial saves of a growing message, then the final
// one, awaited one after the other as the turn does. Argument: fsync on (1)
// or off (0).
void BM_RespostaEmStream_Db(benchmark::State &st) {
  // Declared before db so that it is destroyed after it, and the directory is not removed under an
  // open database.
  QTemporaryDir d;
  DbDeBancada db(d.path(), tempos());
  db.fsync(st.range(0) != 0);
  Conversation c;
  c.id = QStringLiteral("c");
  c.createdAt = c.updatedAt = 1;
  esperar(db.upsertConversation(c));
  int n = 0;
  // n lives outside the loop, so each iteration streams into a new id: r0, r1, r2.
  for (auto _ : st) esperar(respostaEmStream(db, QStringLiteral("r%1").arg(n++), c.id));
  st.SetItemsProcessed(st.iterations() * (kParciais + 1));
  esperar(db.fechar());
}

// Repeats the same saves with one prepared statement. No transaction is opened around them, so
// each exec commits by itself, and with fsync on each one pays for its own sync.
void BM_RespostaEmStream_Raw(benchmark::State &st) {
  QTemporaryDir d;
  SQLite::Database con(u8(d.filePath("raw.db")), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
  configurar(con);
  con.exec(st.range(0) != 0 ? "PRAGMA synchronous = FULL" : "PRAGMA synchronous = OFF");
  esquema::instalar(con);
  con.exec("INSERT INTO conversations (id, created_at, updated_at) VALUES ('c', 1, 1)");
  // A sample row supplies the column names. Values are later bound by position, so toRow must give
  // the same columns in the same order for every message.
  const Linha modelo = resposta("x", "c", 1, "streaming").toRow();
  std::string sql = "INSERT OR REPLACE INTO messages (";
  std::string marcas;
  for (const auto &[nome, v] : modelo) {
    // An empty marcas marks the first column, so this line must run before marcas grows. Three
    // columns end up with "?, ?, ?".
    sql += (marcas.empty() ? "" : ", ") + nome.toStdString();
    marcas += marcas.empty() ? "?" : ", ?";
  }
  sql += ") VALUES (" + marcas + ")";
  SQLite::Statement s(con, sql);
  // Binds each value by the type the variant holds; one that matches no branch is bound as NULL.
  // Every position is bound on every call, so nothing carries over from the previous message.
  auto gravar = [&](const Message &m) {
    int i = 1;
    for (const auto &[nome, v] : m.toRow()) {
      if (const auto *x = std::get_if<qint64>(&v))
        s.bind(i, static_cast<int64_t>(*x));
      else if (const auto *r = std::get_if<double>(&v))
        s.bind(i, *r);
      else if (const auto *t = std::get_if<QString>(&v))
        s.bind(i, t->toStdString());
      else if (const auto *u = std::get_if<std::string>(&v))
        s.bind(i, *u);
      else
        s.bind(i);
      ++i;
    }
    s.exec();
    // SQLite refuses new bindings on a statement that has been stepped and not reset.
    s.reset();
  };
  int n = 0;
  for (auto _ : st) {
    const QString id = QStringLiteral("r%1").arg(n++);
    for (int i = 1; i <= kParciais; ++i) gravar(resposta(id, "c", i * 80, "streaming"));
    gravar(resposta(id, "c", kParciais * 80, "completed"));
  }
  st.SetItemsProcessed(st.iterations() * (kParciais + 1));
}

QString arquivoGrande() { return QDir(pastaGrande->path()).filePath(QStringLiteral("velorin_qb.db")); }

// 20,000 conversations with 25 messages each, written once.
void gerarArquivoGrande() {
  {
    // Opening a Db here creates the file and its tables; the block ends its life before the raw
    // connection starts writing.
    Db db(pastaGrande->path(), tempos());
    esperar(aguardar(db.db()));
  }
  SQLite::Database c(u8(arquivoGrande()), SQLite::OPEN_READWRITE);
  configurar(c);
  // One transaction for all the rows avoids a commit per insert. Leaving the scope without commit
  // would roll everything back.
  SQLite::Transaction t(c);
  SQLite::Statement conv(c, "INSERT INTO conversations (id, title, conta, projeto, created_at, "
                            "updated_at, pinned) VALUES (?, ?, ?, ?, ?, ?, ?)");
  SQLite::Statement msg(c, "INSERT INTO messages (id, conversation_id, role, content_json, "
                           "created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?)");
  const char *palavras[] = {"contrato", "viagem", "receita", "código", "planilha", "relatório"};
  for (int i = 0; i < nConversas; ++i) {
    const std::string id = "c" + std::to_string(i);
    conv.bind(1, id);
    conv.bind(2, std::string("Conversa sobre ") + palavras[i % 6]);
    // Every third conversation has an empty conta and the rest have "ana"; the list filter accepts
    // both.
    conv.bind(3, i % 3 == 0 ? "" : "ana");
    conv.bind(4, i % 10 == 0 ? "proj" : "");
    // Times equal to i give the conversations distinct positions when sorted by updated_at.
    conv.bind(5, int64_t(i));
    conv.bind(6, int64_t(i));
    conv.bind(7, i % 500 == 0 ? 1 : 0);
    conv.exec();
    conv.reset();
    for (int j = 0; j < nPorConversa; ++j) {
      msg.bind(1, id + "-" + std::to_string(j));
      msg.bind(2, id);
      msg.bind(3, j % 2 ? "assistant" : "user");
      Json partes = Json::array();
      // The search term goes into the eighth message of every 97th conversation. With 20,000
      // conversations that is i = 0, 97, up to 19,982, or 207 matches, and it needs at least 8
      // messages per conversation.
      std::string texto = "Mensagem " + std::to_string(j) + " da conversa " + id + " sobre " +
                          palavras[(i + j) % 6] + (j == 7 && i % 97 == 0 ? " com zebra-azul" : "") +
                          ". " + std::string(120, 'x');
      partes.push_back(Json{{"type", "text"}, {"text", texto}, {"storage", "local"}});
      msg.bind(4, json::texto(partes));
      msg.bind(5, int64_t(j));
      msg.bind(6, int64_t(j));
      msg.exec();
      msg.reset();
    }
  }
  t.commit();
  // Moves the write-ahead log into the main file and empties it. prepararVersao14 copies only the
  // main file, so rows left in the log would be lost to the copy.
  c.exec("PRAGMA wal_checkpoint(TRUNCATE)");
}

// What the list and the search run, for the raw side.
const char *const kListaSql =
    "SELECT c.* FROM conversations c WHERE EXISTS (SELECT 1 FROM messages m WHERE "
    "m.conversation_id = c.id) AND c.segundo_plano = 0 AND COALESCE(c.conversa_pai_id, '') = '' "
    "AND (c.conta = ? OR c.conta = '') %s ORDER BY c.pinned DESC, c.updated_at DESC %s";
// The plain LIKE on content_json discards most messages before any JSON is parsed. The json_valid
// tests keep the JSON functions from raising errors on malformed text, which falls back to the
// plain match, as does JSON that is not an array. A part without a type counts as text. ?2 appears
// several times but is bound once.
const char *const kBuscaSql =
    " AND (c.title LIKE ?2 ESCAPE '\\' OR EXISTS (SELECT 1 FROM messages m"
    " WHERE m.conversation_id = c.id AND m.content_json LIKE ?2 ESCAPE '\\' AND (CASE WHEN json_valid(m.content_json) THEN"
    " (CASE WHEN json_type(m.content_json) = 'array' THEN EXISTS (SELECT 1 FROM"
    " json_each(CASE WHEN json_valid(m.content_json) THEN m.content_json ELSE '[]' END) p"
    " WHERE p.type = 'object' AND COALESCE(json_extract(p.value, '$.type'), 'text') NOT IN"
    " ('image', 'doc', 'video_gerado', 'media_deleted', 'arquivo_remoto', 'response_feedback')"
    " AND json_extract(p.value, '$.text') LIKE ?2 ESCAPE '\\')"
    " ELSE m.content_json LIKE ?2 ESCAPE '\\' END)"
    " ELSE m.content_json LIKE ?2 ESCAPE '\\' END)))";

// kListaSql is a printf format, so a literal percent sign in it would need doubling; kBuscaSql is
// only an argument. Text beyond the buffer would be cut off, so both together must stay under 4096
// bytes.
std::string sqlDaLista(bool busca, bool limite) {
  char buf[4096];
  std::snprintf(buf, sizeof buf, kListaSql, busca ? kBuscaSql : "", limite ? "LIMIT 51" : "");
  return buf;
}

// Reads rows into records the way a hand-written layer would, column by column.
QList<Conversation> lerConversas(SQLite::Statement &s) {
  QList<Conversation> r;
  while (s.executeStep()) {
    Linha l;
    for (int i = 0; i < s.getColumnCount(); ++i) {
      SQLite::Column col = s.getColumn(i);
      ValorDaColuna v;
      // The type is read per value, not per column; a null leaves v as default-constructed.
      if (col.isInteger())
        v = qint64(col.getInt64());
      else if (col.isFloat())
        v = col.getDouble();
      else if (!col.isNull())
        v = QString::fromUtf8(col.getText());
      l.por(QString::fromUtf8(s.getColumnName(i)), std::move(v));
    }
    r << Conversation::fromRow(l);
  }
  s.reset();
  return r;
}

// Opening is awaited before the loop, so only the query is timed. The linhas counter shows whether
// both sides returned the same number of rows.
void lista_Db(benchmark::State &st, bool busca, bool limite) {
  Db db(pastaGrande->path(), tempos());
  esperar(aguardar(db.db()));
  FiltroDeConversas f;
  f.conta = QStringLiteral("ana");
  // 51 matches the LIMIT in sqlDaLista, and 0 pairs with its form without a LIMIT; change them
  // together.
  f.limit = limite ? 51 : 0;
  if (busca) f.query = QStringLiteral("zebra-azul");
  std::size_t n = 0;
  for (auto _ : st) n = esperar(db.listConversations(f)).size();
  st.counters["linhas"] = double(n);
}

void lista_Raw(benchmark::State &st, bool busca, bool limite) {
  SQLite::Database c(u8(arquivoGrande()), SQLite::OPEN_READWRITE);
  configurar(c);
  SQLite::Statement s(c, sqlDaLista(busca, limite));
  std::size_t n = 0;
  for (auto _ : st) {
    s.bind(1, "ana");
    // The second parameter exists only in the search SQL, and binding it otherwise would throw.
    // The wildcards are written here, while the Db side passes the bare term.
    if (busca) s.bind(2, "%zebra-azul%");
    n = lerConversas(s).size();
  }
  st.counters["linhas"] = double(n);
}

void BM_ListaPrimeiraPagina_Db(benchmark::State &st) { lista_Db(st, false, true); }
void BM_ListaPrimeiraPagina_Raw(benchmark::State &st) { lista_Raw(st, false, true); }
void BM_ListaInteira_Db(benchmark::State &st) { lista_Db(st, false, false); }
void BM_ListaInteira_Raw(benchmark::State &st) { lista_Raw(st, false, false); }
void BM_Busca_Db(benchmark::State &st) { lista_Db(st, true, false); }
void BM_Busca_Raw(benchmark::State &st) { lista_Raw(st, true, false); }

// Files of N conversations with one message each, for the first page of
// the list at two sizes: an index read stops after the page, a scan does not.
std::map<int, std::unique_ptr<QTemporaryDir>> arquivosDeEscala;

// The first call for a size builds the file and later calls return its path, which matters because
// Google Benchmark may call a function several times while it settles the iteration count.
QString arquivoDeEscala(int n) {
  auto &d = arquivosDeEscala[n];
  if (d) return d->path();
  d = std::make_unique<QTemporaryDir>();
  {
    Db db(d->path(), tempos());
    esperar(aguardar(db.db()));
  }
  SQLite::Database c(u8(QDir(d->path()).filePath(QStringLiteral("velorin_qb.db"))), SQLite::OPEN_READWRITE);
  configurar(c);
  SQLite::Transaction t(c);
  SQLite::Statement conv(c, "INSERT INTO conversations (id, title, conta, created_at, updated_at, pinned) "
                            "VALUES (?, 'Conversa', ?, ?, ?, ?)");
  SQLite::Statement msg(c, "INSERT INTO messages (id, conversation_id, role, content_json, created_at, "
                           "updated_at) VALUES (?, ?, 'user', '[{\"type\":\"text\",\"text\":\"oi\"}]', ?, ?)");
  // Each conversation gets a message because the list leaves out those without one.
  for (int i = 0; i < n; ++i) {
    const std::string id = "c" + std::to_string(i);
    conv.bind(1, id);
    conv.bind(2, i % 3 == 0 ? "" : "ana");
    conv.bind(3, int64_t(i));
    conv.bind(4, int64_t(i));
    conv.bind(5, i % 500 == 0 ? 1 : 0);
    conv.exec();
    conv.reset();
    msg.bind(1, id + "-0");
    msg.bind(2, id);
    msg.bind(3, int64_t(i));
    msg.bind(4, int64_t(i));
    msg.exec();
    msg.reset();
  }
  t.commit();
  c.exec("PRAGMA wal_checkpoint(TRUNCATE)");
  return d->path();
}

void BM_PrimeiraPaginaEmEscala_Db(benchmark::State &st) {
  Db db(arquivoDeEscala(int(st.range(0))), tempos());
  esperar(aguardar(db.db()));
  FiltroDeConversas f;
  f.conta = QStringLiteral("ana");
  f.limit = 51;
  std::size_t n = 0;
  for (auto _ : st) n = esperar(db.listConversations(f)).size();
  st.counters["linhas"] = double(n);
}

// A copy of the large file as version 14 left it.
QString prepararVersao14(QTemporaryDir &d) {
  const QString destino = d.filePath(QStringLiteral("velorin_qb.db"));
  // QFile::copy does not overwrite, so the file from the previous iteration has to go first.
  QFile::remove(destino);
  QFile::copy(arquivoGrande(), destino);
  SQLite::Database c(u8(destino), SQLite::OPEN_READWRITE);
  // Removing the column and setting the number back leaves the next open a real upgrade to do.
  c.exec("ALTER TABLE conversations DROP COLUMN origem_remota");
  c.exec("PRAGMA user_version = 14");
  return destino;
}

void BM_AbrirVerificarMigrar_Db(benchmark::State &st) {
  QTemporaryDir d;
  for (auto _ : st) {
    st.PauseTiming();
    prepararVersao14(d);
    st.ResumeTiming();
    // Built and destroyed inside the timed part, so closing is measured too, and the file is
    // released before the next iteration replaces it.
    Db db(d.path(), tempos());
    esperar(aguardar(db.db()));
  }
}

void BM_AbrirVerificarMigrar_Raw(benchmark::State &st) {
  QTemporaryDir d;
  for (auto _ : st) {
    st.PauseTiming();
    const QString arquivo = prepararVersao14(d);
    st.ResumeTiming();
    {
      // The check uses its own read-only connection, closed by the block before the exclusive
      // transaction asks for the file.
      SQLite::Database ro(u8(arquivo), SQLite::OPEN_READONLY);
      benchmark::DoNotOptimize(ro.execAndGet("PRAGMA quick_check(1)").getString());
    }
    SQLite::Database c(u8(arquivo), SQLite::OPEN_READWRITE);
    configurar(c);
    SQLite::Transaction t(c, SQLite::TransactionBehavior::EXCLUSIVE);
    // SQLite requires a non-null default when adding a NOT NULL column. The new version number is
    // part of the same transaction, so both take effect or neither does.
    c.exec("ALTER TABLE conversations ADD COLUMN origem_remota TEXT NOT NULL DEFAULT ''");
    c.exec("PRAGMA user_version = 15");
    t.commit();
  }
}

BENCHMARK(BM_RespostaEmStream_Db)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RespostaEmStream_Raw)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListaPrimeiraPagina_Db)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListaPrimeiraPagina_Raw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListaInteira_Db)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListaInteira_Raw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Busca_Db)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Busca_Raw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrimeiraPaginaEmEscala_Db)->Arg(2500)->Arg(80000)->Unit(benchmark::kMillisecond);
// A fixed count adds "/iterations:3" to the benchmark's name, which imprimirRazoes must spell out.
BENCHMARK(BM_AbrirVerificarMigrar_Db)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_AbrirVerificarMigrar_Raw)->Unit(benchmark::kMillisecond)->Iterations(3);

void imprimirRazoes(const razoes::Coletor &c) {
  std::printf("\n");
  // An iteration is a whole answer, so 82 ms would mean 2 ms per write.
  const double escritas = kParciais + 1;
  c.linha("escrita de resposta em stream, com fsync (por escrita)", "BM_RespostaEmStream_Db/1",
          "BM_RespostaEmStream_Raw/1", 1.5, escritas);
  c.linha("escrita de resposta em stream, sem fsync (por escrita)", "BM_RespostaEmStream_Db/0",
          "BM_RespostaEmStream_Raw/0", 1.5, escritas);
  c.linha("lista, primeira página", "BM_ListaPrimeiraPagina_Db", "BM_ListaPrimeiraPagina_Raw", 1.2);
  c.linha("lista inteira", "BM_ListaInteira_Db", "BM_ListaInteira_Raw", 1.2);
  c.linha("busca na lista", "BM_Busca_Db", "BM_Busca_Raw", 1.5);
  c.linha("primeira página, 80.000 conversas (limite = 2.500)", "BM_PrimeiraPaginaEmEscala_Db/80000",
          "BM_PrimeiraPaginaEmEscala_Db/2500", 1.2);
  c.linha("abrir, verificar e migrar", "BM_AbrirVerificarMigrar_Db/iterations:3",
          "BM_AbrirVerificarMigrar_Raw/iterations:3", 1.5);
}

} // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  if (qEnvironmentVariableIsSet("VEXORA_BENCH_PEQUENO")) {
    nConversas = 500;
    nPorConversa = 5;
  }
  QTemporaryDir pasta;
  pastaGrande = &pasta;
  std::printf("gerando %d conversas com %d mensagens…\n", nConversas, nConversas * nPorConversa);
  gerarArquivoGrande();
  // Takes the benchmark flags out of argv; whatever remains is reported as unrecognized and ends
  // the run with 1.
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  razoes::Coletor coletor;
  benchmark::RunSpecifiedBenchmarks(&coletor);
  imprimirRazoes(coletor);
  // The map is global and would otherwise outlive main's QCoreApplication; clearing it deletes the
  // scale directories now.
  arquivosDeEscala.clear();
  benchmark::Shutdown();
  return 0;
}
