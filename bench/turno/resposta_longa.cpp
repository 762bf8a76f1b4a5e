// One streamed answer of 10,000 text deltas (about 2 MB) and 300 tool calls
// (two rounds of 150, then a closing sentence) through the turn engine into a
// conversation of 1,000 messages on a real database file, against the model
// stand-in on a thread of its own over loopback; beside the same bytes read
// by the bare transport with no engine (the limit).
//
// Measured on the UI thread: its busy time per event (its CPU time over the
// answer, timers and saves included, divided by the transport's events), its
// wake-ups (median and p99: how long the window could not answer), the engine's handling of each event (from the event leaving the
// transport to the engine asking for the next one); repaints are the state's
// change notices (`mudou`, which every screen redraws on); database writes
// are the INSERT, UPDATE and DELETE statements the connection ran; memory is
// the resident set's growth over the answer and its follow-ups, against the
// answer's text.
#include "bench/razoes.h"
#include "bench/status_do_processo.h"
#include "core/conversa/app_state.h"
#include "core/conversa/motor_de_turno.h"
#include "core/shell/memoria_do_processo.h"
#include "data/base/memoria_livre.h"
#include "data/base/pastas.h"
#include "data/preferencias/cofre_seguro.h"
#include "tests/support/rodar.h"
#include "tools/modelos/servidor_de_modelos.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <map>
#include <vector>

namespace {

using modelos::Roteiro;

constexpr int kDeltas = 10000;
constexpr int kFerramentas = 300;
constexpr int kRodadas = 2;
constexpr int kHistorico = 1000;
const QString kConversa = QStringLiteral("c-bancada");

Json pedaco(const Json &delta, const Json &fim = nullptr) {
  return Json{{"id", "x"}, {"object", "chat.completion.chunk"}, {"model", "m1"},
              {"choices", Json::array({Json{{"index", 0}, {"delta", delta}, {"finish_reason", fim}}})}};
}

// About 200 bytes of prose per delta, accents included.
std::string textoDoDelta(int i) {
  char n[16];
  std::snprintf(n, sizeof n, "%05d", i);
  std::string t = std::string("Parágrafo ") + n +
                  ": a análise do módulo segue com números, código `f(x)` e uma conclusão breve. ";
  while (t.size() < 200) t += "mais texto ";
  return t.substr(0, 200);
}

// One round: its share of the deltas, then its share of the tool calls; the
// last round is a closing sentence.
Roteiro rodada(int r) {
  QList<Json> eventos;
  if (r == kRodadas) {
    eventos << pedaco(Json{{"content", "Pronto."}});
    eventos << pedaco(Json::object(), "stop");
    return Roteiro::eventos(eventos);
  }
  const int porRodada = kDeltas / kRodadas;
  for (int i = 0; i < porRodada; ++i) eventos << pedaco(Json{{"content", textoDoDelta(r * porRodada + i)}});
  const int chamadas = kFerramentas / kRodadas;
  for (int k = 0; k < chamadas; ++k) {
    const int id = r * chamadas + k;
    const std::string args = Json{{"caminho", "docs/arquivo_" + std::to_string(id) + ".txt"}}.dump();
    eventos << pedaco(Json{{"tool_calls", Json::array({Json{{"index", k},
                                                            {"id", "call_" + std::to_string(id)},
                                                            {"type", "function"},
                                                            {"function", Json{{"name", "ler_arquivo"}, {"arguments", args}}}}})}});
  }
  eventos << pedaco(Json::object(), "tool_calls");
  return Roteiro::eventos(eventos);
}

double quantil(std::vector<double> v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, size_t(double(v.size()) * q))];
}

// The UI thread's wake-ups while a run lasts. The dispatcher delivers the
// timers and socket reads that ended its wait before it says it is awake
// again, so a wake-up starts at whichever comes first: the first event sent
// in the thread after the wait, or the awake notice.
class Fatias : public QObject {
public:
  void ligar() {
    _relogio.start();
    auto *d = QAbstractEventDispatcher::instance();
    _c1 = QObject::connect(d, &QAbstractEventDispatcher::awake, [this] { acordar(); });
    _c2 = QObject::connect(d, &QAbstractEventDispatcher::aboutToBlock, [this] {
      if (_desde < 0) return;
      const qint64 ns = _relogio.nsecsElapsed() - _desde;
      ms.push_back(double(ns) / 1e6);
      _desde = -1;
    });
    QCoreApplication::instance()->installEventFilter(this);
  }
  void desligar() {
    QCoreApplication::instance()->removeEventFilter(this);
    QObject::disconnect(_c1);
    QObject::disconnect(_c2);
  }
  std::vector<double> ms;

protected:
  bool eventFilter(QObject *o, QEvent *e) override {
    acordar();
    return QObject::eventFilter(o, e);
  }

private:
  void acordar() {
    if (_desde < 0) _desde = _relogio.nsecsElapsed();
  }
  QElapsedTimer _relogio;
  qint64 _desde = -1;
  QMetaObject::Connection _c1, _c2;
};

struct Amostras {
  int eventos = 0;
  std::vector<double> tratamentoUs;
};

// The transport the engine gets: the real one, timing how long the engine
// holds each event before it asks for the next.
class TransporteMedido : public TransporteDeFerramentas {
public:
  TransporteMedido(std::shared_ptr<LlmTransport> t, Amostras &a) : _t(std::move(t)), _a(a) {}
  FluxoLlm zade(QString chave, std::vector<OutMessage> mensagens, QString modelo, ZadeOptions o,
                PerfilDoTransporte perfil, std::optional<QString> sistema, std::optional<double> temperatura,
                std::vector<FerramentaSpec> ferramentas) override {
    auto interno = std::make_shared<FluxoLlm>(_t->zade(std::move(chave), std::move(mensagens), std::move(modelo),
                                                       std::move(o), std::move(perfil), std::move(sistema),
                                                       temperatura, std::move(ferramentas)));
    auto cancelamento = std::make_shared<Cancelamento>();
    cancelamento->aoCancelar([interno] { interno->cancelar(); });
    return FluxoLlm(ler(interno, &_a), cancelamento);
  }
  QCoro::Task<QStringList> models(QString chave, PerfilDoTransporte &perfil) override {
    return _t->models(std::move(chave), perfil);
  }
  bool suportaFerramentas(const PerfilDoTransporte &p, const QString &modelo) const override {
    const auto *t = dynamic_cast<const TransporteDeFerramentas *>(_t.get());
    return t && t->suportaFerramentas(p, modelo);
  }

private:
  static QCoro::AsyncGenerator<LlmEvent> ler(std::shared_ptr<FluxoLlm> f, Amostras *a) {
    for (;;) {
      std::optional<LlmEvent> e = co_await f->proximo();
      if (!e) break;
      ++a->eventos;
      QElapsedTimer t;
      t.start();
      co_yield *e;
      a->tratamentoUs.push_back(double(t.nsecsElapsed()) / 1e3);
    }
  }
  std::shared_ptr<LlmTransport> _t;
  Amostras &_a;
};

// The database with its write statements counted on the connection.
class DbContado : public Db {
public:
  using Db::Db;
  QCoro::Task<void> contarEscritas() {
    co_await db();
    auto f = naConexao([this](SQLite::Database &c) {
      sqlite3_trace_v2(c.getHandle(), SQLITE_TRACE_STMT, &DbContado::rastro, &escritas);
    });
    co_await f;
  }
  std::atomic<int> escritas{0};

private:
  static int rastro(unsigned, void *ctx, void *, void *x) {
    const char *sql = static_cast<const char *>(x);
    while (sql && (*sql == ' ' || *sql == '\n' || *sql == '\t')) ++sql;
    if (!sql || sql[0] == '-') return 0;  // a trigger's own line
    for (const char *k : {"INSERT", "UPDATE", "DELETE", "REPLACE"})
      if (qstrnicmp(sql, k, qstrlen(k)) == 0) {
        ++*static_cast<std::atomic<int> *>(ctx);
        break;
      }
    return 0;
  }
};

// What one run measured.
struct Medida {
  double ocupadoMsPorEvento = 0, fatiaMediana = 0, fatiaP99 = 0, fatiaMaxima = 0, tratamentoMediana = 0, tratamentoP99 = 0;
  double rssMb = 0, anonimaMb = 0, eventos = 0, repinturas = 0, escritas = 0;
  // The answer's text as UTF-8: what a turn must keep, the memory limit.
  double textoMb = 0;
};
std::map<std::string, std::vector<Medida>> g_medidas;

struct Bancada {
  QTemporaryDir raiz;
  QThread fio;
  modelos::ServidorDeModelos *servidor = nullptr;
  std::unique_ptr<Store> store;
  std::unique_ptr<DbContado> db;
  std::unique_ptr<AppState> estado;
  std::unique_ptr<MotorDeTurno> motor;
  Amostras amostras;
  ProviderProfile perfil;
  QList<Message> historico;

  Bancada() {
    QDir r(raiz.path());
    for (const char *n : {"suporte", "tmp", "home"}) r.mkpath(QString::fromLatin1(n));
    Pastas::definir({r.filePath(QStringLiteral("suporte")), r.filePath(QStringLiteral("tmp")),
                     r.filePath(QStringLiteral("home"))});
    // Made on its own thread, so its sockets and timers live there too.
    fio.start();
    QObject ponte;
    ponte.moveToThread(&fio);
    QMetaObject::invokeMethod(&ponte, [this] {
      servidor = new modelos::ServidorDeModelos;
      servidor->definirPadrao(QStringLiteral("chat"), Roteiro::eventos({pedaco(Json{{"content", "- ok"}})}));
      servidor->definirGuardarPedidos(false);
      servidor->iniciar();
    }, Qt::BlockingQueuedConnection);

    store = std::make_unique<Store>(Pastas::atuais().suporte, std::make_shared<CofreEmMemoria>());
    rodar(store->init());
    rodar(store->gravar(QStringLiteral("titulos_automaticos"), Json(false)));
    db = std::make_unique<DbContado>(Pastas::atuais().suporte);
    rodar(db->contarEscritas());

    Vizinhos v;
    v.ferramentas.atender = [](PedidoFerramenta p, std::function<QCoro::Task<void>(CheckpointDoTurno)>,
                               std::optional<CheckpointDoTurno>, QString, QString, QString,
                               QString) -> QCoro::Task<RespostaFerramenta> {
      RespostaFerramenta r;
      r.id = p.id;
      r.nome = p.nome;
      r.ok = true;
      r.texto = QStringLiteral("conteúdo do arquivo");
      r.rotulo = QStringLiteral("Leu o arquivo");
      co_return r;
    };
    estado = std::make_unique<AppState>(*store, *db, std::move(v));
    VizinhosDoTurno vt;
    vt.catalogo = [](bool) {
      return std::vector<FerramentaSpec>{
          FerramentaSpec{QStringLiteral("ler_arquivo"), QStringLiteral("Lê um arquivo."), Json::object()}};
    };
    vt.transporte = [this](const ProviderProfile &p) -> std::shared_ptr<LlmTransport> {
      return std::make_shared<TransporteMedido>(transportFor(PerfilDoTransporte::deJson(p.toJson())), amostras);
    };
    motor = std::make_unique<MotorDeTurno>(*estado, std::move(vt));
    motor->ligar();

    perfil.id = QStringLiteral("p1");
    perfil.name = QStringLiteral("Modelo da bancada");
    perfil.model = QStringLiteral("m1");
    perfil.baseUrl = servidor->urlV1();
    rodar(estado->saveProvider(perfil, QStringLiteral("chave")));

    Conversation c;
    c.id = kConversa;
    c.title = QStringLiteral("Conversa longa");
    c.providerId = perfil.id;
    c.model = perfil.model;
    c.createdAt = 1'760'000'000'000;
    c.updatedAt = c.createdAt + kHistorico * 1000;
    for (int i = 0; i < kHistorico; ++i) {
      Message m;
      m.id = QStringLiteral("h%1").arg(i);
      m.conversationId = c.id;
      m.role = i % 2 ? QStringLiteral("assistant") : QStringLiteral("user");
      m.status = QStringLiteral("completed");
      m.createdAt = m.updatedAt = c.createdAt + i * 1000;
      m.parts = {ContentPart::text(i % 2 ? QStringLiteral("Resposta %1 com **negrito** e uma lista:\n- um\n- dois").arg(i)
                                         : QStringLiteral("Pergunta número %1?").arg(i))};
      historico << m;
    }
    rodar(db->replaceConversationSnapshot(c, historico));
    rodar(estado->openConversation(c.id));
  }

  ~Bancada() {
    motor.reset();
    if (estado) rodar(estado->encerrar());
    QMetaObject::invokeMethod(servidor, [this] {
      servidor->parar();
      delete servidor;
    }, Qt::BlockingQueuedConnection);
    fio.quit();
    fio.wait();
  }

  void enfileirarRodadas() {
    QMetaObject::invokeMethod(servidor, [this] {
      for (int r = 0; r <= kRodadas; ++r) servidor->enfileirar(rodada(r));
    }, Qt::BlockingQueuedConnection);
  }

  // Back to the 1,000 messages, so every run streams into the same conversation.
  void voltarAoHistorico() {
    QElapsedTimer t;
    t.start();
    while (motor->acompanhamentosAndando() > 0 && t.elapsed() < 30000)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    const QList<Message> todas = rodar(db->listMessages(kConversa));
    for (const Message &m : todas)
      if (!m.id.startsWith(u'h')) rodar(db->deleteMessage(m.id));
    rodar(estado->openConversation(kConversa));
  }
};

std::unique_ptr<Bancada> g_bancada;
Bancada &bancada() {
  if (!g_bancada) g_bancada = std::make_unique<Bancada>();
  return *g_bancada;
}

// Before each memory reading: the objects already let go are deleted and the
// allocator hands back its free pages, so that a reading counts what is held
// and not what the run before freed (which a run may reuse: the gain came out
// below zero).
void soOQueFicou() {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::processEvents();
  devolverMemoriaLivre();
}

// CPU time of the calling thread: the UI thread's busy time.
qint64 cpuDaLinhaNs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

void guardar(benchmark::State &state, const std::string &nome, const Medida &m) {
  g_medidas[nome].push_back(m);
  state.counters["eventos"] = m.eventos;
  state.counters["ui_us_por_evento"] = m.ocupadoMsPorEvento * 1e3;
  state.counters["fatia_p99_ms"] = m.fatiaP99;
  state.counters["repinturas"] = m.repinturas;
  state.counters["escritas"] = m.escritas;
  state.counters["rss_mb"] = m.rssMb;
  state.counters["anon_mb"] = m.anonimaMb;
}

void BM_Motor(benchmark::State &state) {
  Bancada &b = bancada();
  for (auto _ : state) {
    state.PauseTiming();
    // Read before the stand-in holds the answer's script, which it frees as
    // it sends it.
    soOQueFicou();
    const double rssAntes = rssMb(), anonimaAntes = anonimaMb();
    b.enfileirarRodadas();
    b.amostras = {};
    int repinturas = 0;
    auto c = QObject::connect(b.estado.get(), &AppState::mudou, [&] { ++repinturas; });
    const int escritasAntes = b.db->escritas;
    Fatias f;
    f.ligar();
    const qint64 cpuAntes = cpuDaLinhaNs();
    state.ResumeTiming();
    const ResultadoEnvio r = rodar(b.estado->send(QStringLiteral("Escreva o relatório completo do módulo.")));
    state.PauseTiming();
    const qint64 cpu = cpuDaLinhaNs() - cpuAntes;
    f.desligar();
    QObject::disconnect(c);
    Medida m;
    m.eventos = b.amostras.eventos;
    m.ocupadoMsPorEvento = double(cpu) / 1e6 / std::max(1, b.amostras.eventos);
    m.fatiaMediana = quantil(f.ms, 0.5);
    m.fatiaP99 = quantil(f.ms, 0.99);
    m.fatiaMaxima = quantil(f.ms, 1.0);
    m.tratamentoMediana = quantil(b.amostras.tratamentoUs, 0.5);
    m.tratamentoP99 = quantil(b.amostras.tratamentoUs, 0.99);
    m.repinturas = repinturas;
    m.escritas = b.db->escritas - escritasAntes;
    // What the answer leaves resident once its follow-ups (summary, title,
    // memory), which read it back, are over too.
    QElapsedTimer espera;
    espera.start();
    while (b.motor->acompanhamentosAndando() > 0 && espera.elapsed() < 30000)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    soOQueFicou();
    m.rssMb = rssMb() - rssAntes;
    m.anonimaMb = anonimaMb() - anonimaAntes;
    const Message resposta = rodar(b.db->listMessages(kConversa)).last();
    m.textoMb = double(resposta.text().toUtf8().size()) / (1024 * 1024);
    if (r != ResultadoEnvio::enviado || resposta.status != u"completed" || resposta.acoes.size() != kFerramentas) {
      state.SkipWithError("a resposta não terminou como esperado");
      std::fprintf(stderr, "resultado %d, status %s, ações %lld, erro %s\n", int(r), qPrintable(resposta.status),
                   qint64(resposta.acoes.size()), qPrintable(resposta.error.value_or(QString())));
    }
    guardar(state, "motor", m);
    b.voltarAoHistorico();
    state.ResumeTiming();
  }
}

// The same bytes read by the transport alone: no tool loop, no answer, no saves.
void BM_Transporte(benchmark::State &state) {
  Bancada &b = bancada();
  for (auto _ : state) {
    state.PauseTiming();
    soOQueFicou();
    const double rssAntes = rssMb();
    b.enfileirarRodadas();
    const int escritasAntes = b.db->escritas;
    Fatias f;
    f.ligar();
    const qint64 cpuAntes = cpuDaLinhaNs();
    state.ResumeTiming();
    int eventos = 0;
    auto t = transportFor(PerfilDoTransporte::deJson(b.perfil.toJson()));
    for (int r = 0; r <= kRodadas; ++r) {
      std::vector<OutMessage> ms;
      ms.emplace_back(QStringLiteral("user"), QStringLiteral("Escreva o relatório completo do módulo."));
      FluxoLlm fluxo = t->zade(QStringLiteral("chave"), std::move(ms), b.perfil.model, ZadeOptions{},
                               PerfilDoTransporte::deJson(b.perfil.toJson()), std::nullopt, std::nullopt,
                               {FerramentaSpec{QStringLiteral("ler_arquivo"), QStringLiteral("Lê um arquivo."),
                                               Json::object()}});
      rodar([](FluxoLlm &fl, int &n) -> QCoro::Task<void> {
        for (;;) {
          const std::optional<LlmEvent> e = co_await fl.proximo();
          if (!e) break;
          ++n;
        }
      }(fluxo, eventos));
    }
    state.PauseTiming();
    const qint64 cpu = cpuDaLinhaNs() - cpuAntes;
    f.desligar();
    Medida m;
    m.eventos = eventos;
    m.ocupadoMsPorEvento = double(cpu) / 1e6 / std::max(1, eventos);
    m.fatiaMediana = quantil(f.ms, 0.5);
    m.fatiaP99 = quantil(f.ms, 0.99);
    m.fatiaMaxima = quantil(f.ms, 1.0);
    m.escritas = b.db->escritas - escritasAntes;
    soOQueFicou();
    m.rssMb = rssMb() - rssAntes;
    guardar(state, "transporte", m);
    state.ResumeTiming();
  }
}

// The median over the runs of one measure.
double mediana(const std::vector<Medida> &v, double Medida::*campo) {
  std::vector<double> x;
  for (const Medida &m : v) x.push_back(m.*campo);
  return quantil(x, 0.5);
}

void razao(const char *rotulo, const char *unidade, double projeto, double limite) {
  std::printf("[bench] %s: projeto %.4f %s, limite %.4f %s, razão %.2fx\n", rotulo, projeto, unidade, limite,
              unidade, limite > 0 ? projeto / limite : 0.0);
}

} // namespace

int main(int argc, char **argv) {
  // The plain dispatcher reports each wake-up right around its wait.
  qputenv("QT_NO_GLIB", "1");
  // The program's own allocator settings, made at its start.
  ajustarMemoriaDoProcesso();
  QCoreApplication app(argc, argv);
  benchmark::RegisterBenchmark("Turno/motor", BM_Motor)->Unit(benchmark::kMillisecond)->UseRealTime();
  benchmark::RegisterBenchmark("Turno/transporte", BM_Transporte)->Unit(benchmark::kMillisecond)->UseRealTime();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  razoes::Coletor coletor;
  benchmark::RunSpecifiedBenchmarks(&coletor);
  coletor.linha("turno, resposta inteira, limite = transporte sem motor", "Turno/motor/real_time", "Turno/transporte/real_time", 0);
  const auto p = g_medidas.find("motor"), l = g_medidas.find("transporte");
  if (p != g_medidas.end() && l != g_medidas.end()) {
    const auto &mp = p->second, &ml = l->second;
    razao("turno, UI por evento", "µs", mediana(mp, &Medida::ocupadoMsPorEvento) * 1e3,
          mediana(ml, &Medida::ocupadoMsPorEvento) * 1e3);
    razao("turno, fatia do laço (mediana)", "ms", mediana(mp, &Medida::fatiaMediana), mediana(ml, &Medida::fatiaMediana));
    razao("turno, fatia do laço (p99)", "ms", mediana(mp, &Medida::fatiaP99), mediana(ml, &Medida::fatiaP99));
    // Wake-ups of the socket make up most slices on both sides: the longest
    // slice is the stall a person feels.
    razao("turno, fatia mais longa do laço", "ms", mediana(mp, &Medida::fatiaMaxima), mediana(ml, &Medida::fatiaMaxima));
    // The bare transport keeps no text (its gain is about nil), so the limit
    // is the answer's own text.
    razao("turno, memória residente ganha, limite = texto da resposta", "MB", mediana(mp, &Medida::rssMb),
          mediana(mp, &Medida::textoMb));
    // The first answer also pages in the code of the turn, the tools and the
    // follow-ups, once per process: the process's own memory is the rest.
    razao("turno, memória anônima ganha (sem as páginas do programa), limite = texto da resposta", "MB",
          mediana(mp, &Medida::anonimaMb), mediana(mp, &Medida::textoMb));
    std::printf("[bench] turno, memória residente ganha pelo transporte sem motor: %.4f MB\n",
                mediana(ml, &Medida::rssMb));
    std::printf("[bench] turno, motor: %.0f eventos, tratamento por evento mediana %.1f µs, p99 %.1f µs, "
                "%.0f repinturas, %.0f escritas no banco (limite: %.0f)\n",
                mediana(mp, &Medida::eventos), mediana(mp, &Medida::tratamentoMediana),
                mediana(mp, &Medida::tratamentoP99), mediana(mp, &Medida::repinturas),
                mediana(mp, &Medida::escritas), mediana(ml, &Medida::escritas));
  }
  std::fflush(stdout);
  g_bancada.reset();
  benchmark::Shutdown();
  return 0;
}
