// Runs once by hand: `bench_downloads`. Against the Hugging Face stand-in on
// loopback (HTTPS, the 302 to its second origin), prints with their ratios:
// - a 1 GiB file through Baixador (part file, SHA-256 while streaming,
//   progress), beside `curl -s -L -o` of the same address followed by
//   `sha256sum` of the result (the reference);
// - resuming a part of all but the last byte (its re-hash), beside
//   `sha256sum` of the part;
// - the program's resident memory over the download (it must stay flat:
//   nothing is buffered whole) and its notifications per second (at most 4).
// With less than 3 GiB free in the temporary folder it uses 256 MiB. The
// stand-in serves from this same process in both cases.
#include "bench/status_do_processo.h"
#include "ia_local/baixador.h"
#include "ia_local/tls_ia_local.h"
#include "tools/executor/executor_falso.h"
#include "tools/huggingface/huggingface_falso.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>

namespace {

// A child program run to its end while this event loop serves the stand-in.
double rodarPrograma(const QString &programa, const QStringList &argumentos, QByteArray *saida = nullptr) {
  QProcess p;
  QElapsedTimer t;
  t.start();
  p.start(programa, argumentos);
  while (p.state() != QProcess::NotRunning) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  if (saida) *saida = p.readAllStandardOutput();
  if (p.exitCode() != 0) std::fprintf(stderr, "%s: %s\n", qPrintable(programa), p.readAllStandardError().constData());
  return double(t.nsecsElapsed()) / 1e9;
}

void linha(const char *nome, double projeto, double outro, const char *qual) {
  std::printf("%-36s %9.3f s  %-20s %9.3f s  razão %.3g\n", nome, projeto, qual, outro, projeto / outro);
}

} // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  QTemporaryDir pasta;
  const qint64 livre = QStorageInfo(pasta.path()).bytesAvailable();
  const qint64 tamanho = livre > (qint64(3) << 30) ? qint64(1) << 30 : qint64(256) << 20;
  std::printf("arquivo de %lld MiB (%lld MiB livres)\n", tamanho >> 20, livre >> 20);

  const CertificadosDeTeste c =
      CertificadosDeTeste::gerar(pasta.filePath(QStringLiteral("tls")), {QStringLiteral("IP:127.0.0.1")});
  if (!c.erro.isEmpty()) {
    std::fprintf(stderr, "%s\n", qPrintable(c.erro));
    return 1;
  }
  contextoTlsIaLocal().acrescentar({c.autoridade});
  HuggingFaceFalso hf;
  HuggingFaceFalso::Repositorio r;
  r.id = QStringLiteral("bench/Grande-GGUF");
  HuggingFaceFalso::Arquivo a;
  a.caminho = QStringLiteral("grande-Q4_K_M.gguf");
  a.tamanho = tamanho;
  a.semente = 42;
  r.arquivos = {a};
  hf.repositorios = {r};
  if (!hf.ouvir(c.servidor, c.chave)) return 1;
  Baixador::siteDoHuggingFace() = hf.site();
  const QString sha = hf.repositorios[0].arquivos[0].sha256();

  ModeloParaBaixar m;
  m.id = QStringLiteral("grande");
  m.nome = QStringLiteral("Grande");
  m.repo = r.id;
  m.arquivos = {{a.caminho, tamanho, sha}};
  const QString modelos = pasta.filePath(QStringLiteral("modelos"));
  Baixador b([](QString) -> QCoro::Task<std::optional<qint64>> { co_return std::nullopt; });
  const double rssAntes = rssMb();
  double rssMaximo = rssAntes;
  qint64 avisos = 0;
  QObject::connect(&b, &Baixador::mudou, [&] {
    ++avisos;
    rssMaximo = std::max(rssMaximo, rssMb());
  });
  auto parado = [&] {
    const auto d = b.registro(m.id);
    return d && d != b.atual && d->estado != EstadoDoDownload::naFila;
  };
  QElapsedTimer t;
  t.start();
  auto d = b.baixar(m, modelos);
  QTest::qWaitFor(parado, 600000);
  const double projeto = double(t.nsecsElapsed()) / 1e9;
  if (d->estado != EstadoDoDownload::concluido) {
    std::fprintf(stderr, "download: %s\n", qPrintable(d->erro));
    return 1;
  }
  const QString final = Baixador::_destino(*d, m.arquivos[0]);

  QUrl endereco = Baixador::enderecoNoHuggingFace(r.id, a.caminho);
  const QString ca = pasta.filePath(QStringLiteral("tls/ca.pem"));
  const QString copia = pasta.filePath(QStringLiteral("curl.bin"));
  const double curl =
      rodarPrograma(QStringLiteral("curl"), {QStringLiteral("-s"), QStringLiteral("-L"), QStringLiteral("--cacert"), ca,
                                             QStringLiteral("-o"), copia, endereco.toString()});
  QByteArray soma;
  const double sha256sum = rodarPrograma(QStringLiteral("sha256sum"), {copia}, &soma);
  if (!soma.startsWith(sha.toLatin1())) std::fprintf(stderr, "curl trouxe outro conteúdo\n");
  QFile::remove(copia);
  linha("download de 1 arquivo (Baixador)", projeto, curl + sha256sum, "curl + sha256sum");
  std::printf("%-36s %9.1f MB antes, %.1f MB no pico (+%.1f MB)\n", "memória residente", rssAntes, rssMaximo,
              rssMaximo - rssAntes);
  std::printf("%-36s %9.2f por segundo (%lld em %.1f s)\n", "avisos de progresso", double(avisos) / projeto, avisos,
              projeto);

  // A part of all but the last byte: re-hashed, then one byte asked for.
  QFile::rename(final, final + QStringLiteral(".part"));
  QFile parte(final + QStringLiteral(".part"));
  parte.resize(tamanho - 1);
  b.downloads.clear();
  t.restart();
  d = b.baixar(m, modelos);
  QTest::qWaitFor(parado, 600000);
  const double retomada = double(t.nsecsElapsed()) / 1e9;
  if (d->estado != EstadoDoDownload::concluido) std::fprintf(stderr, "retomada: %s\n", qPrintable(d->erro));
  QFile::rename(final, final + QStringLiteral(".part"));
  parte.resize(tamanho - 1);
  const double somaDaParte = rodarPrograma(QStringLiteral("sha256sum"), {final + QStringLiteral(".part")});
  linha("retomada (re-hash da parte)", retomada, somaDaParte, "sha256sum da parte");
  return 0;
}
