// A store of 50,000 conversations and 500,000 messages: `conversas`, an
// 80-message page of `mensagens`, `naoLidas` and `buscar`, beside the same
// SQL over plain columns with SQLiteCpp plus opening the rows each read
// returns; and the resident memory with the store open.
#include "data/base/cripto.h"
#include "data/preferencias/cofre_seguro.h"
#include "data/preferencias/store.h"
#include "mensagens/banco_mensagens.h"
#include "mensagens/cripto_mensagens.h"
#include "razoes.h"
#include "status_do_processo.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <SQLiteCpp/SQLiteCpp.h>
#include <benchmark/benchmark.h>

namespace {

// 50,000 x 10 gives the 500,000 messages. The fill works in groups of 1,000 conversations, so
// kConversas has to stay a multiple of 1,000.
constexpr int kConversas = 50'000, kPorConversa = 10;
const QString kConta = QStringLiteral("whatsapp:1");

// Benchmark functions receive only their State, so what they read lives in globals that main fills
// before the run.
std::shared_ptr<BancoMensagens> banco;
std::unique_ptr<SQLite::Database> plano;
// Used only for the two sample strings below: main seals them with it and abrirLinhas opens them
// with it. The store isn't given this key.
QByteArray chave = cripto::aleatorio(32);
QString seladoDaConversa, seladoDaMensagem;

// Turns a Pendente into a QCoro::Task for waitFor. Taking it by value keeps it alive in the
// coroutine frame while the coroutine is suspended.
template <typename T> QCoro::Task<T> tarefa(Pendente<T> p) { co_return co_await p; }
// waitFor runs a nested event loop until the task ends, so the application object must exist
// before the first call.
template <typename T> T esperar(Pendente<T> &&p) { return QCoro::waitFor(tarefa<T>(std::move(p))); }
template <typename T> T esperar(QCoro::Task<T> &&t) { return QCoro::waitFor(std::move(t)); }

// The index is padded to eight digits, so ids have one length: 777 becomes 5511900000777.
QString conversaId(int i) { return QStringLiteral("55119%1").arg(i, 8, 10, QLatin1Char('0')); }

void conversas(benchmark::State &s) {
  for (auto _ : s) benchmark::DoNotOptimize(esperar(banco->conversas({kConta})).size());
}
void conversasPlanas(benchmark::State &s) {
  for (auto _ : s) {
    // No index covers ultimo_em, so SQLite sorts the 50,000 rows on each run, and that sort is
    // part of the baseline.
    SQLite::Statement q(*plano, "SELECT conta_id, conversa_id, ultimo_em, nao_lidas, nome, previa FROM conversas "
                                "WHERE ultimo_em > 0 ORDER BY ultimo_em DESC");
    // Reading column 4, the name, makes the text really leave SQLite. Columns count from 0 here,
    // while bind() counts from 1.
    int n = 0;
    while (q.executeStep()) n += q.getColumn(4).getString().size() > 0;
    benchmark::DoNotOptimize(n);
  }
}
void pagina(benchmark::State &s) {
  for (auto _ : s) benchmark::DoNotOptimize(esperar(banco->mensagens(kConta, conversaId(777), 80)).size());
}
void paginaPlana(benchmark::State &s) {
  for (auto _ : s) {
    // The index on (conta_id, conversa_id, ts) answers both the filter and the order. Its entries
    // end in the rowid, so SQLite can walk it backwards without a sort.
    SQLite::Statement q(*plano, "SELECT id, ts, texto FROM mensagens WHERE conta_id = ? AND conversa_id = ? "
                                "ORDER BY ts DESC, rowid DESC LIMIT 80");
    q.bind(1, kConta.toStdString());
    q.bind(2, conversaId(777).toStdString());
    int n = 0;
    while (q.executeStep()) ++n;
    benchmark::DoNotOptimize(n);
  }
}
void naoLidas(benchmark::State &s) {
  for (auto _ : s) benchmark::DoNotOptimize(esperar(banco->naoLidas({kConta})));
}
void naoLidasPlanas(benchmark::State &s) {
  for (auto _ : s) {
    // With a single account there is one group. Each of the 50,000 conversations has 10 unread, so
    // the sum is 500,000.
    SQLite::Statement q(*plano, "SELECT conta_id, SUM(nao_lidas) n FROM conversas GROUP BY conta_id");
    qint64 n = 0;
    while (q.executeStep()) n += q.getColumn(1).getInt64();
    benchmark::DoNotOptimize(n);
  }
}
void buscar(benchmark::State &s) {
  // No name or text written by the fill contains "agulha", so the search can't end early on a hit
  // and goes through everything it has to look at.
  for (auto _ : s) benchmark::DoNotOptimize(esperar(banco->buscar(QStringLiteral("agulha"), {kConta})).size());
}
void buscarPlano(benchmark::State &s) {
  for (auto _ : s) {
    // Matching is done in QString rather than with LIKE, since SQLite's own case folding covers
    // only ASCII. All names are read first, then the 6,000 newest texts.
    int n = 0;
    SQLite::Statement c(*plano, "SELECT conversa_id, nome FROM conversas WHERE ultimo_em > 0 ORDER BY ultimo_em DESC");
    while (c.executeStep()) n += QString::fromStdString(c.getColumn(1).getString()).toLower().contains(u"agulha");
    SQLite::Statement q(*plano, "SELECT texto FROM mensagens ORDER BY ts DESC LIMIT 6000");
    while (q.executeStep()) n += QString::fromStdString(q.getColumn(0).getString()).toLower().contains(u"agulha");
    benchmark::DoNotOptimize(n);
  }
}
// The rows each read returns, opened and read as their JSON objects: the
// part of the price that sealing adds.
void abrirLinhas(benchmark::State &s) {
  // The first argument is how many rows to open, the second picks the sample: 0 for a
  // conversation, anything else for a message.
  const int n = int(s.range(0));
  const QString &selado = s.range(1) ? seladoDaMensagem : seladoDaConversa;
  // The same sealed string is opened n times, so no storage is read and the time is decryption and
  // JSON parsing alone.
  for (auto _ : s)
    for (int i = 0; i < n; ++i) benchmark::DoNotOptimize(json::ler(CriptoMensagens::_abrirLocal(chave, selado)));
}

} // namespace

// A fixed iteration count becomes part of the reported name, as in "conversas/iterations:5". The
// calls to linha at the end look results up by that exact name, so a count changed here must be
// changed there too.
BENCHMARK(conversas)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(conversasPlanas)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(abrirLinhas)->Args({kConversas, 0})->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(pagina)->Iterations(200)->Unit(benchmark::kMillisecond);
BENCHMARK(paginaPlana)->Iterations(200)->Unit(benchmark::kMillisecond);
BENCHMARK(abrirLinhas)->Args({80, 1})->Iterations(200)->Unit(benchmark::kMillisecond);
BENCHMARK(naoLidas)->Iterations(50)->Unit(benchmark::kMillisecond);
BENCHMARK(naoLidasPlanas)->Iterations(50)->Unit(benchmark::kMillisecond);
BENCHMARK(buscar)->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(buscarPlano)->Iterations(10)->Unit(benchmark::kMillisecond);
// 56,000 rows match what buscarPlano reads: 50,000 names plus 6,000 texts. All are opened as the
// message sample.
BENCHMARK(abrirLinhas)->Args({kConversas + 6000, 1})->Iterations(10)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  QTemporaryDir pasta;
  auto cofre = std::make_shared<CofreEmMemoria>();
  Store store(pasta.path(), cofre);
  // init has to finish before the message store is opened, as that one is handed a pointer to this
  // Store.
  esperar(store.init());
  banco = esperar(BancoMensagens::de(LugarDoBanco{pasta.filePath(QStringLiteral("mensagens")), {&store}},
                                     QStringLiteral("u-bench")));
  plano = std::make_unique<SQLite::Database>(pasta.filePath(QStringLiteral("plano.db")).toStdString(),
                                             SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
  plano->exec("PRAGMA journal_mode=WAL");
  plano->exec("CREATE TABLE conversas (conta_id TEXT, conversa_id TEXT, ultimo_em INTEGER, nao_lidas INTEGER, "
              "nome TEXT, previa TEXT, PRIMARY KEY (conta_id, conversa_id))");
  plano->exec("CREATE TABLE mensagens (conta_id TEXT, conversa_id TEXT, id TEXT, ts INTEGER, texto TEXT, "
              "PRIMARY KEY (conta_id, id))");
  plano->exec("CREATE INDEX mensagens_conversa ON mensagens(conta_id, conversa_id, ts)");
  std::fprintf(stderr, "[bench] enchendo %d conversas e %d mensagens…\n", kConversas, kConversas * kPorConversa);
  {
    // One transaction covers all 550,000 plain inserts. Without it each insert would be a commit
    // of its own.
    SQLite::Transaction t(*plano);
    for (int c = 0; c < kConversas; ++c) {
      // Filled in batches, as the queue writes.
      if (c % 1000 == 0) esperar(banco->comecarLote());
      for (int m = 0; m < kPorConversa; ++m) {
        MensagemMsg msg;
        msg.contaId = kConta;
        msg.conversaId = conversaId(c);
        msg.id = QStringLiteral("m%1-%2").arg(c).arg(m);
        // Messages interleave across conversations: each gets its message m before any gets m + 1.
        // For m = 2, c = 5 the time is 1,600,100,005, and since c stays below kConversas no two
        // messages share a time.
        msg.ts = 1'600'000'000 + qint64(m) * kConversas + c;
        msg.origem = QStringLiteral("webhook");
        msg.texto = QStringLiteral("Olá, queria saber do pedido %1 que fiz ontem à tarde").arg(c * 10 + m);
        esperar(banco->gravarMensagem(msg, {}, QStringLiteral("Cliente %1").arg(c)));
        SQLite::Statement q(*plano, "INSERT INTO mensagens VALUES (?, ?, ?, ?, ?)");
        q.bind(1, msg.contaId.toStdString());
        q.bind(2, msg.conversaId.toStdString());
        q.bind(3, msg.id.toStdString());
        // The cast picks the 64-bit overload of bind(); qint64 and int64_t may be distinct types
        // of the same size.
        q.bind(4, int64_t(msg.ts));
        q.bind(5, msg.texto.toStdString());
        q.exec();
      }
      SQLite::Statement q(*plano, "INSERT INTO conversas VALUES (?, ?, ?, ?, ?, ?)");
      q.bind(1, kConta.toStdString());
      q.bind(2, conversaId(c).toStdString());
      // The time of the conversation's last message, the same formula with m = 9: conversation 0
      // gets 1,600,450,000.
      q.bind(3, int64_t(1'600'000'000 + qint64(kPorConversa - 1) * kConversas + c));
      q.bind(4, kPorConversa);
      q.bind(5, QStringLiteral("Cliente %1").arg(c).toStdString());
      q.bind(6, "Olá, queria saber do pedido");
      q.exec();
      // A batch opened at c = 0 closes at c = 999, the next runs from 1,000 to 1,999, and so on,
      // 10,000 messages each. The last closes at 49,999.
      if (c % 1000 == 999) esperar(banco->concluirLote());
    }
    // The transaction rolls back when it is destroyed without a commit, so leaving this out would
    // empty the plain tables.
    t.commit();
  }
  // The samples carry text shaped like the filled rows, so opening one costs about what opening a
  // stored row does.
  ConversaMsg amostra;
  amostra.nomePerfil = QStringLiteral("Cliente 123");
  amostra.previa = QStringLiteral("Olá, queria saber do pedido 1234 que fiz ontem à tarde");
  seladoDaConversa = CriptoMensagens::_selarLocal(chave, json::qtexto(amostra.metaJson()));
  MensagemMsg m;
  m.texto = amostra.previa;
  m.origem = QStringLiteral("webhook");
  seladoDaMensagem = CriptoMensagens::_selarLocal(chave, json::qtexto(m.dadosJson()));
  // Read after the fill and before any benchmark, so allocations of the runs aren't counted. It is
  // the figure of the whole process, the plain database's cache included.
  const double rss = rssMb();

  benchmark::Initialize(&argc, argv);
  razoes::Coletor coletor;
  benchmark::RunSpecifiedBenchmarks(&coletor);
  // Gives nothing when either time is missing, for instance when a benchmark filter left one of
  // them out.
  const auto mais = [&](const char *a, const char *b) -> std::optional<double> {
    const auto x = coletor.segundos(a), y = coletor.segundos(b);
    if (!x || !y) return std::nullopt;
    return *x + *y;
  };
  // With abrir null the baseline is the plain SQL alone; otherwise the cost of opening the rows is
  // added. Take 150 ms against 40 + 60 ms: the ratio is 1.50x and prints "ok". Exactly 2 still
  // passes, and a missing time skips the line.
  const auto linha = [&](const char *rotulo, const char *nosso, const char *planoNome, const char *abrir) {
    const auto n = coletor.segundos(nosso);
    const auto p = abrir ? mais(planoNome, abrir) : coletor.segundos(planoNome);
    if (!n || !p) return;
    // The verdict uses the unrounded ratio, so 2.004 prints as 2.00x and is still marked as above
    // the target.
    std::printf("[bench] %s: projeto %.3f ms, SQL plano%s %.3f ms, razão %.2fx (meta até 2.00x) %s\n", rotulo, *n * 1e3,
                abrir ? " + abrir e ler as linhas" : "", *p * 1e3, *n / *p, *n / *p <= 2 ? "ok" : "ACIMA DA META");
  };
  linha("conversas (50.000)", "conversas/iterations:5", "conversasPlanas/iterations:5",
        "abrirLinhas/50000/0/iterations:5");
  linha("página de 80 mensagens", "pagina/iterations:200", "paginaPlana/iterations:200",
        "abrirLinhas/80/1/iterations:200");
  // The plain query returns only one total, so there are no rows to open and the SQL stands alone.
  linha("naoLidas", "naoLidas/iterations:50", "naoLidasPlanas/iterations:50", nullptr);
  linha("buscar", "buscar/iterations:10", "buscarPlano/iterations:10", "abrirLinhas/56000/1/iterations:10");
  std::printf("[bench] memória residente com o banco aberto: %.1f MB\n", rss);
  // The global pointer would otherwise outlive main's Store, which the message store refers to. It
  // is released first, then the rest is closed while the event loop can still be run.
  banco.reset();
  esperar(BancoMensagens::fechar());
  return 0;
}
