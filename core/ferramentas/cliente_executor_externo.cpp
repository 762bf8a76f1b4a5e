/*
 * Talks to a remote executor through JSON messages: each client method builds the parameters,
 * _chamar adds the protocol name and sends them through the injected transport, and a fromJson
 * reader or a few inline checks turn the result into a value. The transport is a plain function,
 * and the HTTP one here posts the message and returns the parsed reply object. Requests that
 * describe an execution are checked locally before anything is sent. Failures travel as
 * exceptions, except in diagnosticar, which turns them into text.
 */
#include "core/ferramentas/cliente_executor_externo.h"

#include "data/base/com_prazo.h"
#include "data/base/erros.h"
#include "llm/http.h"
#include "llm/imagens.h"  // ErroDeFormato
#include "llm/llm_exception.h"
#include "llm/llm_transport.h"

#include <QElapsedTimer>
#include <climits>
#include <QRegularExpression>
#include <QStringDecoder>

using namespace std::chrono;

namespace {

// The position of a name is the numeric value of its state, since both conversions below cast
// between index and enum. Reordering this list or the enum alone would silently swap states.
const QStringList &nomesDosEstados() {
  static const QStringList n = {QStringLiteral("aguardando"), QStringLiteral("rodando"), QStringLiteral("pausada"),
                                QStringLiteral("concluida"),  QStringLiteral("falhou"),  QStringLiteral("cancelada")};
  return n;
}

QString textoDe(const Json &j, const char *chave) { return json::comoTexto(j, chave, QString()); }

// A present number must be a number (null counts as absent).
std::optional<qint64> numeroDasCapacidades(const Json &j, const char *chave) {
  const auto it = j.find(chave);
  if (it == j.end() || it->is_null()) return std::nullopt;
  const auto n = json::comoInteiro(*it);
  if (!n) throw ErroDeFormato(QStringLiteral("Capacidades do executor inválidas."));
  return n;
}

} // namespace

QString nomeDe(EstadoExecucaoExterna e) { return nomesDosEstados().value(int(e)); }

// A name outside the list, including one in different letter case, reads as falhou. Because that
// state is final, an unknown answer is never taken for an execution still in progress.
EstadoExecucaoExterna estadoExternoDeNome(const QString &nome) {
  const qsizetype i = nomesDosEstados().indexOf(nome);
  return i < 0 ? EstadoExecucaoExterna::falhou : EstadoExecucaoExterna(i);
}

bool estadoExternoFinal(EstadoExecucaoExterna e) {
  return e == EstadoExecucaoExterna::concluida || e == EstadoExecucaoExterna::falhou ||
         e == EstadoExecucaoExterna::cancelada;
}

// ------------------------------------------------------------------ records

void PedidoExecucaoExterna::validar() const {
  // One leading letter or digit plus 2 to 127 further characters: "ab" is too short, "a.b" passes,
  // "-ab" fails on its first character.
  static const QRegularExpression formato(QStringLiteral("^[a-zA-Z0-9][a-zA-Z0-9._-]{2,127}$"));
  // The command's length is counted in UTF-16 units and untrimmed, so surrounding blanks use up
  // the 4000. The timeout may be at most 1440 minutes, which is one day, and a budget of zero is
  // accepted.
  const bool ok = formato.match(id).hasMatch() && !conversationId.trimmed().isEmpty() &&
                  !repository.trimmed().isEmpty() && !revision.trimmed().isEmpty() &&
                  !platform.trimmed().isEmpty() && !command.trimmed().isEmpty() && command.size() <= 4000 &&
                  timeoutMinutes >= 1 && timeoutMinutes <= 1440 && budgetCents >= 0;
  if (!ok) throw ErroDeFormato(QStringLiteral("Pedido de execução externa inválido."));
}

Json PedidoExecucaoExterna::toJson() const {
  Json j = Json::object();
  j["id"] = json::u8(id);
  j["conversationId"] = json::u8(conversationId);
  j["repository"] = json::u8(repository);
  j["revision"] = json::u8(revision);
  j["platform"] = json::u8(platform);
  j["command"] = json::u8(command);
  // Changes nothing for a request that passed validar(). It matters when toJson is called on an
  // unchecked one: 0 minutes goes out as 1, and a negative budget as 0.
  j["timeoutMinutes"] = std::clamp(timeoutMinutes, 1, 1440);
  j["budgetCents"] = std::max<qint64>(budgetCents, 0);
  j["networkAllowed"] = networkAllowed;
  return j;
}

// Reads leniently and does not validate: missing texts become empty, and validar() is what rejects
// them later.
PedidoExecucaoExterna PedidoExecucaoExterna::fromJson(const Json &j) {
  PedidoExecucaoExterna p;
  p.id = textoDe(j, "id");
  p.conversationId = textoDe(j, "conversationId");
  p.repository = textoDe(j, "repository");
  p.revision = textoDe(j, "revision");
  p.platform = textoDe(j, "platform");
  p.command = textoDe(j, "command");
  // Clamped before narrowing to int, so an oversized value stays oversized: 4294967341 becomes
  // INT_MAX, which validar() refuses, where a bare cast would wrap it to a plausible 45.
  p.timeoutMinutes = int(std::clamp<qint64>(json::inteiro(j, "timeoutMinutes", 45), INT_MIN, INT_MAX));
  p.budgetCents = json::inteiro(j, "budgetCents", 0);
  const auto rede = j.find("networkAllowed");
  // Network access needs a real JSON true. Absent, null, 1 or "true" all leave it off.
  p.networkAllowed = rede != j.end() && rede->is_boolean() && rede->get<bool>();
  return p;
}

// Does not throw on a missing or mistyped state but yields falhou, so an empty result object reads
// as a failed execution with an empty id.
ExecucaoExterna ExecucaoExterna::fromJson(const Json &r) {
  ExecucaoExterna e;
  e.id = textoDe(r, "id");
  const auto estado = r.find("state");
  e.estado = estado != r.end() && estado->is_string() ? estadoExternoDeNome(json::qs(estado->get<std::string>()))
                                                       : EstadoExecucaoExterna::falhou;
  e.estimatedCostCents = json::inteiro(r, "estimatedCostCents", 0);
  e.queuePosition = json::inteiro(r, "queuePosition", 0);
  return e;
}

// Stricter than the other readers: a platforms value or a number of the wrong type rejects the
// whole answer, while absent or null ones fall back to defaults.
CapacidadesExecutorExterno CapacidadesExecutorExterno::fromJson(const Json &r) {
  CapacidadesExecutorExterno c;
  const auto plataformas = r.find("platforms");
  if (plataformas != r.end() && !plataformas->is_null()) {
    if (!plataformas->is_array()) throw ErroDeFormato(QStringLiteral("Capacidades do executor inválidas."));
    for (const Json &p : *plataformas) c.platforms.insert(p.is_string() ? json::qs(p.get<std::string>()) : json::qtexto(p));
  }
  // Zero covers both "not reported" and a reported zero; callers cannot tell them apart from this
  // field.
  c.concurrencyLimit = numeroDasCapacidades(r, "concurrencyLimit").value_or(0);
  c.freeDiskBytes = numeroDasCapacidades(r, "freeDiskBytes").value_or(0);
  // These four are only checked for type, not stored: "maxMinutes": "60" makes the answer invalid,
  // although the value itself is not kept.
  for (const char *lido : {"maxMinutes", "cpuPerJob", "memoryPerJobBytes", "diskPerJobBytes"}) {
    const auto it = r.find(lido);
    if (it != r.end() && !it->is_null() && !it->is_number())
      throw ErroDeFormato(QStringLiteral("Capacidades do executor inválidas."));
  }
  const auto custo = r.find("costEstimate");
  c.costEstimate = custo != r.end() && custo->is_boolean() && custo->get<bool>();
  c.executorVersion = textoDe(r, "executorVersion").trimmed();
  c.system = textoDe(r, "system").trimmed();
  c.architecture = textoDe(r, "architecture").trimmed();
  return c;
}

// ------------------------------------------------------------------ transport

namespace {
// Everything it needs by value: a call outlives its client when its caller
// gave up waiting.
QCoro::Task<Json> chamarPorHttp(LeitorDeSegredo lerSegredo, OpcoesDoTransporteExecutor opcoes, QUrl endpoint,
                                QString metodo, Json pedido, QString referencia) {
  PedidoHttp p;
  p.metodo = "POST";
  p.url = endpoint;
  // A redirect would carry the token to another origin: it is the answer.
  p.seguirRedirecoes = false;
  p.autoridades = opcoes.autoridades;
  p.limiteDaConexao = opcoes.conexao;
  p.cabecalhos = {cabecalho("content-type", "application/json; charset=utf-8"),
                  cabecalho("accept", "application/json"),
                  cabecalho("user-agent", "VexoraZade/" + versaoDoApp().toUtf8())};
  const QString nome = referencia.trimmed();
  if (!nome.isEmpty()) {
    // The secret is fetched before any request is made, and a missing or blank one stops the call,
    // so a configured credential never degrades into a request without authorization. An empty
    // reference means that no such header is sent.
    const std::optional<QString> segredo = co_await lerSegredo(nome);
    if (!segredo || segredo->trimmed().isEmpty())
      throw ErroDeEstado(QStringLiteral("Credencial do executor indisponível no cofre."));
    p.cabecalhos << cabecalho("authorization", "Bearer " + segredo->trimmed().toUtf8());
  }
  // Written last, so it replaces any "method" key already in the message.
  pedido["method"] = json::u8(metodo);
  p.corpo = QByteArray::fromStdString(json::texto(pedido));
  // One deadline covers sending and reading the body. With a 30 s limit and 20 s already spent,
  // the next piece gets 10 s rather than a fresh 30. The credential lookup above is not counted.
  const auto fim = steady_clock::now() + opcoes.chamada;
  std::unique_ptr<RespostaHttp> r = co_await enviarEmFluxo(p, {}, opcoes.chamada);
  QByteArray corpo;
  while (true) {
    // The floor of 1 ms keeps the wait from becoming zero or negative once the deadline has
    // passed.
    const auto resta = std::max(milliseconds(1), duration_cast<milliseconds>(fim - steady_clock::now()));
    const std::optional<QByteArray> pedaco = co_await r->proximoPedaco(resta);
    if (!pedaco) break;
    corpo += *pedaco;
    // Checked after every piece, so an endless body is abandoned as soon as it crosses the limit
    // instead of being collected whole.
    if (corpo.size() > ClienteExecutorExterno::kMaximoDaResposta)
      throw ErroDeEstado(QStringLiteral("Resposta do executor excedeu 1 MB."));
  }
  // Must be read before the response is released below.
  const int status = r->status();
  r.reset();  // the connection closes now, whatever follows
  QStringDecoder utf8(QStringDecoder::Utf8);
  const QString texto = utf8.decode(corpo);
  if (utf8.hasError()) throw LlmException(QStringLiteral("O executor respondeu com um texto que não é UTF-8."));
  // Decoding comes first, so an error page that is not UTF-8 is reported as an encoding problem
  // and its status is not mentioned. The body of a non-2xx answer is otherwise discarded.
  if (status < 200 || status > 299)
    throw ErroDeEstado(QStringLiteral("Executor respondeu HTTP ") + QString::number(status) + QLatin1Char('.'));
  const std::optional<Json> j = json::ler(texto);
  if (!j) throw LlmException(QStringLiteral("O executor respondeu com um JSON ilegível."));
  if (!j->is_object()) throw ErroDeFormato(QStringLiteral("Resposta do executor não é um objeto."));
  co_return *j;
}
} // namespace

// The returned lambda is not a coroutine itself: it passes copies of its captures to one, so a
// running call does not depend on the lambda object staying alive.
TransporteExecutorExterno transporteHttpExecutorExterno(LeitorDeSegredo lerSegredo, OpcoesDoTransporteExecutor opcoes) {
  return [lerSegredo, opcoes](QUrl endpoint, QString metodo, Json pedido, QString referencia) {
    return chamarPorHttp(lerSegredo, opcoes, std::move(endpoint), std::move(metodo), std::move(pedido),
                         std::move(referencia));
  };
}

// ------------------------------------------------------------------ client

ClienteExecutorExterno::ClienteExecutorExterno(ConfiguracaoExecutorExterno configuracao,
                                               TransporteExecutorExterno transporte)
    : _config(std::move(configuracao)), _transporte(std::move(transporte)) {}

QCoro::Task<Json> ClienteExecutorExterno::_chamar(QString metodo, Json parametros) {
  Json pedido = Json::object();
  pedido["protocol"] = json::u8(kProtocolo);
  // Parameters sit beside "protocol" at the top level, not nested: a status query carries
  // "protocol" and "executionId" as siblings, and the HTTP transport adds "method".
  for (auto it = parametros.begin(); it != parametros.end(); ++it) pedido[it.key()] = it.value();
  QCoro::Task<Json> chamada = _transporte(_config.endpoint, metodo, std::move(pedido), _config.vaultReference);
  // An expired deadline yields an empty optional, which is how a timeout is told from an error
  // thrown by the transport itself.
  QCoro::Task<std::optional<Json>> limitada = comPrazo(std::move(chamada), prazo);
  const std::optional<Json> talvez = co_await std::move(limitada);
  if (!talvez) throw LlmException(QStringLiteral("O executor demorou demais para responder."));
  const Json &resposta = *talvez;
  const auto protocolo = resposta.find("protocol");
  // Checked before "ok", so neither a success nor an error text is believed from an endpoint that
  // does not name the expected protocol.
  if (protocolo == resposta.end() || !protocolo->is_string() || json::qs(protocolo->get<std::string>()) != kProtocolo)
    throw ErroDeFormato(QStringLiteral("Executor respondeu com protocolo inválido."));
  const auto ok = resposta.find("ok");
  // Only a boolean true is success; "ok": 1 or a missing "ok" falls through to the refusal below.
  // Success without a result gives an empty object, which suits calls such as cancelling.
  if (ok != resposta.end() && ok->is_boolean() && ok->get<bool>()) {
    const auto resultado = resposta.find("result");
    if (resultado == resposta.end() || resultado->is_null()) co_return Json::object();
    if (!resultado->is_object()) throw ErroDeFormato(QStringLiteral("Resposta do executor não é um objeto."));
    co_return Json(*resultado);
  }
  const QString erro = textoDe(resposta, "error").trimmed();
  throw ErroDeEstado(erro.isEmpty() ? QStringLiteral("Executor recusou o pedido.") : erro);
}

// Both conditions must hold before a request leaves: the request is well formed, and the network
// it asks for is allowed by this client's configuration.
void ClienteExecutorExterno::_conferirPedido(const PedidoExecucaoExterna &p) const {
  p.validar();
  if (p.networkAllowed && !_config.networkAllowed)
    throw ErroDeEstado(QStringLiteral("Este executor não recebeu permissão de rede."));
}

QCoro::Task<CapacidadesExecutorExterno> ClienteExecutorExterno::capacidades() {
  const Json vazio = Json::object();
  const Json r = co_await _chamar(QStringLiteral("capabilities"), vazio);
  co_return CapacidadesExecutorExterno::fromJson(r);
}

// Reports std::exception failures, timeouts included, in erro, which is never left empty after
// one. The latency is measured either way and covers the credential lookup and parsing as well as
// the network.
QCoro::Task<DiagnosticoExecutorExterno> ClienteExecutorExterno::diagnosticar() {
  QElapsedTimer relogio;
  relogio.start();
  DiagnosticoExecutorExterno d;
  try {
    const CapacidadesExecutorExterno c = co_await capacidades();
    d.capacidades = c;
  } catch (const std::exception &e) {
    d.erro = QString::fromUtf8(e.what()).trimmed();
    if (d.erro.isEmpty()) d.erro = QStringLiteral("Executor indisponível.");
  }
  // Nanoseconds to whole microseconds: 1500000 becomes 1500.
  d.latencia = microseconds(relogio.nsecsElapsed() / 1000);
  co_return d;
}

QCoro::Task<std::optional<qint64>> ClienteExecutorExterno::estimar(PedidoExecucaoExterna pedido) {
  _conferirPedido(pedido);
  Json parametros = Json::object();
  parametros["execution"] = pedido.toJson();
  const Json r = co_await _chamar(QStringLiteral("execution.estimate"), std::move(parametros));
  const auto custo = r.find("estimatedCostCents");
  // No estimate is kept distinct from an estimate of zero: absent or null gives nullopt, 0 gives
  // 0.
  if (custo == r.end() || custo->is_null()) co_return std::nullopt;
  const auto n = json::comoInteiro(*custo);
  if (!n) throw ErroDeFormato(QStringLiteral("Estimativa do executor inválida."));
  co_return *n;
}

// A timeout here only means the wait ended; the execution may still have been accepted, so it does
// not prove that nothing was submitted.
QCoro::Task<ExecucaoExterna> ClienteExecutorExterno::submeter(PedidoExecucaoExterna pedido) {
  _conferirPedido(pedido);
  Json parametros = Json::object();
  parametros["execution"] = pedido.toJson();
  const Json r = co_await _chamar(QStringLiteral("execution.submit"), std::move(parametros));
  co_return ExecucaoExterna::fromJson(r);
}

QCoro::Task<ExecucaoExterna> ClienteExecutorExterno::estado(QString idRemoto) {
  Json parametros = Json::object();
  parametros["executionId"] = json::u8(idRemoto);
  const Json r = co_await _chamar(QStringLiteral("execution.status"), std::move(parametros));
  co_return ExecucaoExterna::fromJson(r);
}

// Finishing without an exception means the executor answered ok. The result is ignored, so the
// resulting state has to be asked for with estado().
QCoro::Task<void> ClienteExecutorExterno::cancelar(QString idRemoto) {
  Json parametros = Json::object();
  parametros["executionId"] = json::u8(idRemoto);
  co_await _chamar(QStringLiteral("execution.cancel"), std::move(parametros));
}

// Entries that are not objects are skipped: of [{…}, "x", null] one remains. A missing or
// non-array "items" gives the same empty list as an execution without artifacts.
QCoro::Task<QList<Json>> ClienteExecutorExterno::artefatos(QString idRemoto) {
  Json parametros = Json::object();
  parametros["executionId"] = json::u8(idRemoto);
  const Json r = co_await _chamar(QStringLiteral("execution.artifacts"), std::move(parametros));
  QList<Json> itens;
  const auto lista = r.find("items");
  if (lista != r.end() && lista->is_array())
    for (const Json &i : *lista)
      if (i.is_object()) itens << i;
  co_return itens;
}
