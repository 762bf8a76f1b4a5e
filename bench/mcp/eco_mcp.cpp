// 2,000 "echo" calls through the program's MCP client, through the SDK's own
// Client (a node script) and through a bare writer of the protocol's lines
// (the floor), against the same servers: server-everything over standard
// input and output, the SDK's streamable HTTP server in event-stream and
// JSON modes; one caller, then 8 at once. Then a result of four images at
// the size cap converted for the model, against base64-decoding the same
// bytes. Prints the times and the ratios to the SDK and to the floor.
//
// Usage: vexora_eco_mcp [calls]   (run after scripts/setup; needs node; POSIX)

#include "core/extensoes/canal_mcp.h"
#include "core/extensoes/servidor_mcp.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <functional>
#include <memory>
#include <vector>

namespace {

// Times the same echo call over three routes and prints one table row per setup: the program's
// channel, a node script with the SDK's client, and hand-written protocol lines. medir() runs the
// routes one after another, so they do not compete with each other; the channel and the
// hand-written routes open their session before the clock starts. Over HTTP the three share one
// Par per mode. The image conversion test follows, on data made in memory, and main runs it all as
// a coroutine inside the application's event loop.
QString aoLado(const char *relativo) { return QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QString::fromUtf8(relativo)); }
QString npm() { return aoLado(VEXORA_MCP_NPM); }
QString everything() {
  return QDir(npm()).filePath(QStringLiteral("node_modules/@modelcontextprotocol/server-everything/dist/index.js"));
}

Json eco() {
  Json p = Json::object();
  p["name"] = "echo";
  p["arguments"] = Json{{"message", "eco"}};
  return p;
}

// The program's client: one channel, `chamadores` callers sharing it.
QCoro::Task<double> peloCliente(ServidorMcp s, int total, int chamadores) {
  std::shared_ptr<CanalMcp> canal = canalPara(s);
  co_await canal->abrir();
  const Json vazio = Json::object();
  co_await canal->chamar(QStringLiteral("tools/list"), vazio);
  int feitas = 0;
  // The lambda captures by reference, and its tasks use the lambda object itself after they
  // resume, so it must stay alive until the last task below has been awaited.
  const auto trabalhar = [&]() -> QCoro::Task<void> {
    while (feitas < total) {
      // Counted before the wait, as the other callers run during it: counted afterwards, 8 callers
      // could each start a call when only one was left.
      ++feitas;
      const Json p = eco();
      co_await canal->chamar(QStringLiteral("tools/call"), p);
    }
  };
  QElapsedTimer t;
  t.start();
  std::vector<QCoro::Task<void>> tarefas;
  // QCoro tasks start at once, so by the end of this loop each caller has begun its work; the
  // awaits below only collect them.
  for (int i = 0; i < chamadores; ++i) tarefas.push_back(trabalhar());
  for (auto &x : tarefas) co_await std::move(x);
  const double ms = static_cast<double>(t.nsecsElapsed()) / 1e6;
  co_await canal->fechar();
  co_return ms;
}

QByteArray linha(qint64 id, const char *metodo, const Json &params) {
  Json m = Json::object();
  m["jsonrpc"] = "2.0";
  m["id"] = id;
  m["method"] = metodo;
  m["params"] = params;
  return QByteArray::fromStdString(m.dump()) + '\n';
}

// The floor over stdio: a child on plain pipes, lines written and read with
// nothing in between, at most `janela` requests in flight.
double pisoStdio(int total, int janela) {
  // entrada carries requests to the child's standard input, saida its output back; index 0 is the
  // reading end, 1 the writing end.
  int entrada[2], saida[2];
  if (::pipe(entrada) != 0 || ::pipe(saida) != 0) return -1;
  const QByteArray js = everything().toLocal8Bit();
  const pid_t filho = ::fork();
  if (filho == 0) {
    ::dup2(entrada[0], 0);
    ::dup2(saida[1], 1);
    const int nulo = ::open("/dev/null", O_WRONLY);
    ::dup2(nulo, 2);
    ::close(entrada[1]);
    ::close(saida[0]);
    ::execlp("node", "node", js.constData(), "stdio", static_cast<char *>(nullptr));
    ::_exit(127);
  }
  ::close(entrada[0]);
  ::close(saida[1]);
  // The child's ends are closed in the parent by now. Had the parent kept saida[1] open, a read
  // would wait for ever once the child was gone instead of seeing the end.
  const int escrita = entrada[1], leitura = saida[0];
  QByteArray buffer;
  const auto escrever = [&](const QByteArray &l) { (void)!::write(escrita, l.constData(), size_t(l.size())); };
  // Reads until at least one whole line is buffered; returns the lines.
  const auto lerLinhas = [&]() {
    QList<QByteArray> linhas;
    char bloco[65536];
    while (linhas.isEmpty()) {
      const ssize_t n = ::read(leitura, bloco, sizeof bloco);
      // End of stream or an error gives an empty list, which stops the counting loop further down.
      if (n <= 0) break;
      buffer.append(bloco, n);
      qsizetype i;
      while ((i = buffer.indexOf('\n')) >= 0) {
        linhas << buffer.left(i);
        buffer.remove(0, i + 1);
      }
    }
    return linhas;
  };
  escrever(linha(0, "initialize", paramsInitialize()));
  (void)lerLinhas();
  escrever("{\"jsonrpc\":\"2.0\",\"method\":\"notifications/initialized\"}\n");
  QElapsedTimer t;
  t.start();
  int enviadas = 0, recebidas = 0;
  const Json e = eco();
  while (enviadas < std::min(janela, total)) escrever(linha(++enviadas, "tools/call", e));
  while (recebidas < total) {
    const QList<QByteArray> linhas = lerLinhas();
    if (linhas.isEmpty()) break;
    for (const QByteArray &l : linhas) {
      // Other traffic, such as notifications, has no result and must not free a place in the
      // window.
      if (!l.contains("\"result\"")) continue;
      ++recebidas;
      // One answer releases one request. With 2,000 calls and a window of 8, the first answer
      // sends number 9, answer 1,992 sends number 2,000, and the last 8 send nothing.
      if (enviadas < total) escrever(linha(++enviadas, "tools/call", e));
    }
  }
  const double ms = static_cast<double>(t.nsecsElapsed()) / 1e6;
  ::close(escrita);
  ::close(leitura);
  ::kill(filho, SIGKILL);
  ::waitpid(filho, nullptr, 0);
  return ms;
}

// The floor over HTTP: bare POSTs, the body taken whole, `janela` in flight.
QCoro::Task<double> pisoHttp(QString url, int total, int janela) {
  QNetworkAccessManager rede;
  QByteArray sessao;
  // Built anew for each POST because the session id is known only after initialize has been
  // answered.
  const auto pedido = [&]() {
    QNetworkRequest r{QUrl(url)};
    r.setRawHeader("content-type", "application/json");
    r.setRawHeader("accept", "application/json, text/event-stream");
    r.setRawHeader("authorization", "Bearer tk");
    if (!sessao.isEmpty()) r.setRawHeader("mcp-session-id", sessao);
    r.setRawHeader("mcp-protocol-version", "2025-06-18");
    return r;
  };
  // A nested loop waits for the replies, so this coroutine never suspends and its result is ready
  // when it returns.
  QEventLoop laco;
  QNetworkReply *ini = rede.post(pedido(), linha(0, "initialize", paramsInitialize()));
  QObject::connect(ini, &QNetworkReply::finished, &laco, &QEventLoop::quit);
  laco.exec();
  sessao = ini->rawHeader("mcp-session-id");
  ini->deleteLater();
  QNetworkReply *avisado = rede.post(pedido(), "{\"jsonrpc\":\"2.0\",\"method\":\"notifications/initialized\"}");
  QObject::connect(avisado, &QNetworkReply::finished, &laco, &QEventLoop::quit);
  laco.exec();
  avisado->deleteLater();
  int enviadas = 0, recebidas = 0;
  const Json e = eco();
  std::function<void()> mandar = [&] {
    QNetworkReply *r = rede.post(pedido(), linha(++enviadas, "tools/call", e));
    QObject::connect(r, &QNetworkReply::finished, &laco, [&, r] {
      r->readAll();
      r->deleteLater();
      if (++recebidas == total) laco.quit();
      else if (enviadas < total) mandar();
    });
  };
  QElapsedTimer t;
  t.start();
  for (int i = 0; i < std::min(janela, total); ++i) mandar();
  laco.exec();
  co_return static_cast<double>(t.nsecsElapsed()) / 1e6;
}

// The SDK's Client, in a node process of its own.
double peloSdk(int total, int chamadores, const QStringList &transporte) {
  QProcess p;
  QStringList args = {aoLado(VEXORA_CLIENTE_SDK), npm(), QString::number(total), QString::number(chamadores)};
  args << transporte;
  p.start(QStringLiteral("node"), args);
  // Blocks for up to 10 minutes. The time returned is the script's own "ms" figure, not the life
  // of the process; output that does not parse gives -1.
  p.waitForFinished(600000);
  const auto j = json::ler(QString::fromUtf8(p.readAllStandardOutput()));
  return j ? json::numero(*j, "ms", -1) : -1;
}

// Owns one HTTP server process. url() is usable only after iniciar() has returned true, and the
// destructor kills the process, so the object must outlive the measurements.
struct Par {
  QProcess processo;
  int porta = 0;
  bool iniciar(const char *modo) {
    processo.start(QStringLiteral("node"), {aoLado(VEXORA_PAR_HTTP), npm(), QString::fromUtf8(modo), QStringLiteral("tk")});
    // Waits for the first line of output, JSON that names the port, with up to 20 s for each piece
    // to arrive. A line that does not parse leaves the port at 0, which reports failure.
    while (!processo.canReadLine())
      if (!processo.waitForReadyRead(20000)) return false;
    const auto j = json::ler(QString::fromUtf8(processo.readLine()));
    porta = j ? static_cast<int>(json::inteiro(*j, "porta")) : 0;
    return porta > 0;
  }
  ~Par() {
    processo.kill();
    processo.waitForFinished();
  }
  QString url() const { return QStringLiteral("http://127.0.0.1:") + QString::number(porta) + QStringLiteral("/mcp"); }
};

void linhaDaTabela(const char *caso, double cliente, double sdk, double piso) {
  // A ratio above 1 means the client was slower: 300 ms against 150 ms prints 2.00x.
  std::printf("%-30s %10.1f %10.1f %10.1f %9.2fx %9.2fx\n", caso, cliente, sdk, piso, cliente / sdk, cliente / piso);
}

QCoro::Task<void> medir(int total) {
  std::printf("%d chamadas \"echo\" (ms)\n", total);
  std::printf("%-30s %10s %10s %10s %10s %10s\n", "caso", "cliente", "SDK", "piso", "/SDK", "/piso");
  for (const int n : {1, 8}) {
    ServidorMcp s;
    s.nome = QStringLiteral("everything");
    s.comando = QStringLiteral("node '") + everything() + QStringLiteral("' stdio");
    const double c = co_await peloCliente(s, total, n);
    const double k = peloSdk(total, n, {QStringLiteral("stdio"), QStringLiteral("node"), everything(), QStringLiteral("stdio")});
    const double f = pisoStdio(total, n);
    linhaDaTabela(n == 1 ? "stdio everything, 1" : "stdio everything, 8", c, k, f);
  }
  for (const char *modo : {"sse", "json"}) {
    // Declared inside the loop so that each mode has a server of its own, killed before the next
    // one starts.
    Par par;
    if (!par.iniciar(modo)) {
      std::printf("par HTTP %s não subiu\n", modo);
      continue;
    }
    for (const int n : {1, 8}) {
      ServidorMcp s;
      s.nome = QStringLiteral("par");
      s.url = par.url();
      s.token = QStringLiteral("tk");
      const double c = co_await peloCliente(s, total, n);
      const double k = peloSdk(total, n, {QStringLiteral("http"), par.url(), QStringLiteral("tk")});
      const double f = co_await pisoHttp(par.url(), total, n);
      const QByteArray caso = QByteArray("http ") + modo + (n == 1 ? ", 1" : ", 8");
      linhaDaTabela(caso.constData(), c, k, f);
    }
  }

  // Four images at the cap: the answer's line read, converted and handed to
  // the dispatcher, which decodes them; against decoding the same bytes.
  const std::string dados(5242880, 'A');
  Json itens = Json::array();
  for (int i = 0; i < 4; ++i) itens.push_back(Json{{"type", "image"}, {"mimeType", "image/png"}, {"data", dados}});
  Json resposta = Json::object();
  resposta["jsonrpc"] = "2.0";
  resposta["id"] = 1;
  resposta["result"] = Json{{"content", itens}};
  // Serialized before the clock starts, so building the sample costs nothing in the figure.
  const std::string linhaDaResposta = resposta.dump();
  QElapsedTimer t;
  t.start();
  const auto lida = json::ler(linhaDaResposta);
  const Json r = resultadoDe(*lida);
  const Json paraODespachante = conteudoMcpParaOModelo(r["content"]).paraDespachante();
  qsizetype bytes = 0;
  for (const Json &im : paraODespachante["imagens"])
    bytes += QByteArray::fromBase64(json::str(im, "b64").toLatin1()).size();
  const double conversao = static_cast<double>(t.nsecsElapsed()) / 1e6;
  t.restart();
  qsizetype bytes2 = 0;
  const QByteArray cru = QByteArray::fromStdString(dados);
  // 5,242,880 characters decode to 3,932,160 bytes, so the four make 15,728,640; the printout
  // shows both totals, which agree when the conversion kept all the image data.
  for (int i = 0; i < 4; ++i) bytes2 += QByteArray::fromBase64(cru).size();
  const double base64 = static_cast<double>(t.nsecsElapsed()) / 1e6;
  std::printf("\nquatro imagens de %zu caracteres: conversão %.1f ms, só base64 %.1f ms, razão %.2fx (%lld = %lld bytes)\n",
              dados.size(), conversao, base64, conversao / base64, static_cast<long long>(bytes), static_cast<long long>(bytes2));
}

} // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  // Text that is not a number gives 0 and is raised to 1. Zero must not pass: pisoHttp() leaves
  // its loop only on the last answer, and none would come.
  const int total = argc > 1 ? std::max(1, atoi(argv[1])) : 2000;
  QCoro::connect(medir(total), &app, [&] { app.quit(); });
  app.exec();
  return 0;
}
