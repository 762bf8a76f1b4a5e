// 1,000 "read_active_tab" round trips through the browser bridge, its peer
// npm's `ws` answering at once, beside the same frames sent by a bare Qt
// socket to a bare `ws` server; one page capture by `CapturaLocal` beside
// `chromium --headless=new --screenshot` run directly on the same page.
#include "tests/support/rodar.h"
#include "../razoes.h"

#include "core/terminal/captura_local.h"
#include "core/terminal/integracao_navegador.h"
#include "data/base/json.h"
#include "data/preferencias/cofre_seguro.h"
#include "data/preferencias/store.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QWebSocket>
#include <benchmark/benchmark.h>
#include <unistd.h>
#include "../esperar_ate.h"

namespace {

constexpr int kIdas = 1000;
// Given to both node programs, so the bridge and the bare socket get the same answer body and the
// difference lies in the path.
const char *const kResultado = R"({"ok":true,"title":"Página","url":"https://exemplo.com/","text":"Olá, mundo."})";

// Set by main once each side is connected; the benchmarks use them without a null check.
IntegracaoNavegador *ponte = nullptr;
QWebSocket *eco = nullptr;
QString chromium, pagina;

bool esperar(const std::function<bool()> &pronto, int ms = 20000) { return esperarAte(pronto, ms); }

// One JSON line of a child's standard output that `aceita`.
std::optional<Json> linha(QProcess &p, const std::function<bool(const Json &)> &aceita) {
  // Lines that don't parse or aren't accepted are read and dropped, so an event skipped here can't
  // be awaited later. Reading stops at the match, which leaves the lines after it for the next
  // call. A timeout gives an empty result.
  std::optional<Json> achado;
  esperar([&] {
    while (!achado && p.canReadLine())
      if (const auto j = json::ler(QString::fromUtf8(p.readLine())); j && aceita(*j)) achado = *j;
    return achado.has_value();
  });
  return achado;
}

void BM_LerAbaPelaPonte(benchmark::State &s) {
  // Each read is awaited before the next is sent, so this measures 1,000 round trips in a row
  // rather than throughput.
  for (auto _ : s)
    for (int i = 0; i < kIdas; ++i)
      if (!rodar(ponte->lerAbaAtiva())) {
        s.SkipWithError("a ponte não leu a aba");
        // SkipWithError only marks the run as failed; the return is what leaves the loops.
        return;
      }
}

void BM_MesmosQuadrosNoWsCru(benchmark::State &s) {
  int respostas = 0;
  // The handler counts into a local by reference, hence the disconnect at the end: the socket
  // outlives this function.
  const auto c = QObject::connect(eco, &QWebSocket::textMessageReceived, [&](const QString &) { ++respostas; });
  for (auto _ : s)
    for (int i = 0; i < kIdas; ++i) {
      // Taken before sending, so a reply can't be counted into the starting value and leave the
      // wait below without an end.
      const int antes = respostas;
      eco->sendTextMessage(json::qtexto(
          Json{{"type", "command"}, {"id", std::to_string(i)}, {"action", "read_active_tab"}, {"args", Json::object()}}));
      if (!esperar([&] { return respostas > antes; })) {
        s.SkipWithError("o servidor cru não respondeu");
        break;
      }
    }
  QObject::disconnect(c);
}

void BM_CapturaLocal(benchmark::State &s) {
  for (auto _ : s) {
    const CapturaDePagina c = rodar(CapturaLocal::capturar(chromium, pagina, 800, 600, 0));
    if (!c.png) s.SkipWithError(c.erro.value_or(QStringLiteral("sem imagem")).toStdString().c_str());
  }
}

void BM_ChromiumDireto(benchmark::State &s) {
  for (auto _ : s) {
    // A new profile for each pass, so no launch finds the previous one's cache or a lock on its
    // folder. The screenshot goes into it too and is deleted with it.
    QTemporaryDir perfil;
    QProcess p;
    QEventLoop laco;
    // Connected before start, so that the end of a short run can't be missed by the loop.
    QObject::connect(&p, &QProcess::finished, &laco, &QEventLoop::quit);
    p.start(chromium, {QStringLiteral("--headless=new"), QStringLiteral("--user-data-dir=") + perfil.path(),
                       QStringLiteral("--window-size=800,600"),
                       QStringLiteral("--screenshot=") + perfil.filePath(QStringLiteral("s.png")), pagina});
    laco.exec();
    // Success is judged by the file itself, not by the exit code.
    if (!QFile::exists(perfil.filePath(QStringLiteral("s.png")))) s.SkipWithError("o Chromium não gravou a imagem");
  }
}

} // namespace

// Wall time is needed because much of the work happens in other processes, which this one's CPU
// time wouldn't show. It also adds "/real_time" to the name, which the lookups at the end include.
BENCHMARK(BM_LerAbaPelaPonte)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MesmosQuadrosNoWsCru)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CapturaLocal)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ChromiumDireto)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  QTemporaryDir dir;

  // The bridge on a port of its own, paired with a peer that answers at once.
  Store store(dir.filePath(QStringLiteral("suporte")), std::make_shared<CofreEmMemoria>());
  rodar(store.init());
  OpcoesDaIntegracaoNavegador o;
  // Port 0 leaves the choice to the system, so the real one is only known after iniciar and is
  // read back through porta().
  o.porta = 0;
  IntegracaoNavegador p(store, o);
  ponte = &p;
  rodar(p.iniciar());
  // Both the bridge's peer and the bare socket present this origin.
  const QString origem = QStringLiteral("chrome-extension://abcdefghijklmnopabcdefghijklmnop");
  QProcess par;
  par.start(QStringLiteral("node"), {QStringLiteral(VEXORA_PAR_WS),
                                     QStringLiteral("ws://127.0.0.1:") + QString::number(p.porta()) + QStringLiteral("/ws"),
                                     origem, QStringLiteral("--responder"), QString::fromUtf8(kResultado)});
  // Waits for the peer's next line with this "evento" and drops the others on the way, so events
  // must be awaited in the order they come.
  const auto evento = [&](const char *qual) {
    return linha(par, [qual](const Json &j) { return j.value("evento", "") == qual; });
  };
  // The frame is serialised twice: its text becomes the string under "enviar", in a line of its
  // own. The peer is thus handed the exact text to send.
  const auto ordem = [&](const Json &quadro) {
    par.write((json::texto(Json{{"enviar", json::texto(quadro)}}) + "\n").c_str());
  };
  if (!evento("aberto")) return 1;
  // Pairing goes in a fixed order: the peer opens, sends the code, gets a token back, and says
  // hello with it. Only then can the bridge count as connected.
  ordem(Json{{"type", "pair"}, {"code", p.novoCodigoPareamento().toStdString()}, {"browser", "Google Chrome"}});
  const auto par_ = evento("mensagem");
  // The frame received sits as text inside the peer's JSON line, so it takes a second parse.
  const auto resposta = par_ ? json::ler(QString::fromStdString((*par_).value("texto", ""))) : std::nullopt;
  // is_object comes before value(), which throws on any other kind of JSON.
  if (!resposta || !resposta->is_object() || !resposta->value("ok", false)) return 1;
  ordem(Json{{"type", "hello"}, {"token", (*resposta)["token"]}, {"browser", "Google Chrome"}, {"version", "1.0.0"}});
  if (!esperar([&] { return p.conectado(); })) return 1;

  // The baseline: a bare `ws` server answering the same frames.
  QProcess servidorEco;
  servidorEco.start(QStringLiteral("node"), {QStringLiteral(VEXORA_ECO_WS), QString::fromUtf8(kResultado)});
  // The server reports its own port in its first matching line, so nothing here fixes a number.
  const auto portaEco = linha(servidorEco, [](const Json &j) { return j.contains("porta"); });
  if (!portaEco) return 1;
  QWebSocket ws(origem);
  eco = &ws;
  ws.open(QUrl(QStringLiteral("ws://127.0.0.1:") + QString::number((*portaEco)["porta"].get<int>())));
  if (!esperar([&] { return ws.state() == QAbstractSocket::ConnectedState; })) return 1;

  // One local page for both captures; as root Chromium needs its sandbox
  // off, added by a wrapper so the program's own arguments stay its own.
  pagina = QUrl::fromLocalFile(dir.filePath(QStringLiteral("pagina.html"))).toString();
  QFile f(dir.filePath(QStringLiteral("pagina.html")));
  if (f.open(QIODevice::WriteOnly))
    f.write("<!doctype html><html><body style='font:24px sans-serif'><h1>Captura</h1><p>Uma página local.</p></body></html>");
  // Closed before any capture, so the browser finds the whole page on disk.
  f.close();
  chromium = QStringLiteral("/usr/bin/chromium");
  if (::geteuid() == 0) {
    chromium = dir.filePath(QStringLiteral("chromium"));
    QFile w(chromium);
    // exec puts Chromium in the shell's place, so the process started is the one later waited for
    // or stopped. The quoted "$@" passes each argument on unsplit, spaces included.
    if (w.open(QIODevice::WriteOnly)) w.write("#!/bin/sh\nexec /usr/bin/chromium --no-sandbox \"$@\"\n");
    w.close();
    // A newly created file has no execute permission, and without it the wrapper couldn't be
    // started.
    w.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }

  benchmark::Initialize(&argc, argv);
  razoes::Coletor coletor;
  benchmark::RunSpecifiedBenchmarks(&coletor);
  // The names must match the registrations above in full, iteration count and "/real_time"
  // included.
  coletor.linha("1.000 read_active_tab pela ponte x mesmos quadros num ws cru",
                "BM_LerAbaPelaPonte/iterations:3/real_time", "BM_MesmosQuadrosNoWsCru/iterations:3/real_time", 0);
  coletor.linha("CapturaLocal.capturar x chromium --headless=new --screenshot",
                "BM_CapturaLocal/iterations:5/real_time", "BM_ChromiumDireto/iterations:5/real_time", 0);
  ws.close();
  // Both children are killed and then waited for, so neither is still running when its QProcess is
  // destroyed.
  par.kill();
  servidorEco.kill();
  par.waitForFinished(5000);
  servidorEco.waitForFinished(5000);
  // Stopped explicitly while the event loop can still run and the Store it was built on is alive.
  rodar(p.parar());
  return 0;
}
