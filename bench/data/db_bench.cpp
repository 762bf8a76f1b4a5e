// Db operations against the same work done with raw prepared SQLite
// statements: the writes of a streamed answer, the conversation list and the
// search over a large file, and the open (check and upgrade) of that file.
// Run by hand: ./build/bench/data/bench_data [--benchmark_filter=…]
// VEXORA_BENCH_PEQUENO=1 uses a small file (a quick smoke run).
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

QTemporaryDir *pastaGrande = nullptr;
int nConversas = 20000;
int nPorConversa = 25;

template <typename T> T esperar(QCoro::Task<T> &&t) { return QCoro::waitFor(std::move(t)); }
inline void esperar(QCoro::Task<void> &&t) { QCoro::waitFor(std::move(t)); }
QCoro::Task<void> aguardar(QFuture<void> f) { co_await f; }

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

constexpr int kParciais = 40;

// One streamed answer: partial saves of a growing message, then the final one.
void BM_RespostaEmStream_Db(benchmark::State &st) {
  QTemporaryDir d;
  Db db(d.path(), tempos());
  Conversation c;
  c.id = QStringLiteral("c");
  c.createdAt = c.updatedAt = 1;
  esperar(db.upsertConversation(c));
  int n = 0;
  for (auto _ : st) {
    const QString id = QStringLiteral("r%1").arg(n++);
    for (int i = 1; i <= kParciais; ++i)
      esperar(db.upsertMessage(resposta(id, c.id, i * 80, QStringLiteral("streaming"))));
    esperar(db.upsertMessage(resposta(id, c.id, kParciais * 80, QStringLiteral("completed"))));
  }
  st.SetItemsProcessed(st.iterations() * (kParciais + 1));
  esperar(db.fechar());
}

void BM_RespostaEmStream_Raw(benchmark::State &st) {
  QTemporaryDir d;
  SQLite::Database con(u8(d.filePath("raw.db")), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
  configurar(con);
  esquema::instalar(con);
  con.exec("INSERT INTO conversations (id, created_at, updated_at) VALUES ('c', 1, 1)");
  const Linha modelo = resposta("x", "c", 1, "streaming").toRow();
  std::string sql = "INSERT OR REPLACE INTO messages (";
  std::string marcas;
  for (const auto &[nome, v] : modelo) {
    sql += (marcas.empty() ? "" : ", ") + nome.toStdString();
    marcas += marcas.empty() ? "?" : ", ?";
  }
  sql += ") VALUES (" + marcas + ")";
  SQLite::Statement s(con, sql);
  auto gravar = [&](const Message &m) {
    int i = 1;
    for (const auto &[nome, v] : m.toRow()) {
      if (const auto *x = std::get_if<qint64>(&v))
        s.bind(i, static_cast<int64_t>(*x));
      else if (const auto *r = std::get_if<double>(&v))
        s.bind(i, *r);
      else if (const auto *t = std::get_if<QString>(&v))
        s.bind(i, t->toStdString());
      else
        s.bind(i);
      ++i;
    }
    s.exec();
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
    Db db(pastaGrande->path(), tempos());
    esperar(aguardar(db.db()));
  }
  SQLite::Database c(u8(arquivoGrande()), SQLite::OPEN_READWRITE);
  configurar(c);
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
    conv.bind(3, i % 3 == 0 ? "" : "ana");
    conv.bind(4, i % 10 == 0 ? "proj" : "");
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
  c.exec("PRAGMA wal_checkpoint(TRUNCATE)");
}

// What the list and the search run, for the raw side.
const char *const kListaSql =
    "SELECT c.* FROM conversations c WHERE EXISTS (SELECT 1 FROM messages m WHERE "
    "m.conversation_id = c.id) AND c.segundo_plano = 0 AND COALESCE(c.conversa_pai_id, '') = '' "
    "AND (c.conta = ? OR c.conta = '') %s ORDER BY c.pinned DESC, c.updated_at DESC %s";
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

void lista_Db(benchmark::State &st, bool busca, bool limite) {
  Db db(pastaGrande->path(), tempos());
  esperar(aguardar(db.db()));
  FiltroDeConversas f;
  f.conta = QStringLiteral("ana");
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

// A copy of the large file as version 14 left it.
QString prepararVersao14(QTemporaryDir &d) {
  const QString destino = d.filePath(QStringLiteral("velorin_qb.db"));
  QFile::remove(destino);
  QFile::copy(arquivoGrande(), destino);
  SQLite::Database c(u8(destino), SQLite::OPEN_READWRITE);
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
      SQLite::Database ro(u8(arquivo), SQLite::OPEN_READONLY);
      benchmark::DoNotOptimize(ro.execAndGet("PRAGMA quick_check(1)").getString());
    }
    SQLite::Database c(u8(arquivo), SQLite::OPEN_READWRITE);
    configurar(c);
    SQLite::Transaction t(c, SQLite::TransactionBehavior::EXCLUSIVE);
    c.exec("ALTER TABLE conversations ADD COLUMN origem_remota TEXT NOT NULL DEFAULT ''");
    c.exec("PRAGMA user_version = 15");
    t.commit();
  }
}

BENCHMARK(BM_RespostaEmStream_Db)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RespostaEmStream_Raw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListaPrimeiraPagina_Db)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListaPrimeiraPagina_Raw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListaInteira_Db)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListaInteira_Raw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Busca_Db)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Busca_Raw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AbrirVerificarMigrar_Db)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_AbrirVerificarMigrar_Raw)->Unit(benchmark::kMillisecond)->Iterations(3);

// Prints each Db benchmark's time as a multiple of its raw twin.
class ComRazao : public benchmark::ConsoleReporter {
public:
  void ReportRuns(const std::vector<Run> &runs) override {
    for (const Run &r : runs) _tempos[r.benchmark_name()] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\nDb / SQLite direto (meta: até 1.5x)\n");
    for (const auto &[nome, t] : _tempos) {
      const auto pos = nome.find("_Db");
      if (pos == std::string::npos) continue;
      std::string cru = nome;
      cru.replace(pos, 3, "_Raw");
      const auto it = _tempos.find(cru);
      if (it == _tempos.end() || it->second <= 0) continue;
      std::printf("  %-32s %.2fx\n", nome.substr(3, pos - 3).c_str(), t / it->second);
    }
  }

private:
  std::map<std::string, double> _tempos;
};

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
  benchmark::Initialize(&argc, argv);
  ComRazao relator;
  benchmark::RunSpecifiedBenchmarks(&relator);
  benchmark::Shutdown();
  return 0;
}
