// The library's query over a database of 1,000,000 messages, one in ten
// with a file: the first page, and a load filtered by kind as the library
// screen makes it (pages of 24 messages until 24 items are kept, at most
// 8), each beside a plain SELECT of the same rows by creation time, which
// knows beforehand which rows hold files. Prints its ratio lines after the
// table, under any Google Benchmark flags.
// Run by hand: ./build/bench/documentos/bench_biblioteca [--benchmark_filter=…]
// VEXORA_BENCH_PEQUENO=1 uses a small file (a quick smoke run).
#include "bench/razoes.h"
#include "core/documentos/itens_da_biblioteca.h"
#include "data/banco/db.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

QTemporaryDir *pasta = nullptr;
int nMensagens = 1'000'000;
constexpr int kConversas = 10'000;
// The screen's page and its most pages per load.
constexpr int kPagina = 24;
constexpr int kPaginasPorCarga = 8;

template <typename T> T esperar(QCoro::Task<T> &&t) { return QCoro::waitFor(std::move(t)); }
template <typename A> QCoro::Task<void> aguardar(A a) { co_await a; }

TemposDoBanco tempos() {
  TemposDoBanco t;
  t.primeiroBackup = std::chrono::hours(24);
  t.periodoBackup = std::chrono::hours(24);
  return t;
}

std::string u8(const QString &s) { return QFile::encodeName(s).toStdString(); }
QString arquivo() { return QDir(pasta->path()).filePath(QStringLiteral("velorin_qb.db")); }

// Message i is created at i ms in conversation i % 10,000; the rows whose
// time is a multiple of 10 hold a file: six in ten a picture, three a PDF,
// one a code file.
void gerar() {
  {
    Db db(pasta->path(), tempos());
    esperar(aguardar(db.db()));
  }
  SQLite::Database c(u8(arquivo()), SQLite::OPEN_READWRITE);
  c.exec("PRAGMA journal_mode = WAL");
  SQLite::Transaction t(c);
  SQLite::Statement conv(c, "INSERT INTO conversations (id, title, conta, created_at, updated_at) "
                            "VALUES (?, ?, '', 0, 0)");
  for (int i = 0; i < kConversas; ++i) {
    conv.bind(1, "c" + std::to_string(i));
    conv.bind(2, "Conversa " + std::to_string(i));
    conv.exec();
    conv.reset();
  }
  SQLite::Statement msg(c, "INSERT INTO messages (id, conversation_id, role, content_json, created_at, "
                           "updated_at) VALUES (?, ?, ?, ?, ?, ?)");
  const std::string texto(160, 'x');
  for (int i = 0; i < nMensagens; ++i) {
    Json partes = Json::array();
    partes.push_back(Json{{"type", "text"}, {"text", "Mensagem " + std::to_string(i) + " " + texto}});
    if (i % 10 == 0) {
      const int k = (i / 10) % 10;
      const std::string n = std::to_string(i);
      Json p = k < 6   ? Json{{"type", "image"}, {"path", "/b/imagens/" + n + ".png"}, {"mime", "image/png"}}
               : k < 9 ? Json{{"type", "doc"}, {"path", "/b/documentos/" + n + ".pdf"}, {"mime", "application/pdf"},
                              {"nome", "relatorio-" + n + ".pdf"}, {"tamanho", 1000}}
                       : Json{{"type", "doc"}, {"path", "/b/documentos/" + n + ".py"}, {"mime", "text/x-python"},
                              {"nome", "script-" + n + ".py"}, {"tamanho", 400}};
      p["storage"] = "local";
      partes.push_back(std::move(p));
    }
    msg.bind(1, "m" + std::to_string(i));
    msg.bind(2, "c" + std::to_string(i % kConversas));
    msg.bind(3, i % 2 ? "assistant" : "user");
    msg.bind(4, json::texto(partes));
    msg.bind(5, int64_t(i));
    msg.bind(6, int64_t(i));
    msg.exec();
    msg.reset();
  }
  t.commit();
  c.exec("PRAGMA wal_checkpoint(TRUNCATE)");
}

// What the library screen does for one load: pages until 24 items of the
// filter are kept, at most 8. Answers the message rows read.
int carga(Db &db, const FiltroDaBiblioteca &filtro, int &itens) {
  int offset = 0, linhas = 0;
  itens = 0;
  for (int i = 0; i < kPaginasPorCarga; ++i) {
    OpcoesDaBiblioteca o;
    o.filtro = restricaoDaOrigem(filtro.origem);
    o.offset = offset;
    const PaginaDaBiblioteca p = esperar(db.listarImagensDaBiblioteca(QString(), std::nullopt, kPagina, o));
    for (const ItemDaBiblioteca &it : p.itens) itens += filtro.aceita(it) ? 1 : 0;
    linhas += p.proximoOffset - offset;
    offset = p.proximoOffset;
    if (!p.temMais || itens >= kPagina) break;
  }
  return linhas;
}

void biblioteca_Db(benchmark::State &st, std::optional<TipoDoArquivo> tipo) {
  Db db(pasta->path(), tempos());
  esperar(aguardar(db.db()));
  FiltroDaBiblioteca f;
  if (tipo) f.tipos = {*tipo};
  int linhas = 0, itens = 0;
  for (auto _ : st) linhas = carga(db, f, itens);
  st.counters["linhas"] = linhas;
  st.counters["itens"] = itens;
  esperar(db.fechar());
}

// The same rows, picked by their creation time alone, each page's rows
// stepped through as plain columns.
void biblioteca_Raw(benchmark::State &st, int paginas) {
  SQLite::Database c(u8(arquivo()), SQLite::OPEN_READONLY);
  SQLite::Statement s(c, "SELECT m.*, c.title AS titulo_da_conversa FROM messages m CROSS JOIN conversations c "
                         "ON c.id = m.conversation_id WHERE m.created_at % 10 = 0 AND c.conta = '' "
                         "ORDER BY m.created_at DESC, m.id DESC LIMIT ? OFFSET ?");
  std::size_t bytes = 0;
  for (auto _ : st) {
    for (int i = 0; i < paginas; ++i) {
      s.bind(1, kPagina + 1);
      s.bind(2, i * kPagina);
      while (s.executeStep())
        for (int k = 0; k < s.getColumnCount(); ++k) bytes += s.getColumn(k).getBytes();
      s.reset();
    }
  }
  benchmark::DoNotOptimize(bytes);
}

void BM_PrimeiraPagina_Db(benchmark::State &st) { biblioteca_Db(st, std::nullopt); }
void BM_PrimeiraPagina_Raw(benchmark::State &st) { biblioteca_Raw(st, 1); }
// Code files are one in ten file rows: the load reads all its 8 pages.
void BM_CargaDeCodigo_Db(benchmark::State &st) { biblioteca_Db(st, TipoDoArquivo::codigo); }
void BM_CargaDeCodigo_Raw(benchmark::State &st) { biblioteca_Raw(st, kPaginasPorCarga); }

BENCHMARK(BM_PrimeiraPagina_Db)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrimeiraPagina_Raw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CargaDeCodigo_Db)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CargaDeCodigo_Raw)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  if (qEnvironmentVariableIsSet("VEXORA_BENCH_PEQUENO")) nMensagens = 20'000;
  QTemporaryDir d;
  pasta = &d;
  std::printf("gerando %d mensagens…\n", nMensagens);
  gerar();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  razoes::Coletor coletor;
  benchmark::RunSpecifiedBenchmarks(&coletor);
  std::printf("\n");
  coletor.linha("biblioteca, primeira página", "BM_PrimeiraPagina_Db", "BM_PrimeiraPagina_Raw", 2.0);
  coletor.linha("biblioteca, carga filtrada por tipo (8 páginas)", "BM_CargaDeCodigo_Db", "BM_CargaDeCodigo_Raw", 2.0);
  benchmark::Shutdown();
  return 0;
}
