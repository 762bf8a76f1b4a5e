// Hooks, plugins and automations beside the bare work, in one run:
// - 10,000 events through the bus to 10 accepting notice hooks (a recording
//   notice) against calling the same executor in a bare loop;
// - 1,000 HTTPS hook posts to the python peer against curl posting the same
//   bodies to it one after the other (one process, one connection);
// - the due check over 10,000 automations (none due) against a bare loop
//   over the same records;
// - reading and validating a store catalogue of 1,000 manifests against
//   nlohmann's parse of the same text.
// Run by hand: ./build/bench/extensoes/bench_extensoes_hooks_plugins_automacoes
#include "tests/support/rodar.h"
#include "../razoes.h"

#include "core/extensoes/acoes_de_plugins.h"
#include "core/extensoes/automacoes.h"
#include "core/extensoes/executores_de_hook.h"
#include "core/extensoes/loja_plugins.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSslCertificate>
#include <QTemporaryDir>
#include <QThread>
#include <benchmark/benchmark.h>

namespace {

// Measures hook dispatch, HTTPS hooks, the automation due check and catalogue validation, each
// beside a loop or tool doing the bare work on the same data. The main function prepares
// everything the benchmarks use through these globals: a bus with its hooks, a Python HTTPS
// server, a file of automations and a catalogue text. The server must be up first, since its
// address and certificate go into both the HTTP hook and the curl configuration. The benchmarks
// run after all of this, and the collector then pairs their results by name.
QTemporaryDir *pasta = nullptr;
EventosVexora *bus = nullptr;
EventosVexora::Executor aviso;
QList<HookVexora> hooksDeAviso;
// Raised by the notice callback set up in main. It shows that events really reached the hooks,
// since a bus that delivered nothing would look very fast.
int avisos = 0;

QProcess *par = nullptr;
QString certificado;
QString enderecoDoPar;
EventosVexora::Executor http;
HookVexora hookHttp;
QString configDoCurl;

Automacoes *automacoes = nullptr;
QString catalogo;

// Both bus benchmarks build their events here inside the timed loop, so that cost is equal on the
// two sides. The ok field alternates: true for even i, false for odd.
EventoVexora evento(int i) {
  return EventoVexora(TipoEventoVexora::depoisFerramenta, QStringLiteral("c1"), QStringLiteral("projeto"),
                      Json{{"ferramenta", "rodar_testes"}, {"ok", i % 2 == 0}, {"prompt", "segredo"}});
}

void BM_BarramentoProprio(benchmark::State &s) {
  for (auto _ : s) {
    for (int i = 0; i < 10000; ++i) benchmark::DoNotOptimize(rodar(bus->emitir(evento(i))));
  }
  // The counter is not reset between runs; zero means no notice has been delivered at all.
  if (avisos == 0) s.SkipWithError("nenhum aviso");
}

void BM_BarramentoCru(benchmark::State &s) {
  for (auto _ : s) {
    for (int i = 0; i < 10000; ++i) {
      const EventoVexora e = evento(i);
      // Ten hooks per event make 100,000 executor calls per iteration, through the same executor
      // object the bus has registered.
      for (const HookVexora &h : hooksDeAviso) rodar(aviso(h, e));
    }
  }
}

void BM_HttpsProprio(benchmark::State &s) {
  const EventoVexora e = evento(0);
  for (auto _ : s) {
    // Each post is awaited before the next, matching curl's one transfer after another.
    for (int i = 0; i < 1000; ++i) rodar(http(hookHttp, e));
  }
}

void BM_HttpsCurl(benchmark::State &s) {
  for (auto _ : s) {
    QProcess curl;
    // The thousand transfers are listed in the configuration file, so a single process start is
    // spread over all of them.
    curl.start(QStringLiteral("curl"), {QStringLiteral("-K"), configDoCurl});
    // Minus one removes the time limit; the default of 30 seconds could cut a slow run short.
    curl.waitForFinished(-1);
    if (curl.exitCode() != 0) s.SkipWithError("curl falhou");
  }
}

void BM_VencidasProprio(benchmark::State &s) {
  // With no automation due, this times only the check itself and starts no execution.
  for (auto _ : s) rodar(automacoes->verificarVencidas());
}

void BM_VencidasCru(benchmark::State &s) {
  // Taken before timing, so the bare loop pays for the comparisons alone. The clock is read once
  // per pass, not once per automation.
  const QList<Automacao> lista = automacoes->tudo();
  for (auto _ : s) {
    const qint64 agora = QDateTime::currentMSecsSinceEpoch();
    QStringList devidas;
    for (const Automacao &a : lista)
      if (a.ativa && !a.executando && a.proximaExecucao <= agora) devidas << a.id;
    benchmark::DoNotOptimize(devidas);
  }
}

void BM_LojaPropria(benchmark::State &s) {
  // Declares the hook named aviso, which every manifest in the catalogue refers to. The mcp
  // component is not listed here because each manifest brings its own server for it.
  const ComponentesDisponiveis disponiveis{{TipoComponentePlugin::hook, {QStringLiteral("aviso")}}};
  const QSet<QString> permissoes = AcoesDePlugins::permissoes();
  for (auto _ : s) {
    int validos = 0;
    // The catalogue text is read again in every iteration, so parsing is part of this side just as
    // it is of the nlohmann one.
    for (const ItemDaLojaDePlugins &i : LojaPlugins::lerCatalogo(catalogo))
      validos += ValidadorPluginVexora::validar(i.manifesto, disponiveis, permissoes).valido() ? 1 : 0;
    // A manifest that was dropped or rejected would mean less work and a flattering time, so
    // anything but the full thousand is an error.
    if (validos != 1000) s.SkipWithError("o catálogo não validou inteiro");
  }
}

void BM_LojaNlohmann(benchmark::State &s) {
  // Converted from UTF-16 once outside the loop, leaving only the parse in the measurement.
  const std::string texto = catalogo.toStdString();
  for (auto _ : s) benchmark::DoNotOptimize(Json::parse(texto));
}

// Creates a short-lived certificate, starts the Python server with it and waits for its port.
// Returns false if any step fails; on success certificado and enderecoDoPar are set for the rest
// of the setup.
bool iniciarPar() {
  certificado = pasta->filePath(QStringLiteral("c.pem"));
  const QString chave = pasta->filePath(QStringLiteral("k.pem"));
  QProcess openssl;
  openssl.start(QStringLiteral("openssl"),
                {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes", "-days", "2",
                 "-subj", "/CN=bancada", "-addext", "subjectAltName=IP:127.0.0.1", "-keyout", chave, "-out",
                 certificado});
  if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0) return false;
  // Its port and a line per post go to a file: a pipe nobody reads while
  // curl runs would fill and stop it.
  const QString saida = pasta->filePath(QStringLiteral("par.txt"));
  par = new QProcess;
  par->setStandardOutputFile(saida);
  par->start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(VEXORA_PAR_HTTPS), certificado, chave});
  if (!par->waitForStarted(10000)) return false;
  int n = 0;
  // At most 2000 tries 10 ms apart, about 20 seconds, ending as soon as a positive port is read.
  for (int i = 0; i < 2000 && n <= 0; ++i) {
    QThread::msleep(10);
    QFile f(saida);
    if (!f.open(QIODevice::ReadOnly)) continue;
    const QByteArray linha = f.readLine();
    // Only a line that ends in a newline is accepted. The file may be read halfway through a
    // write, and 438 taken from 43817 would be a valid but wrong port.
    if (linha.endsWith('\n')) n = linha.trimmed().toInt();
  }
  if (n <= 0) return false;
  enderecoDoPar = QStringLiteral("https://127.0.0.1:%1/ok").arg(n);
  return true;
}

} // namespace

// No fixed iteration count here, so the library picks one and the name is just
// BM_BarramentoProprio/real_time. The two HTTPS benchmarks fix three and carry /iterations:3 in
// their names.
BENCHMARK(BM_BarramentoProprio)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BarramentoCru)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HttpsProprio)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_HttpsCurl)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_VencidasProprio)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_VencidasCru)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LojaPropria)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LojaNlohmann)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  pasta = new QTemporaryDir;

  // Ten notice hooks that accept every event.
  bus = new EventosVexora;
  // Filled in two stages: the notice callback now, and the extra authority once the certificate
  // exists, just before the HTTP executor is made.
  ServicosDosHooks s;
  s.avisar = [](QString, QString) -> QCoro::Task<void> {
    ++avisos;
    co_return;
  };
  // Kept in a global as well as registered, so the bare loop can call it directly and the
  // difference left is the work of the bus.
  aviso = executorDeAviso(s);
  bus->registrarExecutor(TipoAcaoHookVexora::notificacao, aviso);
  for (int i = 0; i < 10; ++i) {
    HookVexora h;
    h.id = QStringLiteral("aviso-%1").arg(i);
    h.eventos = {TipoEventoVexora::depoisFerramenta};
    h.habilitado = true;
    bus->registrarHook(h);
    // A copy for the bare loop, which goes through the same ten hooks without asking the bus for
    // them.
    hooksDeAviso << h;
  }

  // The HTTPS peer, trusted through its own authority.
  if (!iniciarPar()) {
    std::fprintf(stderr, "não consegui iniciar o par HTTPS\n");
    return 1;
  }
  QFile cert(certificado);
  cert.open(QIODevice::ReadOnly);
  // The server's certificate is self-signed, so it acts as its own authority.
  s.autoridadesExtras = {QSslCertificate(cert.readAll())};
  http = executorHttp(s);
  hookHttp.id = QStringLiteral("web");
  hookHttp.acao = TipoAcaoHookVexora::http;
  hookHttp.eventos = {TipoEventoVexora::depoisFerramenta};
  hookHttp.configuracao = Json{{"url", json::u8(enderecoDoPar)}};
  {
    const QString corpo = pasta->filePath(QStringLiteral("corpo.json"));
    QFile b(corpo);
    b.open(QIODevice::WriteOnly);
    // The same event that BM_HttpsProprio posts, so curl sends matching content. The files close
    // at the end of this block, which flushes them before curl reads them.
    b.write(QByteArray::fromStdString(json::texto(evento(0).toJson())));
    configDoCurl = pasta->filePath(QStringLiteral("curl.cfg"));
    QFile c(configDoCurl);
    c.open(QIODevice::WriteOnly);
    for (int i = 0; i < 1000; ++i) {
      // Separates the transfers, so it goes before every one but the first. Options do not carry
      // across it, which is why each transfer repeats its certificate, output and header.
      if (i > 0) c.write("next\n");
      c.write(QStringLiteral("url = \"%1\"\ncacert = \"%2\"\nsilent\noutput = \"/dev/null\"\nheader = \"content-type: "
                             "application/json\"\ndata-binary = \"@%3\"\n")
                  .arg(enderecoDoPar, certificado, corpo)
                  .toUtf8());
    }
  }

  // 10,000 automations, none due.
  Automacoes::Servicos as;
  as.arquivo = pasta->filePath(QStringLiteral("automations/automations.json"));
  {
    Json lista = Json::array();
    // One day ahead in milliseconds (24 × 3600 × 1000), so nothing comes due while the benchmarks
    // run. Adding i below spreads the times over ten seconds.
    const qint64 amanha = QDateTime::currentMSecsSinceEpoch() + 86400000;
    for (int i = 0; i < 10000; ++i) {
      Automacao a;
      a.id = QStringLiteral("auto-%1").arg(i);
      a.titulo = QStringLiteral("Resumo %1").arg(i);
      a.instrucao = QStringLiteral("Resuma os assuntos da conversa %1.").arg(i);
      a.conversaId = QStringLiteral("c%1").arg(i % 50);
      a.frequencia = FrequenciaAutomacao::diariamente;
      a.proximaExecucao = amanha + i;
      // Every fourth one is inactive: 2,500 are ruled out by the flag and 7,500 go on to the later
      // conditions.
      a.ativa = i % 4 != 0;
      lista.push_back(a.toJson());
    }
    // Opening a file for writing does not create its directory.
    QDir().mkpath(pasta->filePath(QStringLiteral("automations")));
    QFile f(as.arquivo);
    f.open(QIODevice::WriteOnly);
    f.write(QByteArray::fromStdString(Json{{"versao", 1}, {"automacoes", lista}, {"apagadas", Json::object()}}.dump()));
  }
  automacoes = new Automacoes(as);
  automacoes->iniciarExecucao = [](Automacao) -> QCoro::Task<QString> { co_return QString(); };
  // Reads the file written above, whose block has already closed it. It must finish before the due
  // check and the bare loop's copy of the list.
  rodar(automacoes->carregar());

  // A store catalogue of 1,000 manifests, each one a server and two references.
  {
    Json entradas = Json::array();
    for (int i = 0; i < 1000; ++i) {
      // Parsed anew on each turn, so every manifest starts from the clean base before its own id
      // and components are added.
      Json m = Json::parse(R"({"schema":"vexora.plugin.v1","versao":"1.0.0","origem":"externo","autor":"Ana",
        "descricao":"Um kit de busca.","permissoes":["rede_externa","mcp"],"plataformas":["windows","linux"],
        "componentes":[{"tipo":"hook","id":"aviso"}]})");
      m["id"] = "kit-" + std::to_string(i);
      m["nome"] = "Kit " + std::to_string(i);
      m["mcp_servidores"] = Json::array({Json{{"slug", "busca-" + std::to_string(i)}, {"nome", "Busca"},
                                              {"url", "https://mcp.exemplo.com/b" + std::to_string(i)}}});
      // The id repeats the slug of the server in the same manifest, so the reference can be
      // resolved: manifest 7 has server busca-7 and component busca-7.
      m["componentes"].push_back(Json{{"tipo", "mcp"}, {"id", "busca-" + std::to_string(i)}});
      entradas.push_back(Json{{"manifesto", m}});
    }
    catalogo = QString::fromStdString(Json{{"plugins", entradas}}.dump());
  }

  benchmark::Initialize(&argc, argv);
  razoes::Coletor coletor;
  benchmark::RunSpecifiedBenchmarks(&coletor);
  // These strings must equal the registered names, including the iteration suffix where one was
  // fixed.
  coletor.linha("10.000 eventos a 10 hooks de aviso", "BM_BarramentoProprio/real_time", "BM_BarramentoCru/real_time", 0);
  coletor.linha("1.000 hooks HTTPS ao par", "BM_HttpsProprio/iterations:3/real_time",
                "BM_HttpsCurl/iterations:3/real_time", 0);
  coletor.linha("checagem de 10.000 automações", "BM_VencidasProprio/real_time", "BM_VencidasCru/real_time", 0);
  coletor.linha("catálogo de 1.000 manifestos", "BM_LojaPropria/real_time", "BM_LojaNlohmann/real_time", 0);
  benchmark::Shutdown();
  // The automations finish their shutdown first; the server is then killed and waited for, so the
  // process has ended before main returns.
  rodar(automacoes->encerrar());
  par->kill();
  par->waitForFinished(5000);
  return 0;
}
