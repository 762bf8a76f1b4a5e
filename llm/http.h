#pragma once

#include "llm/llm_exception.h"

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPair>
#include <QPointer>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QUrl>
#include <QCoroTask>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class Cancelamento;
class ConexaoHttp;

// Qt objects that may still be inside one of their own signals when the
// owner lets go are deleted on the next event loop pass.
struct ApagarDepois {
  void operator()(QObject *o) const;
};
using ClienteHttp = std::unique_ptr<QNetworkAccessManager, ApagarDepois>;

// The one place where HTTP clients come from; a streamed answer opens a
// connection of its own instead (`enviarEmFluxo`).
std::function<ClienteHttp()> &clienteHttp();
ClienteHttp newClient();

// How long `sendOrThrow` waits for a response head; 120 s, shorter in tests.
std::chrono::milliseconds limiteDaCabeca();
void definirLimiteDaCabeca(std::chrono::milliseconds limite);

using Cabecalhos = QList<QPair<QByteArray, QByteArray>>;
inline QPair<QByteArray, QByteArray> cabecalho(const QByteArray &nome, const QByteArray &valor) { return {nome, valor}; }

struct PedidoHttp {
  QByteArray metodo = "GET";
  QUrl url;
  Cabecalhos cabecalhos;
  QByteArray corpo;
  // For the fenced readers of `enviarEmFluxo`: a redirect comes back as the
  // answer, and the connection goes to this checked address (the host name
  // still names the TLS peer), never through a proxy, which would look the
  // name up again.
  bool seguirRedirecoes = true;
  std::optional<QHostAddress> conectarEm;
  // Authorities trusted besides the system's (a test's own CA); for
  // `enviarEmFluxo`, also how long the connection itself (TCP and TLS) may
  // take.
  QList<QSslCertificate> autoridades;
  std::optional<std::chrono::milliseconds> limiteDaConexao;
};

// A response whose head has arrived; the body is read as it streams.
class RespostaHttp {
public:
  explicit RespostaHttp(QNetworkReply *resposta);
  explicit RespostaHttp(std::shared_ptr<ConexaoHttp> conexao);
  ~RespostaHttp();

  int status() const;
  QByteArray cabecalho(const QByteArray &nome) const;

  // The next chunk of the body, or nothing at its end. A broken body throws
  // the same network sentences as `sendOrThrow`.
  QCoro::Task<std::optional<QByteArray>> proximoPedaco(
      std::chrono::milliseconds limite = std::chrono::milliseconds{-1});
  // The whole body; past `maximo` bytes the reading stops and the call fails
  // with a sentence, so a peer cannot make us hold an endless body.
  QCoro::Task<QByteArray> lerTudo(std::chrono::milliseconds limite = std::chrono::milliseconds{-1},
                                  qint64 maximo = kMaximoDoCorpo);
  QCoro::Task<QString> lerTexto();

  static constexpr qint64 kMaximoDoCorpo = 32 * 1024 * 1024;

  // Null for an answer read through `enviarEmFluxo`.
  QNetworkReply *reply() const { return _resposta; }

private:
  void _abortar();
  // Guarded: the reply's manager may be destroyed (the program closing)
  // while a reader waits on it.
  QPointer<QNetworkReply> _resposta;
  std::shared_ptr<ConexaoHttp> _conexao;
};

// Sends and waits for the response head at most `limiteDaCabeca()` (or
// `limite` when given). Every failure is an LlmException with a sentence.
QCoro::Task<std::unique_ptr<RespostaHttp>> sendOrThrow(
    QNetworkAccessManager &cliente, PedidoHttp pedido, std::shared_ptr<Cancelamento> cancelamento = {},
    std::optional<std::chrono::milliseconds> limite = std::nullopt);

// As `sendOrThrow`, for a streamed answer: over a connection of its own
// (HTTP/1.1, one request) whose socket reads at most
// `tetosDoFluxo().leituraAdiante` ahead of us, however fast the server
// writes. Same-origin redirects are followed; TLS checks the certificate
// against the system's authorities and the host name.
QCoro::Task<std::unique_ptr<RespostaHttp>> enviarEmFluxo(
    PedidoHttp pedido, std::shared_ptr<Cancelamento> cancelamento = {},
    std::optional<std::chrono::milliseconds> limite = std::nullopt);

// Reads a failed reply as the person's sentence and throws it.
[[noreturn]] void _throwSocket(QNetworkReply *resposta, const QString &host);

// An address as it may appear in a text: never its query, which can hold keys.
QString enderecoSemConsulta(const QUrl &url);

// `tls` trusting `autoridades` besides the system's roots. Qt's own
// `addCaCertificates` turns off its on-demand reading of the system's store,
// whose roots the default list then lacks: they are read here once per run
// (some 100 ms) and given with the extra ones.
void confiarTambemEm(QSslConfiguration &tls, const QList<QSslCertificate> &autoridades);
// The system's roots as read on the first call, kept for the run.
const QList<QSslCertificate> &raizesDoSistema();

// A key goes in the clear only to this computer; elsewhere only over HTTPS.
bool chavePodeIrPara(const QUrl &url);

// The sentence for a refusal (401 or 403) of a call whose key we kept back
// because the address is plain http to another computer.
LlmException chaveRetida(const LlmException &recusa, const QUrl &url);

// A known key never reaches a text: providers may quote the key they refused.
LlmException semChave(LlmException e, const QString &chave);

// Waits until the reply has its head, has finished, or the time is up; true
// when it did not time out.
QCoro::Task<bool> esperarCabeca(QNetworkReply *resposta, std::chrono::milliseconds limite);

// What one streamed answer may make us hold, whatever the server sends: one
// line (so one event), one tool call's arguments, the answer as a whole (its
// text, reasoning and tool arguments), and how far the network layer may read
// ahead of us (the piece a read hands on is no larger). Process-wide; tests
// shrink them.
struct TetosDoFluxo {
  size_t linha = size_t(8) << 20;
  size_t argumentos = size_t(8) << 20;
  size_t resposta = 16000000; // characters
  qint64 leituraAdiante = qint64(1) << 20;
};
TetosDoFluxo &tetosDoFluxo();

// A byte count as a person reads it ("8 MB", "256 KB").
QString tamanhoLegivel(qint64 bytes);

// Server-sent-event bodies as lines: splits at LF, CR LF or CR (the ends
// removed), also when a line end is split between chunks, and replaces
// malformed UTF-8 with U+FFFD. Works on bytes so a JSON payload is parsed
// without a round trip through UTF-16.
class DivisorDeLinhas {
public:
  // A line longer than `maximo` fails the call (LlmException) instead of
  // growing without end; the lines completed before it in the same chunk are
  // in `linhas` when it throws.
  DivisorDeLinhas() : maximo(tetosDoFluxo().linha) {}
  size_t maximo;

  void alimentar(const char *dados, size_t tamanho, std::vector<std::string> &linhas);
  void alimentar(const QByteArray &pedaco, std::vector<std::string> &linhas) {
    alimentar(pedaco.constData(), size_t(pedaco.size()), linhas);
  }
  // The last line when the body did not end with a line end.
  void terminar(std::vector<std::string> &linhas);

private:
  void _emitir(std::vector<std::string> &linhas);
  std::string _pendente;
  bool _crPendente = false;
};

// The text lines of a whole streamed body, decoded.
QStringList sseLines(const QByteArray &corpo);

// Valid UTF-8 as is; otherwise every malformed sequence becomes U+FFFD.
std::string utf8Consertado(std::string texto);
