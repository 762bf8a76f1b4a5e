// 500 "execution.status" calls through the executor client (one HTTPS
// connection per call, as the protocol has it) against 500 bare HTTPS
// requests to the same stand-in on fresh connections; sealing and opening
// 1,000 payloads of 64 KB, each envelope in base64url as the channel sends
// it, against python3-cryptography's AES-GCM doing the same on the same
// payloads (the python side times itself, without its start-up).

#include "bench/razoes.h"
#include "core/ferramentas/canal_executor_crypto.h"
#include "core/ferramentas/cliente_executor_externo.h"
#include "tools/executor/executor_falso.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QJsonDocument>
#include <QProcess>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTemporaryDir>
#include <QThread>
#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

// Compares an executor client and its channel encryption with bare equivalents, reporting each as
// a ratio per call or per payload. The main function creates certificates, starts a TLS executor
// on a second thread and submits one execution, whose id both status benchmarks then query. The
// globals are filled in that order before any benchmark runs, and the benchmarks only read them.
// The encryption pair needs no network: one side seals and opens in this process, the other in a
// Python process that reports its own time. Teardown deletes the executor on its own thread before
// that thread is stopped.
constexpr int kChamadas = 500;
constexpr int kCargas = 1000;
constexpr int kTamanho = 64 * 1024;
// Used by both encryption benchmarks; the Python side receives it as an argument, so the two work
// from the same secret.
const QString kSegredo = QStringLiteral("segredo-do-pareamento-com-mais-de-32-caracteres");

QTemporaryDir *pasta = nullptr;
CertificadosDeTeste certificados;
// Has its own event loop, so the executor can answer while the main thread is blocked inside a
// socket wait.
QThread *fio = nullptr;
ExecutorFalso *executor = nullptr;  // lives on `fio`, which answers while we wait here
QUrl endpoint;
QString idRemoto;

template <class T> T esperar(QCoro::Task<T> t) { return QCoro::waitFor(std::move(t)); }

// Needs endpoint and certificados to be filled already. The test authority is passed explicitly
// because the system does not know it, and the token callback returns a constant, so no vault
// lookup enters the measurement.
ClienteExecutorExterno cliente() {
  ConfiguracaoExecutorExterno c;
  c.id = QStringLiteral("bench");
  c.name = QStringLiteral("Bench");
  c.endpoint = endpoint;
  c.vaultReference = QStringLiteral("exec-bench");
  OpcoesDoTransporteExecutor o;
  o.autoridades = {certificados.autoridade};
  return ClienteExecutorExterno(c, transporteHttpExecutorExterno(
                                       [](QString) -> QCoro::Task<std::optional<QString>> {
                                         co_return QStringLiteral("token-do-executor");
                                       },
                                       o));
}

void BM_EstadoPeloCliente(benchmark::State &state) {
  // Built once outside the timed loop, so configuring the client is not counted, only the calls.
  ClienteExecutorExterno c = cliente();
  for (auto _ : state)
    for (int i = 0; i < kChamadas; ++i) benchmark::DoNotOptimize(esperar(c.estado(idRemoto)));
}

// The same request by hand: a new TLS connection, one POST, the whole answer.
void BM_HttpsNu(benchmark::State &state) {
  // Body and request are assembled once before timing. The raw side therefore pays for connection,
  // encryption and transfer, but not for building JSON on each call.
  const QByteArray corpo = QJsonDocument(QJsonObject{{QStringLiteral("protocol"), ExecutorFalso::kProtocolo},
                                                     {QStringLiteral("method"), QStringLiteral("execution.status")},
                                                     {QStringLiteral("executionId"), idRemoto}})
                               .toJson(QJsonDocument::Compact);
  const QByteArray pedido = "POST " + endpoint.path().toUtf8() + " HTTP/1.1\r\nHost: localhost:" +
                            QByteArray::number(endpoint.port()) +
                            "\r\nContent-Type: application/json\r\nAuthorization: Bearer token-do-executor\r\n"
                            "Connection: close\r\nContent-Length: " +
                            QByteArray::number(corpo.size()) + "\r\n\r\n" + corpo;
  for (auto _ : state) {
    for (int i = 0; i < kChamadas; ++i) {
      // Declared inside the loop so that each call begins with a new socket and a full connection,
      // and the socket is closed at the end of the turn.
      QSslSocket s;
      QSslConfiguration tls = s.sslConfiguration();
      // The authority has to be in the configuration before connecting, because the handshake
      // checks the server's certificate against it.
      tls.addCaCertificates({certificados.autoridade});
      s.setSslConfiguration(tls);
      s.connectToHostEncrypted(QStringLiteral("localhost"), quint16(endpoint.port()));
      if (!s.waitForEncrypted(10000)) {
        state.SkipWithError("TLS não abriu");
        return;
      }
      s.write(pedido);
      // The head, then the body its length announces.
      QByteArray resposta;
      // Minus one means not known yet. The loop first looks for the end of the head and then reads
      // up to head plus body: a head of 124 bytes announcing 80 ends the loop at 204 bytes.
      qsizetype fimDaCabeca = -1, tamanho = -1;
      while (tamanho < 0 || resposta.size() < fimDaCabeca + tamanho) {
        // Bytes already buffered are taken first, because waitForReadyRead waits for new data and
        // could sit out its whole timeout on an answer that has already arrived.
        if (!s.bytesAvailable() && !s.waitForReadyRead(10000)) break;
        resposta += s.readAll();
        // The search covers everything received so far, since the blank line may be split between
        // two reads. The 4 added afterwards moves past the separator to the first byte of the
        // body.
        if (fimDaCabeca < 0 && (fimDaCabeca = resposta.indexOf("\r\n\r\n")) >= 0) {
          fimDaCabeca += 4;
          // Lower-cased because header names are case-insensitive.
          const QByteArray cabeca = resposta.left(fimDaCabeca).toLower();
          const qsizetype i = cabeca.indexOf("content-length:");
          // 15 is the length of the searched name with its colon, so the slice runs from there to
          // the end of that header line. Without the header the body counts as empty and reading
          // stops at the head.
          tamanho = i < 0 ? 0 : cabeca.mid(i + 15, cabeca.indexOf("\r\n", i) - i - 15).trimmed().toLongLong();
        }
      }
      // Still negative only when the connection ended or timed out before a complete head arrived.
      if (tamanho < 0) {
        state.SkipWithError("resposta incompleta");
        return;
      }
      benchmark::DoNotOptimize(resposta);
    }
  }
}

QList<QByteArray> cargas() {
  QList<QByteArray> r;
  for (int i = 0; i < kCargas; ++i) {
    QByteArray b(kTamanho, char('a' + i % 26));
    // The 64 bytes held back leave room for the JSON around the filler. The wrapper takes 41, so a
    // payload is 65,472 + 41 = 65,513 bytes, the same as the Python script builds.
    r << QByteArray("{\"operation\":\"project.read\",\"content\":\"") + b.left(kTamanho - 64) + "\"}";
  }
  return r;
}

void BM_SelarEAbrir(benchmark::State &state) {
  // Built before the loop, as the script builds its own before starting its clock.
  const QList<QByteArray> todas = cargas();
  for (auto _ : state)
    for (const QByteArray &c : todas) {
      // The envelope carries nonce and ciphertext as text, so the round trip includes encoding
      // both here and decoding both before opening.
      const EnvelopeDoCanal e = CanalExecutorCrypto::_selar(c, kSegredo);
      benchmark::DoNotOptimize(
          CanalExecutorCrypto::_abrir(CanalExecutorCrypto::_unb64(e.nonce), CanalExecutorCrypto::_unb64(e.ciphertext), kSegredo));
    }
}

// python3-cryptography on the same payloads: one process, its own clock.
const char *kPython = R"(
import base64, hashlib, os, sys, time
from cryptography.hazmat.primitives.ciphers.aead import AESGCM
n, tamanho, segredo = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
chave = AESGCM(hashlib.sha256(b"vexora-executor-channel-enc" + segredo.encode()).digest())
cargas = []
for i in range(n):
    b = bytes([ord("a") + i % 26]) * (tamanho - 64)
    cargas.append(b'{"operation":"project.read","content":"' + b + b'"}')
inicio = time.perf_counter()
b64 = lambda b: base64.urlsafe_b64encode(b).rstrip(b"=").decode("ascii")
unb64 = lambda t: base64.urlsafe_b64decode(t + "=" * (-len(t) % 4))
for c in cargas:
    nonce = os.urandom(12)
    envelope = (b64(chave.encrypt(nonce, c, None)), b64(nonce))
    chave.decrypt(unb64(envelope[1]), unb64(envelope[0]), None)
print(time.perf_counter() - inicio)
)";

void BM_SelarEAbrirPython(benchmark::State &state) {
  for (auto _ : state) {
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(kPython), QString::number(kCargas),
                                                  QString::number(kTamanho), kSegredo});
    // Covers a process that could not start, one that ran past two minutes and one that ended with
    // an error, such as a missing Python module.
    if (!p.waitForFinished(120000) || p.exitCode() != 0) {
      state.SkipWithError("python3-cryptography não rodou");
      return;
    }
    // The script prints a single number in seconds, which is the unit SetIterationTime takes: 0.25
    // is reported as 250 ms. Process start and payload building are left out this way.
    state.SetIterationTime(p.readAllStandardOutput().trimmed().toDouble());
  }
}

} // namespace

// Iterations and UseRealTime become part of the registered name, as in
// BM_EstadoPeloCliente/iterations:3/real_time. The names looked up in main must change together
// with these settings.
BENCHMARK(BM_EstadoPeloCliente)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_HttpsNu)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_SelarEAbrir)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_SelarEAbrirPython)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  pasta = new QTemporaryDir;
  // The names in the certificate must cover the host the clients connect to, or verification
  // fails.
  certificados = CertificadosDeTeste::gerar(pasta->filePath(QStringLiteral("tls")),
                                           {QStringLiteral("DNS:localhost"), QStringLiteral("IP:127.0.0.1")});
  if (!certificados.erro.isEmpty()) {
    std::fprintf(stderr, "[bench] sem certificados: %s\n", qPrintable(certificados.erro));
    return 1;
  }
  fio = new QThread;
  fio->start();
  // Exists only to carry work to the other thread: a lambda invoked on it runs where it lives. The
  // blocking connection returns after the lambda has finished, so executor is set when endpoint is
  // read below.
  QObject ancora;
  ancora.moveToThread(fio);
  QMetaObject::invokeMethod(&ancora, [] {
    // Created on that thread so that its sockets and events belong to that thread's loop.
    executor = new ExecutorFalso;
    executor->progressao = {QStringLiteral("rodando")};
    executor->ouvirComTls(certificados.servidor, certificados.chave);
  }, Qt::BlockingQueuedConnection);
  endpoint = executor->endpoint();
  PedidoExecucaoExterna p;
  p.id = QStringLiteral("exec-bench");
  p.conversationId = QStringLiteral("c1");
  p.repository = QStringLiteral("https://git.exemplo/equipe/app.git");
  p.revision = QStringLiteral("HEAD");
  p.platform = QStringLiteral("linux");
  p.command = QStringLiteral("make test");
  ClienteExecutorExterno c = cliente();
  // Submitted once and untimed; both status benchmarks ask about this same execution.
  idRemoto = esperar(c.submeter(p)).id;
  std::printf("[bench] execução %s no executor de teste em %s\n", qPrintable(idRemoto), qPrintable(endpoint.toString()));
  std::fflush(stdout);

  benchmark::Initialize(&argc, argv);
  razoes::Coletor coletor;
  benchmark::RunSpecifiedBenchmarks(&coletor);
  coletor.linha("500 execution.status, por chamada", "BM_EstadoPeloCliente/iterations:3/real_time",
                "BM_HttpsNu/iterations:3/real_time", 0, kChamadas);
  coletor.linha("selar e abrir 1.000 × 64 KB, por carga", "BM_SelarEAbrir/iterations:3/real_time",
                "BM_SelarEAbrirPython/iterations:3/manual_time", 0, kCargas);
  benchmark::Shutdown();
  // Must come before quit. The deletion has to run on the thread that owns the object, and once
  // its loop has ended a blocking call would never return.
  QMetaObject::invokeMethod(&ancora, [] { delete executor; }, Qt::BlockingQueuedConnection);
  fio->quit();
  // A QThread must not be deleted while it is still running.
  fio->wait();
  delete fio;
  delete pasta;
  return 0;
}
