// servidor_de_transcricao [--saude ok|indisponivel|sem-stt|erro] [--resposta texto|json-invalido|espacos]
// Listens on 127.0.0.1 (a port of the system's choice, printed as
// "porta <n>" on the standard output) and answers:
//   POST /v1/audio/transcriptions  multipart "model" and "file" -> {"text": "..."}
//   GET  /health                -> {"ok":true,"audio_stt":{"status":"ok"}} (or as --saude says)
// Each transcription's request is written to the standard output as
// "pedido <model> <file name> <bytes> <authorization>".

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHttpServer>
#include <QHttpServerResponse>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>

namespace {

// One section of a multipart body: `nome` and `arquivo` are read from its headers and `corpo`
// holds the raw content. A section without a file name leaves `arquivo` empty.
struct Parte {
  QByteArray nome, arquivo, corpo;
};

// Walks the body from one "--" + boundary marker to the next. A content type without a boundary
// gives an empty list, and a section with no end ends the scan with the parts read so far.
QList<Parte> partesDe(const QByteArray &tipo, const QByteArray &corpo) {
  QList<Parte> r;
  const qsizetype b = tipo.indexOf("boundary=");
  if (b < 0) return r;
  // The value is taken up to the end of the header, so the boundary has to be its last parameter.
  // Both `boundary=abc` and `boundary="abc"` give abc.
  QByteArray fronteira = tipo.mid(b + 9).trimmed();
  if (fronteira.startsWith('"')) fronteira = fronteira.mid(1, fronteira.size() - 2);
  const QByteArray marca = "--" + fronteira;
  qsizetype i = corpo.indexOf(marca);
  while (i >= 0) {
    const qsizetype inicio = i + marca.size();
    // A marker followed by "--" closes the whole body.
    if (corpo.mid(inicio, 2) == "--") break;
    const qsizetype fimDaCabeca = corpo.indexOf("\r\n\r\n", inicio);
    const qsizetype proxima = corpo.indexOf(QByteArray("\r\n" + marca), fimDaCabeca);
    if (fimDaCabeca < 0 || proxima < 0) break;
    const QByteArray cabeca = corpo.mid(inicio, fimDaCabeca - inicio);
    Parte p;
    // The 2 skips `="`. With `name="file"` at the start of the text, k is 0, a is 6 and the slice
    // up to the next quote is file.
    const auto campo = [&cabeca](const QByteArray &chave) {
      const qsizetype k = cabeca.indexOf(QByteArray(chave + "=\""));
      if (k < 0) return QByteArray();
      const qsizetype a = k + chave.size() + 2;
      return cabeca.mid(a, cabeca.indexOf('"', a) - a);
    };
    p.nome = campo("name");
    p.arquivo = campo("filename");
    p.corpo = corpo.mid(fimDaCabeca + 4, proxima - fimDaCabeca - 4);
    r << p;
    // Steps over the CRLF only, so that `i` stands on the next marker, as the loop expects.
    i = proxima + 2;
  }
  return r;
}

// Blocks for up to 120 s. A program that can't be started gives an empty string.
QString rodar(const QString &programa, const QStringList &args) {
  QProcess p;
  p.start(programa, args);
  p.waitForFinished(120000);
  return QString::fromUtf8(p.readAllStandardOutput());
}

// Works through files in a temporary folder, which is removed when `d` goes out of scope. ffmpeg
// turns the audio into 16 kHz mono, and the recogniser reads that together with the grammar.
QString reconhecer(const QByteArray &audio) {
  QTemporaryDir d;
  const QString entrada = d.filePath(QStringLiteral("entrada.bin")), wav = d.filePath(QStringLiteral("fala.wav")),
                gramatica = d.filePath(QStringLiteral("frases.jsgf"));
  QFile f(entrada);
  f.open(QIODevice::WriteOnly);
  f.write(audio);
  // Closing flushes the bytes to disk before ffmpeg, another process, opens the file.
  f.close();
  QFile g(gramatica);
  g.open(QIODevice::WriteOnly);
  // The grammar admits one or more words of this list, so the recognised text is limited to them.
  g.write("#JSGF V1.0;\ngrammar frases;\npublic <frase> = <palavra>+;\n"
          "<palavra> = hello | world | good | morning | open | the | file | test | one | two | three | yes | no;\n");
  g.close();
  rodar(QStringLiteral("ffmpeg"), {QStringLiteral("-y"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                                   QStringLiteral("-i"), entrada, QStringLiteral("-ar"), QStringLiteral("16000"),
                                   QStringLiteral("-ac"), QStringLiteral("1"), wav});
  return rodar(QStringLiteral("pocketsphinx_continuous"),
               {QStringLiteral("-infile"), wav, QStringLiteral("-jsgf"), gramatica, QStringLiteral("-logfn"),
                QStringLiteral("/dev/null")})
      .trimmed();
}

} // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  // An option that stands last, without a value, falls back to the default just as a missing one
  // does.
  const auto opcao = [&args](const char *nome, const char *padrao) {
    const qsizetype i = args.indexOf(QString::fromLatin1(nome));
    return i >= 0 && i + 1 < args.size() ? args[i + 1] : QString::fromLatin1(padrao);
  };
  const QString saude = opcao("--saude", "ok"), resposta = opcao("--resposta", "texto");

  QHttpServer servidor;
  servidor.route(QStringLiteral("/v1/audio/transcriptions"), QHttpServerRequest::Method::Post,
                 [resposta](const QHttpServerRequest &pedido) {
                   const QList<Parte> partes = partesDe(pedido.value("content-type"), pedido.body());
                   QByteArray modelo, nome, audio;
                   // If a part name is repeated, the last one wins.
                   for (const Parte &p : partes) {
                     if (p.nome == "model") modelo = p.corpo;
                     if (p.nome == "file") {
                       nome = p.arquivo;
                       audio = p.corpo;
                     }
                   }
                   // Printed before the empty-audio check, so a request answered with 400 is
                   // reported too.
                   std::printf("pedido %s %s %lld %s\n", modelo.constData(), nome.constData(), qlonglong(audio.size()),
                               pedido.value("authorization").constData());
                   // Standard output is buffered when piped; without the flush a waiting reader
                   // would not see the line yet.
                   std::fflush(stdout);
                   if (audio.isEmpty()) return QHttpServerResponse(QHttpServerResponder::StatusCode::BadRequest);
                   if (resposta == u"json-invalido") return QHttpServerResponse("text/plain", "isto não é JSON");
                   if (resposta == u"espacos") return QHttpServerResponse(QJsonObject{{"text", "   "}});
                   // Recognition runs inside the handler, on the event loop's thread, so other
                   // requests wait until it ends.
                   return QHttpServerResponse(QJsonObject{{"text", reconhecer(audio)}});
                 });
  servidor.route(QStringLiteral("/health"), [saude](const QHttpServerRequest &) {
    if (saude == u"erro") return QHttpServerResponse(QHttpServerResponder::StatusCode::InternalServerError);
    if (saude == u"sem-stt") return QHttpServerResponse(QJsonObject{{"ok", true}});
    // A --saude value other than ok that wasn't handled above is reported as indisponivel.
    return QHttpServerResponse(QJsonObject{
        {"ok", true}, {"audio_stt", QJsonObject{{"status", saude == u"ok" ? "ok" : "indisponivel"}}}});
  });
  const int porta = servidor.listen(QHostAddress::LocalHost, 0);
  // Without a port the program ends with 1 and prints no "porta" line.
  if (porta <= 0) return 1;
  std::printf("porta %d\n", porta);
  std::fflush(stdout);
  return app.exec();
}
