// The development feedback beside the plain tools doing the same work: the
// test-run summary of 20 MB of runner output beside `grep -c`, the problem
// matcher on 50 MB of compiler output beside `grep -E`, the coverage reader
// on a 5 MiB report beside `lcov --summary`, the preview's static server
// answering 2000 requests on one kept-alive connection over 200 files beside
// PHP's built-in server answering the same (both driven by one curl), and
// the project-metrics walk of 100,000 files beside `find | awk`.
#include "tests/support/rodar.h"
#include "../razoes.h"

#include "core/codigo/metricas_projeto.h"
#include "core/codigo/resumo_de_testes.h"
#include "core/codigo/servicos_desenvolvimento.h"
#include "core/codigo/servidor_previa.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <benchmark/benchmark.h>

namespace {

QTemporaryDir *pasta = nullptr;
QString saidaDeTestes, saidaDoCompilador, relatorioLcov;
QString arqTestes, arqCompilador, arqLcov, site, arvore, listaDeUrls, listaDeUrlsPhp;
quint16 portaPhp = 0;
QProcess *php = nullptr;

void gravar(const QString &c, const QByteArray &b) {
  QDir().mkpath(QFileInfo(c).absolutePath());
  QFile f(c);
  f.open(QIODevice::WriteOnly);
  f.write(b);
}

// Runs a child to its end while the event loop keeps turning (the preview
// server answers on it). With `pelaSaida` its output comes through a pipe
// that is read and dropped: GNU grep writing to /dev/null stops at its first
// match and never reads the rest.
int rodarProcesso(const QString &programa, const QStringList &args, bool pelaSaida = false) {
  QProcess p;
  if (pelaSaida) QObject::connect(&p, &QProcess::readyReadStandardOutput, &p, [&p] { p.readAllStandardOutput(); });
  else p.setStandardOutputFile(QProcess::nullDevice());
  p.setStandardErrorFile(QProcess::nullDevice());
  QEventLoop laco;
  QObject::connect(&p, &QProcess::finished, &laco, &QEventLoop::quit);
  QObject::connect(&p, &QProcess::errorOccurred, &laco, &QEventLoop::quit);
  p.start(programa, args);
  if (p.state() != QProcess::NotRunning) laco.exec();
  return p.exitCode();
}

int sh(const QString &script) { return rodarProcesso(QStringLiteral("sh"), {QStringLiteral("-c"), script}); }

void preparar() {
  // 20 MB of pytest output: passing lines, a few failures, the closing line.
  QString t;
  t.reserve(21 * 1024 * 1024);
  t += QStringLiteral("============================= test session starts ==============================\n");
  for (int i = 0; t.size() < 20 * 1024 * 1024; ++i) {
    t += QStringLiteral("tests/test_modulo%1.py::test_caso_%2 PASSED                                   [ 50%]\n").arg(i % 300).arg(i);
    if (i % 50000 == 0)
      t += QStringLiteral("tests/test_modulo%1.py:%2: AssertionError: assert 1 == 2\n").arg(i % 300).arg(i % 900 + 1);
  }
  t += QStringLiteral("FAILED tests/test_modulo1.py::test_caso_1 - AssertionError: assert 1 == 2\n");
  t += QStringLiteral("========================= 1 failed, 250000 passed in 12.34s =========================\n");
  saidaDeTestes = t;
  arqTestes = pasta->filePath(QStringLiteral("testes.txt"));
  gravar(arqTestes, t.toUtf8());

  // 50 MB of compiler output: a finding every few lines among the noise.
  QString c;
  c.reserve(51 * 1024 * 1024);
  for (int i = 0; c.size() < 50 * 1024 * 1024; ++i) {
    c += QStringLiteral("src/modulo%1/arquivo%2.cpp:%3:%4: warning: unused variable 'x%2' [-Wunused-variable]\n")
             .arg(i % 40).arg(i).arg(i % 500 + 1).arg(i % 80 + 1);
    c += QStringLiteral("   %1 |   int x%2 = 0;\n      |       ^~\n").arg(i % 500 + 1).arg(i);
  }
  saidaDoCompilador = c;
  arqCompilador = pasta->filePath(QStringLiteral("compilador.txt"));
  gravar(arqCompilador, c.toUtf8());

  // A 5 MiB lcov report.
  QString l;
  for (int f = 0; l.size() < LeitorLcov::kTamanhoMaximo - 4096; ++f) {
    l += QStringLiteral("TN:\nSF:src/arquivo%1.c\n").arg(f);
    for (int i = 1; i <= 200; ++i) l += QStringLiteral("DA:%1,%2\n").arg(i).arg(i % 3);
    l += QStringLiteral("LF:200\nLH:133\nend_of_record\n");
  }
  relatorioLcov = l;
  arqLcov = pasta->filePath(QStringLiteral("cobertura.info"));
  gravar(arqLcov, l.toUtf8());

  // 200 files of a site, and the curl lists of 2000 addresses on each server.
  site = pasta->filePath(QStringLiteral("site"));
  for (int i = 0; i < 200; ++i)
    gravar(site + QStringLiteral("/pasta%1/arquivo%2.css").arg(i % 10).arg(i),
           QByteArray("body{color:#123456}\n").repeated(100));
  gravar(site + QStringLiteral("/index.html"), "<html></html>");

  // 100,000 small files.
  arvore = pasta->filePath(QStringLiteral("arvore"));
  for (int i = 0; i < 100000; ++i) {
    const QString dir = arvore + QStringLiteral("/d%1").arg(i / 1000);
    if (i % 1000 == 0) QDir().mkpath(dir);
    QFile f(dir + QStringLiteral("/f%1").arg(i));
    f.open(QIODevice::WriteOnly);
    f.write("x");
  }
}

QString listaCurl(const QString &nome, quint16 porta, const QByteArray &prefixo, const QByteArray &cabecalho) {
  QByteArray texto;
  if (!cabecalho.isEmpty()) texto += "header = \"" + cabecalho + "\"\n";
  for (int i = 0; i < 2000; ++i) {
    const int a = i % 200;
    texto += "url = \"http://127.0.0.1:" + QByteArray::number(porta) + prefixo + "/pasta" + QByteArray::number(a % 10) +
             "/arquivo" + QByteArray::number(a) + ".css\"\noutput = \"/dev/null\"\n";
  }
  const QString caminho = pasta->filePath(nome);
  gravar(caminho, texto);
  return caminho;
}

// The output goes in as the validation hands it over: a text of its own,
// moved in (the tool builds each command's block itself).
void BM_ResumoDeTestes(benchmark::State &s) {
  for (auto _ : s) {
    s.PauseTiming();
    QStringList saidas{QString(saidaDeTestes.constData(), saidaDeTestes.size())};
    s.ResumeTiming();
    benchmark::DoNotOptimize(saidaComResumoDeTestes(std::move(saidas), QStringLiteral("/projeto")));
  }
}
void BM_GrepContaTestes(benchmark::State &s) {
  for (auto _ : s) rodarProcesso(QStringLiteral("grep"), {QStringLiteral("-cE"), QStringLiteral("FAILED|passed"), arqTestes});
}

void BM_Matcher(benchmark::State &s) {
  for (auto _ : s) benchmark::DoNotOptimize(ProblemMatcherVexora::analisar(saidaDoCompilador));
}
void BM_GrepProblemas(benchmark::State &s) {
  for (auto _ : s)
    rodarProcesso(QStringLiteral("grep"),
                  {QStringLiteral("-E"), QStringLiteral("^.+:[0-9]+:[0-9]+: (error|warning|note):"), arqCompilador}, true);
}

void BM_LeitorLcov(benchmark::State &s) {
  for (auto _ : s) benchmark::DoNotOptimize(LeitorLcov::percentual(LeitorLcov::analisar(relatorioLcov)));
}
void BM_LcovSummary(benchmark::State &s) {
  for (auto _ : s) rodarProcesso(QStringLiteral("lcov"), {QStringLiteral("--summary"), arqLcov});
}

void BM_ServidorPrevia(benchmark::State &s) {
  for (auto _ : s) rodarProcesso(QStringLiteral("curl"), {QStringLiteral("-sS"), QStringLiteral("-K"), listaDeUrls});
}
void BM_PhpEmbutido(benchmark::State &s) {
  if (listaDeUrlsPhp.isEmpty()) {
    s.SkipWithError("sem PHP");
    return;
  }
  for (auto _ : s) rodarProcesso(QStringLiteral("curl"), {QStringLiteral("-sS"), QStringLiteral("-K"), listaDeUrlsPhp});
}

void BM_MetricasLocais(benchmark::State &s) {
  for (auto _ : s) benchmark::DoNotOptimize(rodar(coletarMetricasProjetoLocal(arvore)));
}
void BM_FindAwk(benchmark::State &s) {
  for (auto _ : s)
    sh(QStringLiteral("find '") + arvore +
       QStringLiteral("' -type f -printf '%s|%T@\\n' | awk -F'|' '{n++; b+=$1; if ($2>m) m=$2} END {print n, b, m}'"));
}

BENCHMARK(BM_ResumoDeTestes)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_GrepContaTestes)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Matcher)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_GrepProblemas)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LeitorLcov)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_LcovSummary)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ServidorPrevia)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_PhpEmbutido)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_MetricasLocais)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FindAwk)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  pasta = new QTemporaryDir;
  std::printf("[bench] preparando os dados…\n");
  std::fflush(stdout);
  preparar();

  ServidorPrevia &servidor = ServidorPrevia::instance();
  const QUrl u = rodar(servidor.abrir(site + QStringLiteral("/index.html"), site)).uri;
  const QByteArray segredo = u.path().split(u'/', Qt::SkipEmptyParts).value(0).toLatin1();
  listaDeUrls = listaCurl(QStringLiteral("urls.txt"), static_cast<quint16>(u.port()), "/" + segredo, {});

  const QString programaPhp = QStandardPaths::findExecutable(QStringLiteral("php"));
  if (!programaPhp.isEmpty()) {
    QTcpServer escolha;
    escolha.listen(QHostAddress::LocalHost, 0);
    portaPhp = escolha.serverPort();
    escolha.close();
    php = new QProcess;
    php->setStandardOutputFile(QProcess::nullDevice());
    php->setStandardErrorFile(QProcess::nullDevice());
    php->start(programaPhp, {QStringLiteral("-S"), QStringLiteral("127.0.0.1:%1").arg(portaPhp), QStringLiteral("-t"), site});
    php->waitForStarted();
    QThread::msleep(500);
    listaDeUrlsPhp = listaCurl(QStringLiteral("urls-php.txt"), portaPhp, {}, {});
  }

  benchmark::Initialize(&argc, argv);
  razoes::Coletor coletor;
  benchmark::RunSpecifiedBenchmarks(&coletor);
  coletor.linha("resumo de testes (20 MB)", "BM_ResumoDeTestes/iterations:5", "BM_GrepContaTestes/iterations:5", 0);
  coletor.linha("problemas (50 MB)", "BM_Matcher/iterations:3", "BM_GrepProblemas/iterations:3", 0);
  coletor.linha("cobertura lcov (5 MiB)", "BM_LeitorLcov/iterations:5", "BM_LcovSummary/iterations:5", 0);
  coletor.linha("prévia: 2000 pedidos numa conexão", "BM_ServidorPrevia/iterations:5", "BM_PhpEmbutido/iterations:5", 0,
                2000);
  coletor.linha("métricas de 100.000 arquivos", "BM_MetricasLocais/iterations:3", "BM_FindAwk/iterations:3", 0);
  benchmark::Shutdown();
  rodar(servidor.encerrar());
  if (php) {
    php->kill();
    php->waitForFinished();
    delete php;
  }
  delete pasta;
  return 0;
}
