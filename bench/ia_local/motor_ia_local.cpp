// The local engine on the real llama-server of the cache, per test model
// (teste-minimo, where the client's own cost shows; teste-medio, a realistic
// pace), on 2 threads:
//  - from `MotorLocal.ligar` to `ligado`, against starting the server by hand
//    and asking "/health" every 10 ms (the engine's 400 ms poll is the
//    expected difference);
//  - 20 streamed answers cut at 256 content pieces through the program's
//    OpenAI-compatible transport, alternating with the same request by
//    `curl -N` and by a bare QNetworkAccessManager line reader: the median
//    time to the first content piece and the pieces per second after it,
//    with the ratios program ÷ curl and program ÷ bare.
// The transport is measured on its own, not through a whole turn.
//
// Usage: vexora_motor_ia_local [cache folder]

#include "ia_local/motor_local.h"
#include "llm/llm_transport.h"

#include <QCoreApplication>
#include <QCoroTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTcpServer>
#include <QTimer>
#include <algorithm>
#include <cstdio>

namespace {

// Both clients' loops and the bare reader stop at kPedacos, so every answer that reaches it is
// rated over the same number of pieces.
constexpr int kRespostas = 20;
constexpr int kPedacos = 256;

// Port 0 lets the system choose. The listener closes on return, which leaves the port free for the
// server that is then started on it.
int portaLivre() {
  QTcpServer s;
  s.listen(QHostAddress::LocalHost, 0);
  return s.serverPort();
}

// Takes a copy because it sorts. With an even count it returns the upper of the two middle values:
// 20 answers give v[10], the 11th smallest, and 5 starts give v[2]. An empty list gives 0.
double mediana(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// A field left at 0 means it was not measured: `primeiro` needs one piece, `porSegundo` at least
// two.
struct Medida {
  double primeiro = 0; // ms to the first content piece
  double porSegundo = 0; // pieces per second after it
};

// The name goes into the JSON unescaped, so it must hold no quotes or backslashes; the two model
// names used here have none.
QByteArray corpo(const QString &apelido) {
  return QStringLiteral(R"({"model":"%1","messages":[{"role":"user","content":"olá"}],"stream":true})")
      .arg(apelido)
      .toUtf8();
}

// The clock starts after the transport is built, so only the request and its stream are timed.
QCoro::Task<Medida> peloTransporte(QString base, QString chave, QString apelido) {
  PerfilDoTransporte p;
  p.id = QStringLiteral("vexora-local");
  p.baseUrl = base;
  auto t = transportFor(p);
  QElapsedTimer relogio;
  relogio.start();
  std::vector<OutMessage> mensagens{OutMessage(QStringLiteral("user"), QStringLiteral("olá"))};
  FluxoLlm fluxo = t->zade(chave, mensagens, apelido, ZadeOptions(), p);
  Medida m;
  int n = 0;
  qint64 desde = 0;
  for (;;) {
    auto ev = co_await fluxo.proximo();
    if (!ev) break;
    if (ev->type != u"delta" || ev->text.isEmpty()) continue;
    // The first piece also sets the zero of the rate, which keeps the wait before it out of the
    // pieces per second.
    if (n++ == 0) {
      desde = relogio.nsecsElapsed();
      m.primeiro = desde / 1e6;
    }
    if (n >= kPedacos) break;
  }
  // Runs after a cut at kPedacos as well as after a natural end, so a cut answer is not left
  // streaming into the next client's turn.
  fluxo.cancelar();
  // Counts the gaps after the first piece: 256 pieces with 2 s between the first and the last give
  // 255 / 2 = 127.5 per second. A single piece has no gap, and the rate stays 0.
  if (n > 1) m.porSegundo = (n - 1) / ((relogio.nsecsElapsed() - desde) / 1e9);
  co_return m;
}

// Counts "data:" lines that hold a content piece.
bool ehPedaco(const QByteArray &linha) { return linha.startsWith("data:") && linha.contains("\"content\":\""); }

// `rede` is held by reference across suspensions, so the caller must keep it alive until this is
// awaited to the end.
QCoro::Task<Medida> peloLeitorSimples(QNetworkAccessManager &rede, QString base, QString chave, QString apelido) {
  QNetworkRequest r(QUrl(base + QStringLiteral("/chat/completions")));
  r.setRawHeader("authorization", "Bearer " + chave.toUtf8());
  r.setRawHeader("content-type", "application/json");
  QElapsedTimer relogio;
  relogio.start();
  QNetworkReply *resposta = rede.post(r, corpo(apelido));
  Medida m;
  int n = 0;
  qint64 desde = 0;
  // Network chunks do not end at line breaks; the unfinished tail waits here for the next chunk.
  QByteArray resto;
  bool fim = false;
  // The slot writes to this coroutine's locals by reference; they stay valid because the loop
  // below does not let the coroutine end before the cut or the end of the reply.
  QObject::connect(resposta, &QNetworkReply::readyRead, resposta, [&] {
    resto += resposta->readAll();
    qsizetype i;
    while (!fim && (i = resto.indexOf('\n')) >= 0) {
      const QByteArray linha = resto.left(i);
      resto.remove(0, i + 1);
      if (!ehPedaco(linha)) continue;
      if (n++ == 0) {
        desde = relogio.nsecsElapsed();
        m.primeiro = desde / 1e6;
      }
      if (n >= kPedacos) fim = true;
    }
    if (fim) resposta->abort();
  });
  while (!fim && !resposta->isFinished()) co_await QCoro::sleepFor(std::chrono::milliseconds(1));
  if (n > 1) m.porSegundo = (n - 1) / ((relogio.nsecsElapsed() - desde) / 1e9);
  resposta->deleteLater();
  co_return m;
}

// The clock starts before the process does, so curl's time to the first piece includes its own
// launch. `-N` turns off curl's output buffering, which would otherwise deliver pieces in bunches
// and distort both figures.
QCoro::Task<Medida> peloCurl(QString base, QString chave, QString apelido) {
  QProcess curl;
  QElapsedTimer relogio;
  relogio.start();
  curl.start(QStringLiteral("curl"), {QStringLiteral("-sN"), base + QStringLiteral("/chat/completions"),
                                      QStringLiteral("-H"), QStringLiteral("authorization: Bearer ") + chave,
                                      QStringLiteral("-H"), QStringLiteral("content-type: application/json"),
                                      QStringLiteral("--data-binary"), QString::fromUtf8(corpo(apelido))});
  Medida m;
  int n = 0;
  qint64 desde = 0;
  QByteArray resto;
  while (n < kPedacos && curl.state() != QProcess::NotRunning) {
    co_await QCoro::sleepFor(std::chrono::milliseconds(1));
    // Reading after the sleep still collects what curl wrote if it exited during that sleep,
    // before the loop sees it is no longer running.
    resto += curl.readAllStandardOutput();
    qsizetype i;
    while (n < kPedacos && (i = resto.indexOf('\n')) >= 0) {
      const QByteArray linha = resto.left(i);
      resto.remove(0, i + 1);
      if (!ehPedaco(linha)) continue;
      if (n++ == 0) {
        desde = relogio.nsecsElapsed();
        m.primeiro = desde / 1e6;
      }
    }
  }
  if (n > 1) m.porSegundo = (n - 1) / ((relogio.nsecsElapsed() - desde) / 1e9);
  // At the cut curl may still be receiving; it is killed and waited for before the next client is
  // timed.
  curl.kill();
  curl.waitForFinished(5000);
  co_return m;
}

// Builds the command line with the engine's own `argumentosDoServidor`, so both sides start the
// server the same way. Gives -1 if no 200 arrives within 60 s.
QCoro::Task<double> pelaMao(QString servidor, QString modelo) {
  const int porta = portaLivre();
  PedidoDoMotor p{modelo, QStringLiteral("m"), 0, 2048, 2};
  QProcess s;
  QProcessEnvironment a = QProcessEnvironment::systemEnvironment();
  a.insert(QStringLiteral("LLAMA_API_KEY"), QStringLiteral("k"));
  s.setProcessEnvironment(a);
  s.setStandardOutputFile(QProcess::nullDevice());
  s.setStandardErrorFile(QProcess::nullDevice());
  QElapsedTimer relogio;
  relogio.start();
  s.start(servidor, MotorLocal::argumentosDoServidor(p, porta));
  QNetworkAccessManager rede;
  double ms = -1;
  while (relogio.elapsed() < 60000) {
    QNetworkReply *r = rede.get(QNetworkRequest(QUrl(QStringLiteral("http://127.0.0.1:%1/health").arg(porta))));
    while (!r->isFinished()) co_await QCoro::sleepFor(std::chrono::milliseconds(1));
    // While nothing listens on the port yet, the reply fails without a status; the missing
    // attribute converts to 0 and the loop asks again.
    const int status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    r->deleteLater();
    if (status == 200) {
      ms = relogio.nsecsElapsed() / 1e6;
      break;
    }
    co_await QCoro::sleepFor(std::chrono::milliseconds(10));
  }
  s.terminate();
  s.waitForFinished(5000);
  co_return ms;
}

QCoro::Task<int> medir(QString cache) {
  const QString servidor = QDir(cache).filePath(QStringLiteral("llama-server"));
  if (!QFileInfo(servidor).isExecutable()) {
    std::fprintf(stderr, "llama-server não está em %s: rode scripts/setup\n", qPrintable(cache));
    co_return 1;
  }
  for (const char *nome : {"teste-minimo", "teste-medio"}) {
    const QString modelo = QDir(cache).filePath(QString::fromLatin1(nome) + QStringLiteral(".gguf"));
    std::vector<double> peloMotor, aMao;
    for (int i = 0; i < 5; ++i) {
      MotorLocal m;
      m.ambiente.insert(QStringLiteral("VEXORA_LLAMA_SERVER"), servidor);
      m.acharPorta = [] { return portaLivre(); };
      QElapsedTimer relogio;
      relogio.start();
      const PedidoDoMotor pedido{modelo, QString::fromLatin1(nome), 0, 2048, 2};
      co_await m.ligar(pedido);
      // Taken before `desligar`, so stopping the server is not counted; awaiting `desligar` then
      // keeps this server from competing with the one started by hand.
      peloMotor.push_back(relogio.nsecsElapsed() / 1e6);
      co_await m.desligar();
      const double mao = co_await pelaMao(servidor, modelo);
      aMao.push_back(mao);
    }
    std::printf("%s: ligar → ligado %.0f ms; à mão com /health a cada 10 ms %.0f ms\n", nome, mediana(peloMotor),
                mediana(aMao));

    // One server answers all the requests of this model, so its start weighs on none of them.
    MotorLocal m;
    m.ambiente.insert(QStringLiteral("VEXORA_LLAMA_SERVER"), servidor);
    m.acharPorta = [] { return portaLivre(); };
    const PedidoDoMotor pedido{modelo, QString::fromLatin1(nome), 0, 8192, 2};
    co_await m.ligar(pedido);
    QNetworkAccessManager rede;
    // p is the program, c curl and b the bare reader; 1 holds ms to the first piece, v pieces per
    // second.
    std::vector<double> p1, pv, c1, cv, b1, bv;
    // The three clients take turns within each round, one at a time, so a slow spell of the
    // machine touches all of them.
    for (int i = 0; i < kRespostas; ++i) {
      const Medida p = co_await peloTransporte(m.baseUrl(), m.chave, QString::fromLatin1(nome));
      const Medida c = co_await peloCurl(m.baseUrl(), m.chave, QString::fromLatin1(nome));
      const Medida b = co_await peloLeitorSimples(rede, m.baseUrl(), m.chave, QString::fromLatin1(nome));
      p1.push_back(p.primeiro), pv.push_back(p.porSegundo);
      c1.push_back(c.primeiro), cv.push_back(c.porSegundo);
      b1.push_back(b.primeiro), bv.push_back(b.porSegundo);
    }
    co_await m.desligar();
    // Above 1 the program is slower here: 30 ms against 20 ms prints 1.50. The 0.001 floor avoids
    // dividing by zero when a client got no pieces.
    std::printf("%s: primeiro pedaço programa %.1f ms, curl %.1f ms, simples %.1f ms (÷curl %.2f, ÷simples %.2f)\n",
                nome, mediana(p1), mediana(c1), mediana(b1), mediana(p1) / std::max(0.001, mediana(c1)),
                mediana(p1) / std::max(0.001, mediana(b1)));
    // Here the sense turns round: above 1 the program is faster.
    std::printf("%s: pedaços/s programa %.0f, curl %.0f, simples %.0f (÷curl %.2f, ÷simples %.2f)\n", nome,
                mediana(pv), mediana(cv), mediana(bv), mediana(pv) / std::max(0.001, mediana(cv)),
                mediana(pv) / std::max(0.001, mediana(bv)));
  }
  co_return 0;
}

} // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  QString cache = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
  // Without an argument, the folder comes from a text file beside the executable, trimmed because
  // a trailing line break would spoil the path.
  if (cache.isEmpty()) {
    QFile f(QDir(app.applicationDirPath()).filePath(QStringLiteral("cache_do_motor.txt")));
    if (f.open(QIODevice::ReadOnly)) cache = QString::fromUtf8(f.readAll()).trimmed();
  }
  int rc = 1;
  // Deferred until the event loop runs: `medir` can return without suspending, when the server is
  // missing, and a `quit()` before `exec()` would have no effect.
  QTimer::singleShot(0, [&] {
    // The lambda captures nothing, so the coroutine does not depend on the temporary closure;
    // `saida` refers to `rc`, which outlives the loop.
    [](QString c, int &saida) -> QCoro::Task<void> {
      saida = co_await medir(c);
      QCoreApplication::quit();
    }(cache, rc);
  });
  app.exec();
  return rc;
}
