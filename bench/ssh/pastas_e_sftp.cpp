// A shared folder across a veth pair between two network namespaces:
// `ClienteDePasta::lerBytes` and `gravarBytes` of a 200 MB file against curl's
// GET and POST of the same file with the same key. The remote folder
// picker's reader (the terminal's SFTP `subpastas`) on a folder of 10,000
// subfolders against OpenSSH's `sftp -b` `ls` on the same loopback sshd,
// which connects on each run as a person's script would. Run as root.
//
// The program plays three parts, told apart by its environment: the sharing
// device (inside the first namespace), the device that reads and writes
// (inside the second), and the one that makes the namespaces and measures
// SFTP on the loopback.
#include "../razoes.h"
#include "../sshd_do_bench.h"
#include "core/terminal/cliente_de_pasta.h"
#include "core/terminal/cliente_ssh.h"
#include "core/terminal/servidor_de_pasta.h"
#include "core/terminal/terminal.h"
#include "data/preferencias/chaves_conhecidas.h"
#include "support/rede_de_dois_aparelhos.h"
#include "support/rodar.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSocketNotifier>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QUrl>
#include <unistd.h>

namespace {

// This is 209,715,200 bytes, an exact multiple of the 1 MiB block used to write the file, so the
// file has precisely this size and the read benchmark can compare against it.
constexpr qint64 kTamanho = qint64(200) * 1024 * 1024;
constexpr int kSubpastas = 10000;

// The output goes to the null device, so a 200 MB download is not collected in this process's
// memory. The wait is limited to ten minutes, and a process that crashed gives -1, which the
// callers' comparison with 0 treats as a failure.
int processo(const QString &programa, const QStringList &args) {
  QProcess p;
  p.setStandardOutputFile(QProcess::nullDevice());
  p.start(programa, args);
  p.waitForFinished(600000);
  return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// The sharing device: serves the folder until its standard input closes.
int servir(QCoreApplication &app, const QString &pasta) {
  ServidorDePasta s;
  s.portaDaProcura = 0;
  s.nomeDoAparelho = [] { return QStringLiteral("bancada"); };
  const QString codigo = rodar(s.ligar(pasta));
  // medirEntreAparelhos splits this line at spaces and takes words 1 and 3, so its four-word form
  // is a contract between the two processes. The flush is required because stdout is a pipe here
  // and would otherwise hold the line back while the parent waits for it.
  std::printf("CODIGO %s PORTA %d\n", qPrintable(codigo), s.porta());
  std::fflush(stdout);
  QSocketNotifier entrada(STDIN_FILENO, QSocketNotifier::Read);
  QObject::connect(&entrada, &QSocketNotifier::activated, &app, [&] {
    char b[64];
    // A result of 0 is the end of input, which comes when the parent closes its write channel.
    // Bytes that do arrive are read and dropped, otherwise the notifier would keep firing for
    // them.
    if (::read(STDIN_FILENO, b, sizeof b) <= 0) app.quit();
  });
  return app.exec();
}

// The other device: pairs, then reads and writes the big file both ways.
int medirPasta(int argc, char **argv) {
  const QString porta = qEnvironmentVariable("VEXORA_BENCH_PORTA");
  ResultadoDoPareamento par;
  try {
    par = rodar(ClienteDePasta::parear(qEnvironmentVariable("VEXORA_BENCH_CODIGO"), RedeDeDoisAparelhos::kEnderecoA,
                                       porta.toInt()));
  } catch (const std::exception &e) {
    std::printf("[bench] o pareamento falhou: %s\n", e.what());
    return 1;
  }
  // `par` owns the client, so it has to live until the benchmarks have run.
  ClienteDePasta *cliente = par.cliente.get();
  const QString lido = par.raiz + QStringLiteral("/grande.bin");
  const QString gravado = par.raiz + QStringLiteral("/gravado.bin");
  // The namespaces separate the network and not the files, so this process can open the shared
  // file directly by its path. It serves as the source of both uploads.
  const QString local = qEnvironmentVariable("VEXORA_BENCH_LOCAL");
  const QString base = QStringLiteral("http://%1:%2").arg(RedeDeDoisAparelhos::kEnderecoA, porta);
  const QString chave = QStringLiteral("Authorization: Bearer ") + cliente->chave();
  // The whole path is percent-encoded, slashes included, so that it stays one query value: `/a b`
  // becomes `%2Fa%20b`.
  const auto url = [&](const char *rota, const QString &c) -> QString {
    return base + QLatin1String(rota) + QStringLiteral("?c=") + QString::fromLatin1(QUrl::toPercentEncoding(c));
  };
  QByteArray bytes;
  {
    QFile f(local);
    if (!f.open(QIODevice::ReadOnly)) return 1;
    // Loaded before measuring, so BM_GravarBytesNaPasta sends from memory, while curl reads the
    // file from disk in each of its runs.
    bytes = f.readAll();
  }

  // The benchmarks are registered at run time because they need the paired client. Their lambdas
  // hold references to locals of this function, which is valid since RunSpecifiedBenchmarks is
  // called before it returns.
  benchmark::RegisterBenchmark("BM_LerBytesDaPasta", [&](benchmark::State &s) {
    for (auto _ : s)
      if (rodar(cliente->lerBytes(lido)).size() != kTamanho) s.SkipWithError("a leitura veio incompleta");
  })->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
  benchmark::RegisterBenchmark("BM_LerComCurl", [&](benchmark::State &s) {
    // With -f curl exits with a non-zero code on an HTTP error, so a refused request is reported
    // as a failure instead of being timed as a fast download.
    for (auto _ : s)
      if (processo(QStringLiteral("curl"), {QStringLiteral("-sf"), QStringLiteral("-H"), chave, url("/ler", lido)}) != 0)
        s.SkipWithError("o curl falhou");
  })->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
  benchmark::RegisterBenchmark("BM_GravarBytesNaPasta", [&](benchmark::State &s) {
    for (auto _ : s) rodar(cliente->gravarBytes(gravado, bytes));
  })->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
  benchmark::RegisterBenchmark("BM_GravarComCurl", [&](benchmark::State &s) {
    for (auto _ : s)
      if (processo(QStringLiteral("curl"), {QStringLiteral("-sf"), QStringLiteral("-H"), chave, QStringLiteral("-H"),
                                            QStringLiteral("Content-Type: application/octet-stream"),
                                            QStringLiteral("--data-binary"), QLatin1Char('@') + local,
                                            url("/gravar", gravado)}) != 0)
        s.SkipWithError("o curl falhou");
  })->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

  benchmark::Initialize(&argc, argv);
  razoes::Coletor coletor;
  benchmark::RunSpecifiedBenchmarks(&coletor);
  coletor.linha("ler 200 MB pela veth: ClienteDePasta x curl", "BM_LerBytesDaPasta/iterations:3/real_time",
                "BM_LerComCurl/iterations:3/real_time", 0);
  coletor.linha("gravar 200 MB pela veth: ClienteDePasta x curl", "BM_GravarBytesNaPasta/iterations:3/real_time",
                "BM_GravarComCurl/iterations:3/real_time", 0);
  benchmark::Shutdown();
  return 0;
}

// Both namespaces, the sharing device in one and the measure in the other.
void medirEntreAparelhos(const QString &pasta, int argc, char **argv) {
  RedeDeDoisAparelhos rede;
  QString porque;
  // Without the namespaces only this part is given up; main goes on to the SFTP measure.
  if (!rede.montar(&porque)) {
    std::printf("[bench] sem namespaces de rede (rode como root): %s\n", qPrintable(porque));
    return;
  }
  const QString compartilhada = pasta + QStringLiteral("/compartilhada");
  QDir().mkpath(compartilhada);
  {
    QFile f(compartilhada + QStringLiteral("/grande.bin"));
    f.open(QIODevice::WriteOnly);
    // One 1 MiB block of varying bytes is written 200 times. The shift changes the pattern from
    // one run of 256 to the next: i = 1 gives 131, and i = 256 gives 0 ^ 1 = 1 instead of
    // repeating the 0 of i = 0.
    QByteArray pedaco(1024 * 1024, '\0');
    for (int i = 0; i < pedaco.size(); ++i) pedaco[i] = char((i * 131) ^ (i >> 8));
    for (qint64 n = 0; n < kTamanho; n += pedaco.size()) f.write(pedaco);
  }
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("VEXORA_BENCH_SERVIR"), compartilhada);
  auto servidor = rede.rodarEm(rede.a, {}, env);
  QByteArray saida;
  // The line may arrive in pieces, so output is gathered until a line break appears. The state
  // test ends the loop if the server dies before announcing itself.
  while (!saida.contains('\n') && servidor->state() != QProcess::NotRunning) {
    servidor->waitForReadyRead(1000);
    saida += servidor->readAllStandardOutput();
  }
  const QList<QByteArray> partes = saida.trimmed().split(' ');
  if (partes.size() != 4 || partes[0] != "CODIGO") {
    std::printf("[bench] a pasta não foi compartilhada: %s %s\n", saida.constData(),
                servidor->readAllStandardError().constData());
    return;
  }
  QStringList args;
  for (int i = 1; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
  // Starts again from the system environment instead of reusing `env`: main tests
  // VEXORA_BENCH_SERVIR first, so a process that inherited it would become a second server.
  QProcessEnvironment envB = QProcessEnvironment::systemEnvironment();
  envB.insert(QStringLiteral("VEXORA_BENCH_CODIGO"), QString::fromLatin1(partes[1]));
  envB.insert(QStringLiteral("VEXORA_BENCH_PORTA"), QString::fromLatin1(partes[3]));
  envB.insert(QStringLiteral("VEXORA_BENCH_LOCAL"), compartilhada + QStringLiteral("/grande.bin"));
  auto medida = rede.rodarEm(rede.b, args, envB);
  // The channels are set before the start; pass the figures on as they come.
  QObject::connect(medida.get(), &QProcess::readyReadStandardOutput, [&] {
    std::fputs(medida->readAllStandardOutput().constData(), stdout);
    std::fflush(stdout);
  });
  QObject::connect(medida.get(), &QProcess::readyReadStandardError, [&] {
    std::fputs(medida->readAllStandardError().constData(), stderr);
  });
  medida->waitForFinished(-1);
  // Takes whatever is still in the buffer after the process has ended.
  std::fputs(medida->readAllStandardOutput().constData(), stdout);
  // Closing the channel is the signal for servir to quit. It comes after the measuring process has
  // finished, because the folder must be served until then, and a server that has not ended within
  // 30 seconds is killed.
  servidor->closeWriteChannel();
  if (!servidor->waitForFinished(30000)) servidor->kill();
  servidor->waitForFinished();
}

// The picker's reader and sftp on a loopback sshd of the benchmark's own.
void medirSftp(const QString &pasta, int argc, char **argv) {
  // Listening on port 0 makes the system pick a free port. The socket is closed again so that sshd
  // can bind that number itself.
  QTcpServer livre;
  livre.listen(QHostAddress::LocalHost, 0);
  const int porta = livre.serverPort();
  livre.close();
  auto sshd = iniciarSshd(pasta, porta);
  if (!sshd) return;
  const QString muitas = pasta + QStringLiteral("/muitas");
  // The index is padded to five digits, so 42 becomes pasta-00042 and the names sort in numeric
  // order up to pasta-09999.
  for (int i = 0; i < kSubpastas; ++i) QDir().mkpath(muitas + QStringLiteral("/pasta-%1").arg(i, 5, 10, QLatin1Char('0')));
  {
    // The batch file sits outside the folder being listed, so it does not disturb the count. The
    // inner block closes it, which puts the command on disk before sftp reads it.
    QFile lote(pasta + QStringLiteral("/lote"));
    lote.open(QIODevice::WriteOnly);
    lote.write("ls -1 " + muitas.toUtf8() + "\n");
  }

  ServicosDoTerminal s;
  s.shell = QStringLiteral("/bin/bash");
  s.pastaDeTrabalho = [&] { return pasta; };
  // Declared before `terminais`, which works through a pointer to it, so it is destroyed after it.
  ChavesConhecidas chaves;
  s.chaves = &chaves;
  Terminais terminais(s);
  Servidor srv;
  srv.host = srv.apelido = QStringLiteral("127.0.0.1");
  srv.porta = porta;
  srv.usuario = QStringLiteral("vexorabench");
  srv.chave = pasta + QStringLiteral("/id");
  Terminal &t = terminais.de(QStringLiteral("sftp"));
  // Stays at -1 when connecting or opening SFTP throws. The first benchmark then skips itself, and
  // the cleanup does not close a channel that was never opened.
  int sftp = -1;
  try {
    rodar(t.conectar(srv));
    sftp = rodar(t.ssh()->abrirSftp());
  } catch (const std::exception &e) {
    std::printf("[bench] SSH falhou: %s\n", e.what());
  }

  benchmark::RegisterBenchmark("BM_SubpastasPeloSeletor", [&](benchmark::State &st) {
    if (sftp < 0) return st.SkipWithError("sem SFTP");
    // The session is already open here, so each round times the listing alone. The size check
    // turns a partial listing into an error.
    for (auto _ : st)
      if (rodar(t.ssh()->subpastas(sftp, muitas)).size() != kSubpastas) st.SkipWithError("faltaram pastas");
  })->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
  benchmark::RegisterBenchmark("BM_LsDoSftp", [&](benchmark::State &st) {
    // BatchMode prevents a question on the terminal from hanging the run. The host key is
    // generated for each benchmark run, so the options accept it without asking and keep no record
    // of it in the user's known hosts.
    const QStringList args = {QStringLiteral("-q"), QStringLiteral("-b"), pasta + QStringLiteral("/lote"),
                              QStringLiteral("-i"), *srv.chave, QStringLiteral("-P"), QString::number(porta),
                              QStringLiteral("-o"), QStringLiteral("BatchMode=yes"), QStringLiteral("-o"),
                              QStringLiteral("StrictHostKeyChecking=no"), QStringLiteral("-o"),
                              QStringLiteral("UserKnownHostsFile=/dev/null"),
                              QStringLiteral("vexorabench@127.0.0.1")};
    for (auto _ : st)
      if (processo(QStringLiteral("sftp"), args) != 0) st.SkipWithError("o sftp falhou");
  })->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

  benchmark::Initialize(&argc, argv);
  razoes::Coletor coletor;
  benchmark::RunSpecifiedBenchmarks(&coletor);
  coletor.linha("10.000 subpastas por SFTP: leitor do seletor x sftp -b ls", "BM_SubpastasPeloSeletor/iterations:5/real_time",
                "BM_LsDoSftp/iterations:5/real_time", 0);
  benchmark::Shutdown();
  // The channel is closed first, then the terminals, and sshd last, so the client side can shut
  // down while its server is still there.
  if (sftp >= 0) t.ssh()->fecharSftp(sftp);
  rodar(terminais.fecharTodos());
  sshd->kill();
  sshd->waitForFinished();
}

} // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  const QString servida = qEnvironmentVariable("VEXORA_BENCH_SERVIR");
  // The child roles are decided before anything is created, so only the parent makes the scratch
  // folder and the namespaces.
  if (!servida.isEmpty()) return servir(app, servida);
  if (qEnvironmentVariableIsSet("VEXORA_BENCH_CODIGO")) return medirPasta(argc, argv);
  QTemporaryDir pasta;
  if (!pasta.isValid()) return 1;
  // Runs before medirSftp because it copies the command line for the child, while the
  // benchmark::Initialize in medirSftp removes the flags it recognises from the same argv.
  medirEntreAparelhos(pasta.path(), argc, argv);
  medirSftp(pasta.path(), argc, argv);
  return 0;
}
