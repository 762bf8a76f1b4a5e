// A 25 MiB download by the tool beside `curl -o` of the same file, the page
// reader on a 2 MiB page beside curl fetching it, and 200 searches through
// the search stand-in beside 200 bare requests to the same address.
#include "tests/support/rodar.h"
#include "../razoes.h"

#include "core/ferramentas/leitor_de_pagina.h"
#include "core/ferramentas/despachante.h"
#include "core/ferramentas/pesquisa_web.h"
#include "core/projetos/ganchos_de_permissoes.h"
#include "tools/pesquisa/servidor_de_pesquisa.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QDir>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// These pointers are the fixture the benchmarks share. They stay null until main fills them in,
// and every benchmark body reads at least one, so none may run before main has finished the setup.
pesquisa::ServidorDePesquisa *servidor = nullptr;
QTemporaryDir *pasta = nullptr;
Projetos *projetos = nullptr;
Checkpoints *checkpoints = nullptr;
Ferramentas *ferramentas = nullptr;
PesquisaWeb *pw = nullptr;

// curl runs while our event loop serves it.
QByteArray curl(const QStringList &args) {
  QProcess p;
  QEventLoop laco;
  // The server answers on this same thread, so blocking in waitForFinished would leave curl
  // waiting for a reply that could not be sent. The connection is made before start so that the
  // end of the process cannot be missed.
  QObject::connect(&p, &QProcess::finished, &laco, &QEventLoop::quit);
  p.start(QStringLiteral("curl"), QStringList{QStringLiteral("-s")} + args);
  laco.exec();
  // With `-o` the body goes to the file and this is empty; without it the body arrives on standard
  // output and is returned whole.
  return p.readAllStandardOutput();
}

void BM_DownloadPelaFerramenta(benchmark::State &s) {
  for (auto _ : s) {
    ContextoDaChamada c;
    Projeto p;
    p.nome = QStringLiteral("b");
    p.caminho = pasta->path();
    c.projeto = p;
    PedidoFerramenta pedido;
    pedido.id = QStringLiteral("b");
    pedido.nome = QStringLiteral("baixar_arquivo");
    pedido.argumentos = Json{{"url", QString(servidor->url() + QStringLiteral("/grande")).toStdString()}, {"caminho", "grande.bin"}};
    const RespostaFerramenta r = rodar(ferramentas->atender(pedido, c));
    // A refused or failed download marks the run as an error, so its time is not reported as that
    // of a download. The temporary string lives until the end of the statement, long enough for
    // the call.
    if (!r.ok) s.SkipWithError(r.texto.toStdString().c_str());
  }
}
void BM_DownloadCurl(benchmark::State &s) {
  // Every iteration starts a new process, so curl's start-up is part of its time. It writes under
  // its own name, apart from the tool's grande.bin.
  for (auto _ : s)
    curl({QStringLiteral("-o"), pasta->filePath(QStringLiteral("curl.bin")), servidor->url() + QStringLiteral("/grande")});
}
void BM_LerPagina(benchmark::State &s) {
  // The fence's lookup is left out: the loopback stands for a public site.
  const QUrl url(servidor->url() + QStringLiteral("/pagina"));
  for (auto _ : s) benchmark::DoNotOptimize(rodar(LeitorDePagina::_lerPaginaEm(url, QHostAddress::LocalHost)));
}
void BM_LerPaginaCurl(benchmark::State &s) {
  for (auto _ : s) benchmark::DoNotOptimize(curl({servidor->url() + QStringLiteral("/pagina")}));
}
void BM_200Pesquisas(benchmark::State &s) {
  ServidorPesquisa sx;
  sx.id = sx.nome = QStringLiteral("searx");
  sx.endpoint = servidor->url();
  for (auto _ : s)
    for (int i = 0; i < 200; ++i)
      benchmark::DoNotOptimize(rodar(pw->_pesquisarNo(sx, QStringLiteral("consulta"), QString(), 6)));
}
void BM_200PedidosSimples(benchmark::State &s) {
  PedidoHttp p;
  // The query is written out in full, so this loop builds no query and reads no results out of the
  // reply: it times the bare exchange.
  p.url = QUrl(servidor->url() + QStringLiteral("/search?q=consulta&format=json"));
  for (auto _ : s)
    for (int i = 0; i < 200; ++i) {
      // The first wait gives the response and the second drains its body. Without the second, the
      // transfer of the body would be left out of the time.
      auto r = rodar(enviarEmFluxo(p));
      benchmark::DoNotOptimize(rodar(r->lerTudo()));
    }
}

} // namespace

// Wall-clock time is needed because curl works in another process, whose CPU time would not be
// counted here. UseRealTime also appends "/real_time" to the reported name, which main relies on
// when it pairs the results.
BENCHMARK(BM_DownloadPelaFerramenta)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DownloadCurl)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LerPagina)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LerPaginaCurl)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_200Pesquisas)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_200PedidosSimples)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  GanchosDePermissoes &g = ganchosDePermissoes();
  // The permission hooks are replaced by ones that finish at once and allow everything, so no
  // iteration stops to wait for an answer.
  g.exigir = [](QString, QString) -> QCoro::Task<void> { co_return; };
  g.autorizar = [](QString, QString) -> QCoro::Task<bool> { co_return true; };
  g.de = [](QString) { return QStringLiteral("permitir"); };
  g.dentroDaCerca = [](QString) { return true; };
  pasta = new QTemporaryDir;
  servidor = new pesquisa::ServidorDePesquisa;
  servidor->iniciar();
  QList<pesquisa::Achado> achados;
  for (int i = 0; i < 10; ++i)
    achados << pesquisa::Achado{QStringLiteral("Resultado %1").arg(i), QStringLiteral("https://r.exemplo.com/%1").arg(i),
                                QStringLiteral("Trecho <b>do</b> resultado %1.").arg(i)};
  servidor->definirAchados(achados);
  // The body is 25 * 1024 * 1024 = 26,214,400 bytes, built once here so that making it is not
  // timed.
  servidor->definirPadrao(QStringLiteral("GET /grande"),
                          modelos::Roteiro::texto(200, QByteArray(25 * 1024 * 1024, 'z'), "application/octet-stream"));
  QByteArray pagina = "<html><head><style>p{}</style><script>var x = 1;</script></head><body>";
  // Whole paragraphs are appended until the size reaches 2,097,152 bytes, so the page passes 2 MiB
  // by less than one paragraph. The tags, entities and links give the reader real markup to work
  // through.
  while (pagina.size() < 2 * 1024 * 1024)
    pagina += "<div><p>Um par&aacute;grafo com <a href=\"/x\">um link</a> &amp; texto.</p><br/></div>\n";
  servidor->definirPadrao(QStringLiteral("GET /pagina"), modelos::Roteiro::texto(200, pagina, "text/html; charset=utf-8"));
  projetos = new Projetos(nullptr);
  checkpoints = new Checkpoints(QString());
  ferramentas = new Ferramentas(projetos, checkpoints);
  pw = new PesquisaWeb;
  ferramentas->pesquisa = pw;

  benchmark::Initialize(&argc, argv);
  razoes::Coletor coletor;
  benchmark::RunSpecifiedBenchmarks(&coletor);
  // These names must match the registered functions plus the "/real_time" suffix. Renaming a
  // benchmark or dropping its UseRealTime means changing the line here too.
  coletor.linha("download de 25 MiB", "BM_DownloadPelaFerramenta/real_time", "BM_DownloadCurl/real_time", 0);
  coletor.linha("ler_pagina de 2 MiB", "BM_LerPagina/real_time", "BM_LerPaginaCurl/real_time", 0);
  coletor.linha("200 pesquisas", "BM_200Pesquisas/real_time", "BM_200PedidosSimples/real_time", 0, 200);
  benchmark::Shutdown();
  return 0;
}
