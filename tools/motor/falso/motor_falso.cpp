// A stand-in llama-server. VEXORA_MOTOR_FALSO picks its behaviour:
//   (empty)          loads at once; "/health" 200; a short chat answer
//   "carga-lenta"    503 "Loading model" for 60 s, then as above
//   "sem-memoria"    prints "failed to allocate" while loading and exits 1
//   "codigo-3"       exits with code 3 while loading, saying nothing known
//   "mudo"           loads, then never answers "/health" again
//   "teimoso"        ignores the terminate signal
//   "log-enorme"     prints 50 MB of lines once loaded
//   "linha-enorme"   prints one line of 50 MB once loaded
//   "fluxo-quebrado" answers a streamed chat with a broken event stream

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <csignal>
#include <cstdio>

namespace {

// Content-Length is the byte count of `corpo`, so accented text must already be UTF-8 when it gets
// here. The "Connection: close" promise is kept by the callers, which call disconnectFromHost()
// after the write; Qt sends the pending bytes before closing.
QByteArray resposta(int status, const QByteArray &motivo, const QByteArray &corpo,
                    const QByteArray &tipo = "application/json") {
  return "HTTP/1.1 " + QByteArray::number(status) + ' ' + motivo + "\r\nContent-Type: " + tipo +
         "\r\nContent-Length: " + QByteArray::number(corpo.size()) + "\r\nConnection: close\r\n\r\n" + corpo;
}

// Writes 50 chunks of 1,048,576 bytes, 52,428,800 in all, with a newline after each chunk or only
// after the last. The writes block when stdout is a pipe nobody drains, and the event loop stands
// still meanwhile.
void imprimirMuito(bool umaLinha) {
  const QByteArray pedaco(1 << 20, 'x');
  for (int i = 0; i < 50; ++i) {
    std::fwrite(pedaco.constData(), 1, size_t(pedaco.size()), stdout);
    if (!umaLinha) std::fputs("\n", stdout);
  }
  std::fputs("\n", stdout);
  std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  const QByteArray modo = qgetenv("VEXORA_MOTOR_FALSO");
  const QByteArray chave = qgetenv("LLAMA_API_KEY");
  const QStringList args = app.arguments();
  int porta = 0;
  QString apelido = QStringLiteral("modelo");
  // Stopping one short of the end means a flag without a value is ignored instead of read out of
  // range. With a repeated flag the last one wins, and a port that is absent or not a number stays
  // 0, which lets the system pick one.
  for (int i = 1; i + 1 < args.size(); ++i) {
    if (args.at(i) == u"--port") porta = args.at(i + 1).toInt();
    if (args.at(i) == u"--alias") apelido = args.at(i + 1);
  }
  if (modo == "teimoso") std::signal(SIGTERM, SIG_IGN);
  std::printf("main: loading model\n");
  // Stdout is normally block-buffered on a pipe, so without the flush a parent process would not
  // see this line until much later.
  std::fflush(stdout);
  if (modo == "sem-memoria") {
    std::fprintf(stderr, "ggml_backend_cpu_buffer_type_alloc_buffer: failed to allocate buffer of size 999\n");
    return 1;
  }
  if (modo == "codigo-3") {
    std::fprintf(stderr, "something else went wrong\n");
    return 3;
  }
  QTcpServer servidor;
  // Both failing modes have returned by now, so they never open the port. Code 2 keeps a failed
  // listen apart from their codes 1 and 3.
  if (!servidor.listen(QHostAddress::LocalHost, quint16(porta))) return 2;
  QElapsedTimer desde;
  desde.start();
  // Milliseconds counted from the successful listen. Only "/health" compares against it.
  const qint64 carga = modo == "carga-lenta" ? 60000 : 0;
  bool carregou = false;
  QObject::connect(&servidor, &QTcpServer::newConnection, [&] {
    while (QTcpSocket *s = servidor.nextPendingConnection()) {
      auto buffer = std::make_shared<QByteArray>();
      QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
      // `s` and `buffer` are captured by value because they must outlive this pass of the loop;
      // the rest are locals of main, alive until exec() returns. The buffer goes away with the
      // socket's connection.
      QObject::connect(s, &QTcpSocket::readyRead, s, [&, s, buffer] {
        *buffer += s->readAll();
        const qsizetype fimDaCabeca = buffer->indexOf("\r\n\r\n");
        // A request may arrive in pieces, so each readyRead appends and tries again from the start
        // until the blank line is there.
        if (fimDaCabeca < 0) return;
        const QList<QByteArray> linhas = buffer->left(fimDaCabeca).split('\n');
        const QList<QByteArray> primeira = linhas.first().trimmed().split(' ');
        qsizetype tamanho = 0;
        QByteArray autorizacao;
        for (const QByteArray &l : linhas) {
          const QByteArray minuscula = l.trimmed().toLower();
          if (minuscula.startsWith("content-length:")) tamanho = minuscula.mid(15).trimmed().toLongLong();
          // Taken from the original line, not the lower-cased one, because the key is compared
          // with its case.
          if (minuscula.startsWith("authorization:")) autorizacao = l.trimmed().mid(14).trimmed();
        }
        // The 4 is the blank line's "\r\n\r\n". With the head ending at 100 and a Content-Length
        // of 20, nothing is answered before 124 bytes are in.
        if (buffer->size() < fimDaCabeca + 4 + tamanho) return;
        const QByteArray corpo = buffer->mid(fimDaCabeca + 4, tamanho);
        buffer->clear();
        const QByteArray caminho = primeira.value(1);
        // Comes before the key check, so health polls need no Authorization header.
        if (caminho == "/health") {
          if (desde.elapsed() < carga) {
            s->write(resposta(503, "Service Unavailable", R"({"error":{"code":503,"message":"Loading model"}})"));
            s->disconnectFromHost();
            return;
          }
          if (modo == "mudo" && carregou) return; // never answers
          // Loading finishes on the first poll after the wait, not on a timer: without a poll
          // "model loaded" is never printed. The flag also makes "mudo" answer exactly one poll
          // with 200, and the huge output is printed once, before that reply is written.
          if (!carregou) {
            carregou = true;
            std::printf("main: model loaded\n");
            std::fflush(stdout);
            if (modo == "log-enorme" || modo == "linha-enorme") imprimirMuito(modo == "linha-enorme");
          }
          s->write(resposta(200, "OK", R"({"status":"ok"})"));
          s->disconnectFromHost();
          return;
        }
        if (autorizacao != "Bearer " + chave) {
          s->write(resposta(401, "Unauthorized", R"({"error":{"code":401,"message":"Invalid API Key"}})"));
          s->disconnectFromHost();
          return;
        }
        if (caminho == "/v1/chat/completions") {
          // A plain text search that accepts the two usual spacings; any other spacing gets the
          // unstreamed answer.
          const bool fluxo = corpo.contains("\"stream\":true") || corpo.contains("\"stream\": true");
          if (fluxo) {
            QByteArray eventos = "data: {\"choices\":[{\"index\":0,\"delta\":{\"content\":\"ola\"}}]}\n\n";
            if (modo == "fluxo-quebrado") eventos += "data: {\"choices\":[{\"index\":0,\"delta\":{\"cont\n\n";
            else eventos += "data: {\"choices\":[{\"index\":0,\"delta\":{},\"finish_reason\":\"stop\"}],"
                            "\"usage\":{\"prompt_tokens\":3,\"completion_tokens\":1}}\n\ndata: [DONE]\n\n";
            // No Content-Length here: the client learns that the stream is over from the closed
            // connection. In "fluxo-quebrado" that close follows an event cut inside its JSON,
            // with no "[DONE]".
            s->write("HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\nConnection: close\r\n\r\n" + eventos);
          } else {
            s->write(resposta(200, "OK", "{\"choices\":[{\"index\":0,\"message\":{\"role\":\"assistant\",\"content\":"
                                         "\"ola\"},\"finish_reason\":\"stop\"}],\"model\":\"" + apelido.toUtf8() + "\"}"));
          }
          s->disconnectFromHost();
          return;
        }
        s->write(resposta(404, "Not Found", R"({"error":{"code":404,"message":"File Not Found"}})"));
        s->disconnectFromHost();
      });
    }
  });
  return app.exec();
}
