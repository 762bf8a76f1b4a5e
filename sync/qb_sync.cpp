/*
 * Talks to the account service over HTTP and turns its answers into records, raw JSON, file bytes
 * or a stream of events. Most public methods only build a path and a body, which travel through
 * _pedir or _sendAdmin to _send; there the address and key are checked, trocarHttp exchanges the
 * bytes and error statuses become LlmException. Sign-in and password recovery run without a key
 * and call trocarHttp themselves, while downloads and the event stream have their own reading
 * loops. The readers at the top treat absent and null alike, and many of them throw on a wrong
 * type.
 */
#include "sync/qb_sync.h"

#include "llm/llm_exception.h"
#include "llm/llm_transport.h"
#include "data/base/no_trabalhador.h"

#include <QCoroFuture>
#include <QHostAddress>
#include <QRegularExpression>
#include <algorithm>

using namespace std::chrono;
using namespace std::chrono_literals;

// ---------------------------------------------------------------- reading rules

namespace {

// Callers count on this not returning: they read the checked value on the very next line.
[[noreturn]] void tipoErrado(const char *chave) {
  throw LlmException(QStringLiteral("Resposta inválida do servidor (campo \"%1\").").arg(QLatin1String(chave)));
}

// Absent, null and a parent that is no object all give nullptr, so the readers below have one case
// for "nothing there". The pointer leads into `j` and lasts only as long as `j` does.
const Json *valor(const Json &j, const char *chave) {
  if (!j.is_object()) return nullptr;
  auto it = j.find(chave);
  if (it == j.end() || it->is_null()) return nullptr;
  return &*it;
}

// The default stands in for an absent or null value only; an empty string that was sent stays
// empty. A value of another type is converted by json::qtexto instead of being reported as wrong.
QString textoDe(const Json &j, const char *chave, const QString &padrao = {}) {
  const Json *v = valor(j, chave);
  if (!v) return padrao;
  if (v->is_string()) return json::qs(v->get<std::string>());
  return json::qtexto(*v);
}

// Absent reads as 0, so a caller that must tell a missing number from a zero has to ask valor
// first.
qint64 inteiro(const Json &j, const char *chave) {
  const Json *v = valor(j, chave);
  if (!v) return 0;
  // A number outside 64 bits fails as a wrong type does: converting it
  // would be undefined.
  const std::optional<qint64> n = json::comoInteiro(*v);
  if (!n) tipoErrado(chave);
  return *n;
}

// For flags whose wrong reading would matter: anything but true, false or nothing fails the whole
// record. flagSolta is the lenient one, where a wrong type counts as false.
bool flagEstrita(const Json &j, const char *chave, bool padrao) {
  const Json *v = valor(j, chave);
  if (!v) return padrao;
  if (!v->is_boolean()) tipoErrado(chave);
  return v->get<bool>();
}

bool flagSolta(const Json &j, const char *chave) {
  const Json *v = valor(j, chave);
  return v && v->is_boolean() && v->get<bool>();
}

// An absent object gives a shared empty one, so the reads chained on it fall to their own
// defaults. Otherwise the reference points into `j`, which must outlive it; callers therefore keep
// the answer in a named variable.
const Json &objeto(const Json &j, const char *chave) {
  static const Json vazio = Json::object();
  const Json *v = valor(j, chave);
  if (!v) return vazio;
  if (!v->is_object()) tipoErrado(chave);
  return *v;
}

// An absent list makes the caller's loop run zero times; a value that is there but is no list
// throws.
const Json &lista(const Json &j, const char *chave) {
  static const Json vazia = Json::array();
  const Json *v = valor(j, chave);
  if (!v) return vazia;
  if (!v->is_array()) tipoErrado(chave);
  return *v;
}

} // namespace

QbCloudFile QbCloudFile::fromJson(const Json &j) {
  QbCloudFile f;
  f.id = textoDe(j, "id");
  f.name = textoDe(j, "name", f.name);
  f.mime = textoDe(j, "mime", f.mime);
  f.size = inteiro(j, "size");
  f.index = inteiro(j, "index");
  f.image = textoDe(j, "type") == QLatin1String("image");
  f.sensitive = flagSolta(j, "sensitive");
  const Json *video = valor(j, "video");
  static const QRegularExpression idDeVideo(QStringLiteral("^[0-9a-f]{32}$"));
  // A video is taken only with an id of 32 lowercase hexadecimal digits. Otherwise the file is
  // kept and its video field stays as constructed.
  if (video && video->is_object() && idDeVideo.match(textoDe(*video, "id")).hasMatch()) f.video = *video;
  return f;
}

QbMessage QbMessage::fromJson(const Json &j) {
  QbMessage m;
  m.id = textoDe(j, "id");
  m.role = textoDe(j, "role", m.role);
  m.content = textoDe(j, "content");
  m.model = textoDe(j, "model");
  m.createdAt = inteiro(j, "created_at");
  for (const Json &i : lista(j, "images")) {
    if (!i.is_object()) continue;
    const QString url = textoDe(i, "url");
    // Only pictures carried inside the answer are kept. The skip comes before the three appends
    // because images, imageIndexes and imageSensitive run in parallel: position i must mean the
    // same picture in each.
    if (!url.startsWith(QLatin1String("data:image/"))) continue;
    m.images << url;
    m.imageIndexes << inteiro(i, "index");
    m.imageSensitive << flagSolta(i, "sensitive");
  }
  for (const Json &d : lista(j, "deleted_media")) {
    // A null entry counts as index 0, while text or another wrong type fails the message.
    const std::optional<qint64> n = d.is_null() ? std::optional<qint64>(0) : json::comoInteiro(d);
    if (!n) tipoErrado("deleted_media");
    m.deletedMedia << *n;
  }
  for (const Json &f : lista(j, "files")) {
    if (!f.is_object()) continue;
    QbCloudFile arquivo = QbCloudFile::fromJson(f);
    // A file without an id could not be fetched: downloadFile asks by id, and segmento refuses an
    // empty one.
    if (!arquivo.id.isEmpty()) m.files << std::move(arquivo);
  }
  for (const Json &s : lista(j, "sources")) {
    if (!s.is_object()) continue;
    WebSource fonte = WebSource::fromJson(s);
    if (!fonte.link.isEmpty()) m.sources << std::move(fonte);
  }
  return m;
}

QbConversation QbConversation::fromJson(const Json &j) {
  QbConversation c;
  c.id = textoDe(j, "id");
  c.title = textoDe(j, "title", c.title);
  c.model = textoDe(j, "model");
  c.createdAt = inteiro(j, "created_at");
  c.updatedAt = inteiro(j, "updated_at");
  c.revision = inteiro(j, "revision");
  c.messageCount = inteiro(j, "message_count");
  c.pinned = flagEstrita(j, "pinned", false);
  c.origem = textoDe(j, "origem");
  c.clientId = textoDe(j, "client_id");
  for (const Json &m : lista(j, "messages")) {
    // Unlike a malformed picture or file, which is skipped, a malformed message fails the
    // conversation: leaving it out would pass a shortened conversation off as the whole one.
    if (!m.is_object()) tipoErrado("messages");
    c.messages << QbMessage::fromJson(m);
  }
  return c;
}

QbDeletedConversation QbDeletedConversation::fromJson(const Json &j) {
  QbDeletedConversation d;
  d.id = textoDe(j, "id");
  d.clientId = textoDe(j, "client_id");
  d.deletedAt = inteiro(j, "deleted_at");
  return d;
}

QbAtalho QbAtalho::fromJson(const Json &j) {
  // Filled by position, so this order must follow the order of the fields in QbAtalho.
  return {textoDe(j, "id"), textoDe(j, "titulo"), textoDe(j, "descricao"), textoDe(j, "icone"), textoDe(j, "url")};
}

QbAccount QbAccount::fromJson(const Json &j) {
  QbAccount a;
  a.id = textoDe(j, "id");
  a.name = textoDe(j, "name");
  a.email = textoDe(j, "email");
  a.role = textoDe(j, "role", a.role);
  a.avatarUrl = textoDe(j, "avatar_url");
  a.conversations = inteiro(j, "conversations");
  a.plan = textoDe(j, "plan");
  // The plan's own name serves as label when none is sent, so `plan` has to be read first.
  a.planLabel = textoDe(j, "plan_label", a.plan);
  a.qbMode = flagEstrita(objeto(j, "features"), "qb_mode", false);
  const Json &uso = objeto(j, "usage");
  a.mensagens = inteiro(uso, "mensagens");
  a.limiteMensagens = inteiro(uso, "limite_mensagens");
  // Absent means unlimited. An answer without "usage" also leaves the limits at 0, and this flag
  // keeps them from being read as real limits.
  a.ilimitado = flagEstrita(uso, "ilimitado", true);
  a.semana = inteiro(uso, "semana");
  a.limiteSemana = inteiro(uso, "limite_semana");
  const Json &externo = objeto(j, "usage_external");
  a.chamadasExternas = inteiro(externo, "chamadas");
  a.limiteExterno = inteiro(externo, "limite");
  for (const Json &s : lista(j, "shortcuts")) {
    if (!s.is_object()) tipoErrado("shortcuts");
    a.shortcuts << QbAtalho::fromJson(s);
  }
  a.papel = textoDe(j, "papel");
  return a;
}

// Writes the keys that fromJson reads, so a stored snapshot can go back through it. A field added
// to one of the two must be added to the other, or it is lost on the way through the disk copy.
Json QbAccount::toLocalSnapshot() const {
  Json j = Json::object();
  // Only an embedded picture of at most kMaiorAvatar characters is stored. A web address or a
  // larger picture leaves the key out, and the avatar then reads back as absent.
  if (avatarUrl.startsWith(QLatin1String("data:image")) && avatarUrl.size() <= kMaiorAvatar)
    j["avatar_url"] = json::u8(avatarUrl);
  j["id"] = json::u8(id);
  j["name"] = json::u8(name);
  j["email"] = json::u8(email);
  j["role"] = json::u8(role);
  j["papel"] = json::u8(papel);
  j["conversations"] = conversations;
  j["plan"] = json::u8(plan);
  j["plan_label"] = json::u8(planLabel);
  j["features"] = {{"qb_mode", qbMode}};
  j["usage"] = {{"mensagens", mensagens},
                {"limite_mensagens", limiteMensagens},
                {"ilimitado", ilimitado},
                {"semana", semana},
                {"limite_semana", limiteSemana}};
  j["usage_external"] = {{"chamadas", chamadasExternas}, {"limite", limiteExterno}};
  Json atalhos = Json::array();
  for (const QbAtalho &s : shortcuts)
    atalhos.push_back({{"id", json::u8(s.id)},
                       {"titulo", json::u8(s.titulo)},
                       {"descricao", json::u8(s.descricao)},
                       {"icone", json::u8(s.icone)},
                       {"url", json::u8(s.url)}});
  j["shortcuts"] = std::move(atalhos);
  return j;
}

// Brings a time in seconds or milliseconds to milliseconds. A value of 1,700,000,000 is below the
// bound and becomes 1,700,000,000,000, which itself would pass unchanged. Read as milliseconds the
// bound falls in 1973, and as seconds some three thousand years ahead, so present-day times of
// either unit land on the right side. Zero and negative values are returned as they are.
qint64 QbMemory::_ms(const Json &v) {
  qint64 n = 0;
  if (!v.is_null()) {
    const std::optional<qint64> lido = json::comoInteiro(v);
    if (!lido) tipoErrado("created_at");
    n = *lido;
  }
  if (n <= 0 || n >= 100000000000LL) return n;
  return n * 1000;
}

QbMemory QbMemory::fromJson(const Json &j) {
  QbMemory m;
  m.id = textoDe(j, "id");
  m.texto = textoDe(j, "texto");
  m.ativa = flagEstrita(j, "ativa", true);
  m.automatica = flagEstrita(j, "automatica", false);
  m.origem = textoDe(j, "origem", m.origem);
  m.revisao = inteiro(j, "revisao");
  const Json *criada = valor(j, "created_at");
  const Json *mudada = valor(j, "updated_at");
  m.createdAt = criada ? _ms(*criada) : 0;
  m.updatedAt = mudada ? _ms(*mudada) : 0;
  return m;
}

QbSessao QbSessao::fromJson(const Json &j) {
  const Json &usuario = objeto(j, "user");
  // Also filled by position: key, account id, e-mail. An absent "user" leaves the last two empty.
  return {textoDe(j, "api_key"), textoDe(usuario, "id"), textoDe(usuario, "email")};
}

// Describes a video that is already in the cloud, so state, phase and progress are fixed as
// finished whatever `video` says. Sensitivity, cloud id and size come from the file's entry, the
// rest from the video's own.
Json infoDoVideoSincronizado(const Json &video, const QbCloudFile &arquivo) {
  Json j = Json::object();
  j["id"] = json::u8(textoDe(video, "id"));
  j["estado"] = "pronto";
  j["fase"] = "pronto";
  j["progresso"] = 100;
  double duracao = 0;
  if (const Json *d = valor(video, "duracao")) {
    if (!d->is_number()) tipoErrado("duracao");
    duracao = d->get<double>();
  }
  j["duracao"] = duracao;
  // A key is written only when the service sent it, so a reader can tell an unknown resolution
  // from an empty one.
  for (const char *chave : {"resolucao", "formato", "tipo"})
    if (valor(video, chave)) j[chave] = json::u8(textoDe(video, chave));
  j["sensivel"] = arquivo.sensitive;
  j["cloud_id"] = json::u8(arquivo.id);
  j["bytes"] = arquivo.size;
  return j;
}

QString QbEvent::id() const { return textoDe(dados, "id"); }
// Read from the raw data at each call. lerEventos checks only that the data is an object, so a
// malformed revision throws here, in the code that handles the event.
qint64 QbEvent::revision() const { return inteiro(dados, "revision"); }

// ---------------------------------------------------------------- transport

namespace {

// Drops every slash at the end, so that appending "/qb" never gives "//qb".
QString semBarrasNoFim(QString base) {
  base = base.trimmed();
  while (base.endsWith(u'/')) base.chop(1);
  return base;
}

// A proxy's or server's HTML page says nothing a person can read beyond its
// status.
QString corpoDoErro(const QByteArray &corpo) {
  const QByteArray t = corpo.trimmed();
  if (t.startsWith('<')) return {};
  return QString::fromUtf8(corpo);
}

QByteArray bytesDe(const Json &j) { return QByteArray::fromStdString(json::texto(j)); }

const QString kMaFormada = QStringLiteral("Resposta inválida do servidor.");

bool prazoEsgotado(steady_clock::time_point fim) { return steady_clock::now() >= fim; }

} // namespace

// The gate before a key or a password leaves: it runs before a connection is opened, and both
// refusals carry the kind "rede" and no status.
void conferirDestino(const QUrl &url) {
  if (!url.isValid() || url.host().isEmpty() ||
      (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http")))
    throw LlmException(
        QStringLiteral("O endereço do servidor não é válido: use um endereço que comece com http:// ou https://."),
        std::nullopt, QStringLiteral("rede"));
  if (!chavePodeIrPara(url))
    throw LlmException(QStringLiteral("A chave não foi enviada: o endereço do provedor (") + url.host() +
                           QStringLiteral(") usa http sem criptografia para outro computador. Use https no "
                                          "endereço para que a chave seja enviada."),
                       std::nullopt, QStringLiteral("rede"));
}

// Sends one request and gathers the whole body under a single deadline; a negative `prazo` means
// no deadline for the body. With 20 s and a head that takes 5 s, all the pieces together have the
// remaining 15 s. An error status is no failure here: the caller gets it with its body and
// decides.
QCoro::Task<TrocaHttp> trocarHttp(PedidoHttp pedido, milliseconds prazo, qint64 teto, QString demorou,
                                  QNetworkAccessManager *compartilhado) {
  const auto fim = steady_clock::now() + prazo;
  // The head's own bound is the transport's; ours covers head and body.
  const milliseconds cabeca = prazo.count() < 0 ? limiteDaCabeca() : std::min(prazo, limiteDaCabeca());
  TrocaHttp troca;
  try {
    std::unique_ptr<RespostaHttp> r;
    if (compartilhado) {
      auto envio = sendOrThrow(*compartilhado, std::move(pedido), {}, cabeca);
      r = co_await envio;
    } else {
      // A connection of our own, which never sends a request twice.
      auto envio = enviarEmFluxo(std::move(pedido), {}, cabeca);
      r = co_await envio;
    }
    troca.status = r->status();
    while (true) {
      milliseconds resta{-1};
      // Once the deadline has passed the wait must be 0 and not below it, as a negative wait
      // stands for no limit.
      if (prazo.count() >= 0) resta = std::max(0ms, duration_cast<milliseconds>(fim - steady_clock::now()));
      auto leitura = r->proximoPedaco(resta);
      const std::optional<QByteArray> pedaco = co_await leitura;
      if (!pedaco) break;
      // Tested before the piece is added, so the gathered body never grows past `teto`.
      if (troca.corpo.size() + pedaco->size() > teto) throw LlmException(QbSync::kPassouDoLimite);
      troca.corpo += *pedaco;
    }
  } catch (const LlmException &e) {
    // The transport's own time-outs carry no status and no kind; a timer may
    // fire a little early.
    const auto folga = std::max(milliseconds(20), prazo / 10);
    // The failure for an overlong body has neither status nor kind either, so its sentence tells
    // it apart; otherwise a large answer that ends near the deadline would be reported as a slow
    // one.
    if (!e.status && !e.tipo && prazo.count() >= 0 && e.mensagem != QbSync::kPassouDoLimite &&
        prazoEsgotado(fim - folga))
      throw LlmException(demorou);
    throw;
  }
  co_return troca;
}

QbSync::QbSync(QString baseUrl, QString chave, milliseconds prazo, QNetworkAccessManager *clienteCompartilhado)
    : _base(std::move(baseUrl)), _chave(std::move(chave)), _prazo(prazo), _compartilhado(clienteCompartilhado) {}

QString QbSync::segmento(const QString &id) {
  // No encoding of "." or ".." survives the address: such a segment would
  // move the request elsewhere, and an empty one would address the list.
  if (id.isEmpty() || id == QLatin1String(".") || id == QLatin1String(".."))
    throw LlmException(QStringLiteral("Identificador inválido para o serviço."));
  // Encoding turns a slash inside an id into "%2F", so "a/b" stays one segment.
  return QString::fromLatin1(QUrl::toPercentEncoding(id));
}

QUrl QbSync::_url(const QString &caminho, const std::optional<Consulta> &consulta) const {
  // `caminho` is appended as it stands, so any id in it must have gone through segmento before.
  QUrl u(semBarrasNoFim(_base) + QStringLiteral("/qb") + caminho);
  if (consulta) {
    QString q;
    for (const auto &[chave, valor] : *consulta) {
      if (!q.isEmpty()) q += u'&';
      // Name and value are encoded apart, so a "&" or "=" inside a value cannot split the query:
      // searching for "a&b" sends "q=a%26b".
      q += QString::fromLatin1(QUrl::toPercentEncoding(chave)) + u'=' +
           QString::fromLatin1(QUrl::toPercentEncoding(valor));
    }
    u.setQuery(q, QUrl::StrictMode);
  }
  return u;
}

// Keeps only scheme, host and port of the base address. A path in the base is dropped, unlike in
// _url, which builds on it.
QUrl QbSync::_urlNuvem(const QString &caminho) const {
  const QUrl b(semBarrasNoFim(_base));
  QUrl u;
  u.setScheme(b.scheme());
  u.setHost(b.host());
  u.setPort(b.port());
  u.setPath(QStringLiteral("/ssh-nuvem") + caminho);
  return u;
}

// The headers that go with the account's key. If-Match is there only when the caller names the
// revision it last saw.
Cabecalhos QbSync::_headers(const std::optional<QString> &ifMatch) const {
  Cabecalhos c = {cabecalho("Authorization", "Bearer " + _chave.toUtf8()),
                  cabecalho("Content-Type", "application/json"),
                  cabecalho("Accept", "application/json"),
                  cabecalho("User-Agent", "VexoraZade/1.1.0"),
                  cabecalho("X-Vexora-Client", "velorin-qb")};
  if (ifMatch) c << cabecalho("If-Match", ifMatch->toUtf8());
  return c;
}

namespace {
// A later header of the same name, in any case, replaces the earlier one.
// A value of more than one line would add headers of its own.
Cabecalhos sobrepor(Cabecalhos base, const Cabecalhos &extras) {
  // eventos depends on this replacement to ask for an event stream where _headers asks for JSON.
  // Names are checked for line breaks as well as values, before the list is changed.
  for (const auto &[nome, valor] : extras) {
    if (valor.contains('\r') || valor.contains('\n') || nome.contains('\r') || nome.contains('\n'))
      throw LlmException(QStringLiteral("Cabeçalho inválido para o serviço."));
    bool trocado = false;
    for (auto &[n, v] : base)
      if (n.compare(nome, Qt::CaseInsensitive) == 0) {
        v = valor;
        trocado = true;
      }
    // Added to the list being searched, so a name that comes twice in `extras` also ends up there
    // once, with the later value.
    if (!trocado) base << cabecalho(nome, valor);
  }
  return base;
}

// A key of one line, and a key at all: without one the request would only
// be refused.
void conferirChave(const QString &chave) {
  if (chave.trimmed().isEmpty()) throw LlmException(QbSync::kSemChave);
  if (chave.contains(u'\n') || chave.contains(u'\r'))
    throw LlmException(QStringLiteral("A chave da conta não é válida."));
}
} // namespace

namespace {
// Deeper than this is no answer of the service: the library's writer
// recurses once per level and runs out of stack long before the parser does.
constexpr int kProfundidadeDaAdmin = 100;

// Counts open brackets in one pass, without parsing or recursion. Brackets inside a string do not
// count: {"a":"[["} has depth 1. It does not check that brackets match; that is left to json::ler.
// Going byte by byte is enough for UTF-8, where no byte of a longer character equals a quote, a
// backslash or a bracket.
bool profundidadeCabe(const QByteArray &corpo, int limite) {
  int nivel = 0;
  bool emTexto = false, escapado = false;
  for (const char c : corpo) {
    if (emTexto) {
      if (escapado) escapado = false;
      else if (c == '\\') escapado = true;
      else if (c == '"') emTexto = false;
      continue;
    }
    if (c == '"') emTexto = true;
    else if (c == '[' || c == '{') {
      // With a limit of 100, the hundredth level passes and the next one fails.
      if (++nivel > limite) return false;
    } else if (c == ']' || c == '}') --nivel;
  }
  return true;
}
} // namespace

// Judges the answer in a fixed order: 409 first, then the other errors, then an empty body, then
// malformed JSON. A success is always an object: an empty body becomes {}, and a bare list or
// value is wrapped under "data". That is why list and memorias can read "data" whether or not the
// service wraps its list.
QCoro::Task<Json> QbSync::_send(QByteArray metodo, QUrl url, OpcoesDoEnvio opcoes) {
  conferirDestino(url);
  conferirChave(_chave);
  PedidoHttp p;
  p.metodo = metodo;
  p.url = url;
  p.cabecalhos = sobrepor(_headers(opcoes.ifMatch), opcoes.cabecalhos);
  if (opcoes.body) {
    p.corpo = bytesDe(*opcoes.body);
    // Written out: a body of tens of megabytes (an attachment) is not kept
    // twice while it travels.
    opcoes.body.reset();
  } else if (opcoes.corpoEscrito) {
    // Bytes the caller has already written go out unchanged; they are looked at only when there is
    // no `body`.
    p.corpo = std::move(*opcoes.corpoEscrito);
    opcoes.corpoEscrito.reset();
  }
  p.autoridades = _autoridades;
  auto troca = trocarHttp(std::move(p), _prazo, opcoes.teto, kDemorou, _compartilhado);
  const TrocaHttp r = co_await troca;
  // A conflict keeps the service's kind and details, but its sentence is replaced by kConflito. It
  // must be caught before the general test below, which would let the service's own sentence
  // through.
  if (r.status == 409) {
    const LlmException h = LlmException::http(409, corpoDoErro(r.corpo));
    throw semChave(LlmException(kConflito, 409, h.tipo, h.detalhes), _chave);
  }
  if (r.status >= 400) throw semChave(LlmException::http(r.status, corpoDoErro(r.corpo)), _chave);
  // A success without content is normal, for instance after a deletion, and would otherwise fail
  // as malformed JSON.
  if (r.corpo.trimmed().isEmpty()) co_return Json::object();
  std::optional<Json> j;
  if (opcoes.noTrabalhador) {
    // The lambda holds its own handle on the bytes and touches nothing of this object, as it runs
    // on another thread. The depth is measured before parsing, and an answer that is too deep ends
    // as a malformed one.
    auto leitura = noTrabalhador([corpo = r.corpo]() -> std::optional<Json> {
      if (!profundidadeCabe(corpo, kProfundidadeDaAdmin)) return std::nullopt;
      return json::ler(std::string(corpo.constData(), size_t(corpo.size())));
    });
    j = co_await leitura;
  } else {
    j = json::ler(r.corpo.toStdString());
  }
  if (!j) throw LlmException(kMaFormada, r.status);
  // Moved, not copied: an answer may hold 100,000 objects.
  if (j->is_object()) co_return std::move(*j);
  Json embrulho = Json::object();
  // From here on a list answer looks like {"data": [...]}, the shape the readers expect.
  embrulho["data"] = std::move(*j);
  co_return embrulho;
}

// Serves the plain case of a path with an optional body and revision. Methods that need a query,
// headers or a ceiling of their own call _send directly.
QCoro::Task<Json> QbSync::_pedir(QByteArray metodo, QString caminho, std::optional<Json> corpo,
                                 std::optional<QString> ifMatch) {
  OpcoesDoEnvio o;
  o.body = std::move(corpo);
  o.ifMatch = std::move(ifMatch);
  return _send(std::move(metodo), _url(caminho), std::move(o));
}

namespace {
// No revision gives no If-Match, so the service has nothing to compare the change with. Revision 7
// goes as the bare text 7.
std::optional<QString> revisaoComoTexto(std::optional<qint64> r) {
  if (!r) return std::nullopt;
  return QString::number(*r);
}
// Throws through segmento on an unusable id. In methods that are not coroutines, such as delete_,
// that happens at the call itself, before there is a task to await.
QString conversa(const QString &id, const QString &resto = {}) {
  return QStringLiteral("/conversations/") + QbSync::segmento(id) + resto;
}
} // namespace

// ---------------------------------------------------------------- conversations

QCoro::Task<QbPage> QbSync::list(QString cursor) {
  // One page of 50. The first call passes an empty cursor, a later one the nextCursor of the page
  // before.
  Consulta q = {{QStringLiteral("limit"), QStringLiteral("50")}};
  if (!cursor.isEmpty()) q << qMakePair(QStringLiteral("cursor"), cursor);
  OpcoesDoEnvio o;
  auto pedido = _send("GET", _url(QStringLiteral("/conversations"), q), o);
  const Json r = co_await pedido;
  QbPage p;
  for (const Json &c : lista(r, "data")) {
    // A malformed conversation fails the page, as skipping it would make it look missing from the
    // account.
    if (!c.is_object()) tipoErrado("data");
    p.conversations << QbConversation::fromJson(c);
  }
  if (const Json *n = valor(r, "next_cursor")) {
    // Checked strictly, since textoDe would turn a number into text and the next page would be
    // asked for with a made-up cursor.
    if (!n->is_string()) tipoErrado("next_cursor");
    p.nextCursor = json::qs(n->get<std::string>());
  }
  p.hasMore = flagEstrita(r, "has_more", false);
  for (const Json &d : lista(r, "deleted")) {
    if (!d.is_object()) continue;
    QbDeletedConversation morta = QbDeletedConversation::fromJson(d);
    // An entry without an id names nothing to remove, so it is dropped and the rest of the page
    // stands.
    if (!morta.id.isEmpty()) p.deleted << std::move(morta);
  }
  co_return p;
}

QCoro::Task<QbConversation> QbSync::get(QString id) {
  auto pedido = _pedir("GET", conversa(id));
  const Json r = co_await pedido;
  co_return QbConversation::fromJson(r);
}

QCoro::Task<Json> QbSync::delete_(QString id, std::optional<qint64> revisao) {
  return _pedir("DELETE", conversa(id), std::nullopt, revisaoComoTexto(revisao));
}

QCoro::Task<QbConversation> QbSync::rename(QString id, QString titulo, std::optional<qint64> revisao) {
  // A braced list of pairs that start with a text becomes a JSON object, here {"title": ...}.
  Json corpo = {{"title", json::u8(titulo)}};
  auto pedido = _pedir("PATCH", conversa(id), corpo, revisaoComoTexto(revisao));
  const Json r = co_await pedido;
  co_return QbConversation::fromJson(r);
}

QCoro::Task<QbConversation> QbSync::patchModel(QString id, QString modelo, std::optional<qint64> revisao) {
  Json corpo = {{"model", json::u8(modelo)}};
  auto pedido = _pedir("PATCH", conversa(id), corpo, revisaoComoTexto(revisao));
  const Json r = co_await pedido;
  co_return QbConversation::fromJson(r);
}

QCoro::Task<QbConversation> QbSync::attachImages(QString id, QStringList imagens, QList<bool> sensiveis) {
  Json lista = Json::array();
  for (qsizetype i = 0; i < imagens.size(); ++i) {
    Json img = {{"data", json::u8(imagens[i])}};
    // `sensiveis` may be shorter than `imagens`; pictures past its end count as not sensitive. For
    // three pictures and the flags false, true, only the second one carries "sensitive".
    if (i < sensiveis.size() && sensiveis[i]) img["sensitive"] = true;
    lista.push_back(std::move(img));
  }
  Json corpo = {{"images", std::move(lista)}};
  auto pedido = _pedir("PUT", conversa(id, QStringLiteral("/media")), corpo);
  const Json r = co_await pedido;
  co_return QbConversation::fromJson(r);
}

QCoro::Task<Json> QbSync::attachFiles(QString id, Json arquivos, QString papel, QString messageId,
                                      std::optional<qint64> revision) {
  Json corpo = Json::object();
  corpo["files"] = std::move(arquivos);
  // Left out when empty, so the service sees that no message was named; "target_role" goes in
  // either case.
  if (!messageId.isEmpty()) corpo["message_id"] = json::u8(messageId);
  corpo["target_role"] = json::u8(papel);
  return _pedir("PUT", conversa(id, QStringLiteral("/files")), corpo, revisaoComoTexto(revision));
}

QCoro::Task<Json> QbSync::deleteMedia(QString id, Json itens, std::optional<qint64> revisao) {
  // This DELETE carries a body, which names the media to remove; the conversation itself stays.
  Json corpo = {{"items", std::move(itens)}};
  return _pedir("DELETE", conversa(id, QStringLiteral("/media")), corpo, revisaoComoTexto(revisao));
}

QCoro::Task<Json> QbSync::compartilhar(QString id) {
  return _pedir("POST", conversa(id, QStringLiteral("/share")), Json{{"aberto", true}});
}

QCoro::Task<Json> QbSync::descompartilhar(QString id) { return _pedir("DELETE", conversa(id, QStringLiteral("/share"))); }

// Finds the conversation tied to a client id. With `soO404` false, any failure of the request
// reads as "no link". With it true, only a 404 does and the rest is thrown, so a caller can tell
// "there is no link" from "could not find out".
QCoro::Task<std::optional<QString>> QbSync::_vinculo(QString clientId, bool soO404) {
  Json r;
  try {
    auto pedido = _send("GET", _url(QStringLiteral("/link"), Consulta{{QStringLiteral("client_id"), clientId}}));
    r = co_await pedido;
  } catch (const LlmException &e) {
    if (!soO404 || e.status == 404) co_return std::nullopt;
    throw;
  } catch (...) {
    if (!soO404) co_return std::nullopt;
    throw;
  }
  const QString id = textoDe(r, "conversation_id");
  // An answer without an id also means no link, in both modes.
  if (id.isEmpty()) co_return std::nullopt;
  co_return id;
}

QCoro::Task<std::optional<QString>> QbSync::vinculo(QString clientId) { return _vinculo(std::move(clientId), false); }
QCoro::Task<std::optional<QString>> QbSync::vinculoConfirmado(QString clientId) {
  return _vinculo(std::move(clientId), true);
}

// ---------------------------------------------------------------- library

QCoro::Task<QByteArray> QbSync::downloadFile(QString id, milliseconds silencio) {
  // Does not go through _send because the answer is raw bytes and not JSON. The same two checks
  // must therefore be repeated here before the key leaves.
  const QUrl url = _url(QStringLiteral("/library/files/") + segmento(id));
  conferirDestino(url);
  conferirChave(_chave);
  PedidoHttp p;
  p.url = url;
  p.cabecalhos = _headers();
  p.autoridades = _autoridades;
  // `silencio` bounds the wait for the head and for each piece, not the total. With 30 s, a large
  // file whose pieces come every 20 s is read to its end.
  if (silencio.count() >= 0) {
    // A body that stops arriving fails instead of holding its caller.
    auto envio = enviarEmFluxo(std::move(p), {}, silencio);
    std::unique_ptr<RespostaHttp> r = co_await envio;
    QByteArray corpo;
    while (true) {
      auto leitura = r->proximoPedaco(silencio);
      const std::optional<QByteArray> pedaco = co_await leitura;
      if (!pedaco) break;
      if (corpo.size() + pedaco->size() > kTetoDoArquivo) throw LlmException(kPassouDoLimite);
      corpo += *pedaco;
    }
    // Judged only after the body is in, because the body of an error holds the service's sentence.
    // The new exception keeps that sentence and the status, but not the kind or details.
    if (r->status() >= 400) {
      const LlmException h = LlmException::http(r->status(), corpoDoErro(corpo));
      throw semChave(LlmException(h.mensagem, r->status()), _chave);
    }
    co_return corpo;
  }
  // Its own connection, bounded only by the transport's wait for the head.
  auto troca = trocarHttp(std::move(p), milliseconds(-1), kTetoDoArquivo, kDemorou);
  const TrocaHttp r = co_await troca;
  if (r.status >= 400) {
    const LlmException h = LlmException::http(r.status, corpoDoErro(r.corpo));
    throw semChave(LlmException(h.mensagem, r.status), _chave);
  }
  co_return r.corpo;
}

QCoro::Task<Json> QbSync::storage() { return _pedir("GET", QStringLiteral("/storage")); }

// ---------------------------------------------------------------- synced data

QCoro::Task<Json> QbSync::espaco() { return _pedir("GET", QStringLiteral("/espaco")); }

QCoro::Task<Json> QbSync::salvarEspaco(EspacoParaSalvar e) {
  Json corpo = Json::object();
  corpo["pastas"] = std::move(e.pastas);
  corpo["projetos"] = std::move(e.projetos);
  // The order of the folders travels with its time, and a missing time goes as 0. Without an order
  // both keys stay out, so "not sent" differs from an empty order; "chats" follows the same rule.
  if (e.ordemPastas) {
    corpo["ordem_pastas"] = std::move(*e.ordemPastas);
    corpo["ordem_pastas_em"] = e.ordemPastasEm.value_or(0);
  }
  corpo["pastas_em"] = std::move(e.pastasEm);
  corpo["pastas_apagadas"] = std::move(e.pastasApagadas);
  corpo["projetos_em"] = std::move(e.projetosEm);
  corpo["projetos_apagados"] = std::move(e.projetosApagados);
  if (e.chats) corpo["chats"] = std::move(*e.chats);
  return _pedir("PUT", QStringLiteral("/espaco"), corpo);
}

QCoro::Task<QList<QbMemory>> QbSync::memorias() {
  auto pedido = _pedir("GET", QStringLiteral("/memories"));
  const Json r = co_await pedido;
  QList<QbMemory> todas;
  for (const Json &m : lista(r, "data")) {
    if (!m.is_object()) tipoErrado("data");
    QbMemory memoria = QbMemory::fromJson(m);
    // A memory whose text is blank is dropped; the others keep the service's order.
    if (!memoria.texto.trimmed().isEmpty()) todas << std::move(memoria);
  }
  co_return todas;
}

namespace {
Json corpoDaMemoria(bool ativa, bool automatica, const QString &origem, const QString &texto) {
  return {{"texto", json::u8(texto)}, {"ativa", ativa}, {"automatica", automatica}, {"origem", json::u8(origem)}};
}
} // namespace

QCoro::Task<QbMemory> QbSync::criarMemoria(bool ativa, bool automatica, QString origem, QString texto) {
  auto pedido = _pedir("POST", QStringLiteral("/memories"), corpoDaMemoria(ativa, automatica, origem, texto));
  const Json r = co_await pedido;
  co_return QbMemory::fromJson(r);
}

QCoro::Task<QbMemory> QbSync::atualizarMemoria(bool ativa, bool automatica, QString id, QString origem,
                                               qint64 revisao, QString texto) {
  // The revision is required here, so this change always carries If-Match and can come back as a
  // conflict.
  auto pedido = _pedir("PATCH", QStringLiteral("/memories/") + segmento(id),
                       corpoDaMemoria(ativa, automatica, origem, texto), QString::number(revisao));
  const Json r = co_await pedido;
  co_return QbMemory::fromJson(r);
}

QCoro::Task<Json> QbSync::apagarMemoria(QString id) { return _pedir("DELETE", QStringLiteral("/memories/") + segmento(id)); }

QCoro::Task<Json> QbSync::mcps() { return _pedir("GET", QStringLiteral("/mcps")); }
QCoro::Task<Json> QbSync::salvarMcp(QString slug, Json definicao, qint64 revisao) {
  return _pedir("PUT", QStringLiteral("/mcps/") + segmento(slug), std::move(definicao), QString::number(revisao));
}
// Deleting asks for the revision as well, so a definition changed elsewhere in the meantime can be
// refused by the service.
QCoro::Task<Json> QbSync::apagarMcp(QString slug, qint64 revisao) {
  return _pedir("DELETE", QStringLiteral("/mcps/") + segmento(slug), std::nullopt, QString::number(revisao));
}

QCoro::Task<Json> QbSync::sincronizarAutomacoes(QString aparelhoId, Json automacoes) {
  return _pedir("POST", QStringLiteral("/automacoes/sync"),
                Json{{"aparelho_id", json::u8(aparelhoId)}, {"automacoes", std::move(automacoes)}});
}

QCoro::Task<Json> QbSync::push(QByteArray verbo, QString subcaminho, Json corpo) {
  // The sub-path follows the slash: "evento" is sent to "/qb/push/evento". It is not encoded here.
  return _pedir(std::move(verbo), QStringLiteral("/push/") + subcaminho, std::move(corpo));
}

// ---------------------------------------------------------------- account

QCoro::Task<QbAccount> QbSync::me() {
  auto pedido = _pedir("GET", QStringLiteral("/me"));
  const Json r = co_await pedido;
  co_return QbAccount::fromJson(r);
}

// Reduces the outcome of me() to three cases. Only 401, 403 and 404 count as a refusal by the
// service; a time-out, a 500 or a malformed answer gives indisponivel, so a passing failure is not
// taken for a refused account.
QCoro::Task<QbContaDisponibilidade> QbSync::sondarConta() {
  try {
    auto pedido = me();
    co_await pedido;
  } catch (const LlmException &e) {
    if (e.status == 401 || e.status == 403 || e.status == 404) co_return QbContaDisponibilidade::recusada;
    co_return QbContaDisponibilidade::indisponivel;
  } catch (...) {
    co_return QbContaDisponibilidade::indisponivel;
  }
  co_return QbContaDisponibilidade::disponivel;
}

namespace {
// The same headers as _headers without Authorization, for calls made before there is a key.
Cabecalhos cabecalhosSemChave() {
  return {cabecalho("Content-Type", "application/json"), cabecalho("Accept", "application/json"),
          cabecalho("User-Agent", "VexoraZade/1.1.0"), cabecalho("X-Vexora-Client", "velorin-qb")};
}
} // namespace

QCoro::Task<QbSessao> QbSync::conta(QString baseUrl, Json corpo, QString acao) {
  const QUrl url(semBarrasNoFim(baseUrl) + QStringLiteral("/qb/auth/") + acao);
  // A password goes the way a key does.
  conferirDestino(url);
  PedidoHttp p;
  p.metodo = "POST";
  p.url = url;
  p.cabecalhos = cabecalhosSemChave();
  p.corpo = bytesDe(corpo);
  // Uses a connection of its own and a fixed 20 s, as this static method has no client whose
  // settings it could follow.
  auto troca = trocarHttp(std::move(p), 20s, kTetoDaResposta, kDemorouAEntrada);
  const TrocaHttp r = co_await troca;
  if (r.status >= 400) throw LlmException::http(r.status, corpoDoErro(r.corpo));
  const std::optional<Json> j = json::ler(r.corpo.toStdString());
  // Unlike _send, this does not wrap a list: a session can be read only from an object.
  if (!j || !j->is_object()) throw LlmException(kMaFormada, r.status);
  co_return QbSessao::fromJson(*j);
}

QCoro::Task<QbSessao> QbSync::dispositivo(QString baseUrl, QString aparelhoId) {
  return conta(std::move(baseUrl), Json{{"device_id", json::u8(aparelhoId)}}, QStringLiteral("dispositivo"));
}

QCoro::Task<void> QbSync::esqueciSenha(QString baseUrl, QString email) {
  const QUrl b(semBarrasNoFim(baseUrl));
  QUrl url;
  url.setScheme(b.scheme());
  url.setHost(b.host());
  url.setPort(b.port());
  // An absolute path that replaces any path of the base address.
  url.setPath(QStringLiteral("/v1/qb/senha/esqueci"));
  conferirDestino(url);
  PedidoHttp p;
  p.metodo = "POST";
  p.url = url;
  p.cabecalhos = {cabecalho("content-type", "application/json")};
  p.corpo = bytesDe(Json{{"email", json::u8(email)}});
  // The answer says nothing to the person: whether the account exists stays
  // the service's to know. The 20 s keep a silent service from holding the
  // screen.
  auto troca = trocarHttp(std::move(p), 20s, kTetoDaResposta, kDemorouAEntrada);
  // The status is not looked at, so a refusal by the service ends like a success. Only a failure
  // to get an answer, such as a time-out, reaches the caller.
  co_await troca;
}

QCoro::Task<Json> QbSync::atualizarPerfil(QString nome, QString foto) {
  Json corpo = Json::object();
  // An empty name or picture is left out of the body, so changing one of them does not send a
  // blank for the other.
  if (!nome.isEmpty()) corpo["nome"] = json::u8(nome);
  if (!foto.isEmpty()) corpo["foto"] = json::u8(foto);
  return _pedir("POST", QStringLiteral("/me"), corpo);
}

QCoro::Task<Json> QbSync::excluirConta(QString senha) {
  Json corpo = {{"confirmar", true}};
  // The password goes only when one was given; "confirmar" goes in either case.
  if (!senha.isEmpty()) corpo["senha"] = json::u8(senha);
  return _pedir("POST", QStringLiteral("/conta/excluir"), corpo);
}

QCoro::Task<Json> QbSync::recuperacao() { return _pedir("GET", QStringLiteral("/recuperacao")); }
QCoro::Task<Json> QbSync::definirRecuperacao(QString email) {
  return _pedir("POST", QStringLiteral("/recuperacao"), Json{{"email", json::u8(email)}});
}
// Shares its address with definirRecuperacao; the field sent, "email" or "codigo", tells the two
// steps apart.
QCoro::Task<Json> QbSync::confirmarRecuperacao(QString codigo) {
  return _pedir("POST", QStringLiteral("/recuperacao"), Json{{"codigo", json::u8(codigo)}});
}
QCoro::Task<Json> QbSync::removerRecuperacao() { return _pedir("DELETE", QStringLiteral("/recuperacao")); }

// ---------------------------------------------------------------- devices and usage

QCoro::Task<Json> QbSync::registrarSessao(QString aparelhoId, Json linguagens, QString nome, QString versao) {
  Json corpo = {{"aparelho_id", json::u8(aparelhoId)},
                {"nome", json::u8(nome)},
                {"plataforma", "windows"},
                {"versao", json::u8(versao)}};
  // Anything but a filled object is left out, so the service is not sent an empty set of
  // languages.
  if (linguagens.is_object() && !linguagens.empty()) corpo["linguagens"] = std::move(linguagens);
  return _pedir("POST", QStringLiteral("/sessoes"), corpo);
}

QCoro::Task<Json> QbSync::sessoes(QString aparelhoId) {
  OpcoesDoEnvio o;
  // The device id travels as a header, so sobrepor refuses it if it holds a line break. Without an
  // id the header is missing altogether.
  if (!aparelhoId.isEmpty()) o.cabecalhos << cabecalho("x-vexora-aparelho", aparelhoId.toUtf8());
  return _send("GET", _url(QStringLiteral("/sessoes")), std::move(o));
}

QCoro::Task<Json> QbSync::esquecerSessao(QString aparelhoId) {
  return _pedir("DELETE", QStringLiteral("/sessoes/") + segmento(aparelhoId));
}

QCoro::Task<Json> QbSync::atividade() { return _pedir("GET", QStringLiteral("/atividade")); }
QCoro::Task<Json> QbSync::uso() { return _pedir("GET", QStringLiteral("/usage")); }
QCoro::Task<Json> QbSync::usarRedefinicaoUso(QString id) {
  return _pedir("POST", QStringLiteral("/usage/resets/") + segmento(id) + QStringLiteral("/redeem"));
}
QCoro::Task<Json> QbSync::creditos() { return _pedir("GET", QStringLiteral("/creditos")); }
QCoro::Task<Json> QbSync::pagamentos() { return _pedir("GET", QStringLiteral("/payments")); }
QCoro::Task<Json> QbSync::comprovante(QString pagamentoId) {
  return _pedir("GET", QStringLiteral("/payments/") + segmento(pagamentoId) + QStringLiteral("/comprovante"));
}

// Thousands of notices are decoded on a worker, not on the window's thread.
QCoro::Task<Json> QbSync::inbox() {
  OpcoesDoEnvio o;
  // This choice also turns on the depth check in _send.
  o.noTrabalhador = true;
  return _send("GET", _url(QStringLiteral("/inbox")), std::move(o));
}
QCoro::Task<Json> QbSync::marcarLida(QString id) { return _pedir("POST", QStringLiteral("/inbox/") + segmento(id)); }
QCoro::Task<Json> QbSync::marcarTodasLidas() { return _pedir("POST", QStringLiteral("/inbox/lidas")); }

// ---------------------------------------------------------------- connections

QCoro::Task<Json> QbSync::googleEstado() { return _pedir("GET", QStringLiteral("/google")); }
QCoro::Task<Json> QbSync::googleIniciar() { return _pedir("POST", QStringLiteral("/google/iniciar")); }
QCoro::Task<Json> QbSync::googleDesconectar() { return _pedir("DELETE", QStringLiteral("/google")); }
QCoro::Task<Json> QbSync::githubEstado() { return _pedir("GET", QStringLiteral("/github")); }
QCoro::Task<Json> QbSync::githubIniciar() { return _pedir("POST", QStringLiteral("/github/iniciar")); }
QCoro::Task<Json> QbSync::githubDesconectar() { return _pedir("DELETE", QStringLiteral("/github")); }

QCoro::Task<Json> QbSync::whatsappConectar(QString numero, QString phoneNumberId, QString token) {
  return _pedir("POST", QStringLiteral("/whatsapp"),
                Json{{"numero", json::u8(numero)},
                     {"phone_number_id", json::u8(phoneNumberId)},
                     {"token", json::u8(token)}});
}

QCoro::Task<Json> QbSync::whatsappDesconectar(QString phoneNumberId) {
  std::optional<Consulta> q;
  // An empty number id sends no query at all, which differs from sending an empty
  // "phone_number_id".
  if (!phoneNumberId.isEmpty()) q = Consulta{{QStringLiteral("phone_number_id"), phoneNumberId}};
  return _send("DELETE", _url(QStringLiteral("/whatsapp"), q));
}

QCoro::Task<Json> QbSync::whatsappCoexistenciaIniciar() {
  return _pedir("POST", QStringLiteral("/whatsapp/coexistencia/iniciar"));
}
QCoro::Task<Json> QbSync::whatsappCoexistenciaEstado(QString state) {
  return _send("GET", _url(QStringLiteral("/whatsapp/coexistencia/status"), Consulta{{QStringLiteral("state"), state}}));
}

QCoro::Task<Json> QbSync::databaseConectar(QString database, QString engine, QString host, QString label,
                                           QString password, int port, bool ssl, QString username) {
  Json corpo = {{"engine", json::u8(engine)},     {"host", json::u8(host)},         {"port", port},
                {"database", json::u8(database)}, {"username", json::u8(username)}, {"password", json::u8(password)},
                {"ssl", ssl}};
  // A label of blanks counts as none; another one goes without its outer spaces.
  if (!label.trimmed().isEmpty()) corpo["label"] = json::u8(label.trimmed());
  return _pedir("POST", QStringLiteral("/database"), corpo);
}
QCoro::Task<Json> QbSync::databaseDesconectar() { return _pedir("DELETE", QStringLiteral("/database")); }

QCoro::Task<Json> QbSync::emailConectar(QString email, QString imapHost, int imapPort, QString imapSecurity,
                                        QString password, QString smtpHost, int smtpPort, QString smtpSecurity,
                                        QString username) {
  return _pedir("POST", QStringLiteral("/email"),
                Json{{"email", json::u8(email)},
                     {"username", json::u8(username)},
                     {"password", json::u8(password)},
                     {"imap_host", json::u8(imapHost)},
                     {"imap_port", imapPort},
                     {"imap_security", json::u8(imapSecurity)},
                     {"smtp_host", json::u8(smtpHost)},
                     {"smtp_port", smtpPort},
                     {"smtp_security", json::u8(smtpSecurity)}});
}
QCoro::Task<Json> QbSync::emailDesconectar() { return _pedir("DELETE", QStringLiteral("/email")); }

QCoro::Task<Json> QbSync::conectoresEstado() { return _pedir("GET", QStringLiteral("/conectores")); }
QCoro::Task<Json> QbSync::conectorIniciar(QString id) {
  return _pedir("POST", QStringLiteral("/conectores/") + segmento(id) + QStringLiteral("/iniciar"));
}
QCoro::Task<Json> QbSync::conectorDesconectar(QString id) {
  return _pedir("DELETE", QStringLiteral("/conectores/") + segmento(id));
}
QCoro::Task<Json> QbSync::habilidades() { return _pedir("GET", QStringLiteral("/skills")); }
QCoro::Task<Json> QbSync::ligarHabilidade(QString id, bool ligar) {
  return _pedir("POST", QStringLiteral("/skills"), Json{{"id", json::u8(id)}, {"ligar", ligar}});
}

// ---------------------------------------------------------------- cloud SSH

namespace {
// Shared by storing a key and by connecting. The body holds a private key, which is why both
// callers hand it to _send, where the destination is checked before anything leaves.
Json corpoDaNuvem(const ConexaoDaNuvem &c) {
  Json corpo = {{"conexao_id", json::u8(c.conexaoId)},
                {"host", json::u8(c.host)},
                {"porta", c.porta},
                {"usuario", json::u8(c.usuario)},
                {"chave_pem", json::u8(c.chavePem)}};
  // Sent only for a key that has a passphrase.
  if (!c.senhaChave.isEmpty()) corpo["senha_chave"] = json::u8(c.senhaChave);
  return corpo;
}
} // namespace

QCoro::Task<Json> QbSync::nuvemChave(QString conexaoId) {
  QUrl u = _urlNuvem(QStringLiteral("/chave"));
  // _urlNuvem takes no query, so it is set here, with the value encoded as _url would do it.
  u.setQuery(QStringLiteral("conexao_id=") + QString::fromLatin1(QUrl::toPercentEncoding(conexaoId)), QUrl::StrictMode);
  return _send("GET", u);
}
QCoro::Task<Json> QbSync::nuvemGuardarChave(ConexaoDaNuvem c) {
  OpcoesDoEnvio o;
  o.body = corpoDaNuvem(c);
  return _send("POST", _urlNuvem(QStringLiteral("/guardar")), std::move(o));
}
QCoro::Task<Json> QbSync::nuvemLigar(ConexaoDaNuvem c) {
  OpcoesDoEnvio o;
  o.body = corpoDaNuvem(c);
  return _send("POST", _urlNuvem(QStringLiteral("/ligar")), std::move(o));
}
QCoro::Task<Json> QbSync::nuvemDesligar(QString conexaoId) {
  OpcoesDoEnvio o;
  o.body = Json{{"conexao_id", json::u8(conexaoId)}};
  return _send("POST", _urlNuvem(QStringLiteral("/desligar")), std::move(o));
}
QCoro::Task<Json> QbSync::nuvemSessoes() { return _send("GET", _urlNuvem(QStringLiteral("/sessoes"))); }
// Goes under "/qb", unlike the other cloud calls, which go to "/ssh-nuvem" at the root of the
// host.
QCoro::Task<Json> QbSync::nuvemDaCasa() { return _pedir("GET", QStringLiteral("/nuvem")); }

// ---------------------------------------------------------------- borrowed services

QCoro::Task<QList<Json>> QbSync::pesquisarInternet(QString consulta, int limite) {
  // The limit is brought into 1 to 10: asking for 0 results sends 1, and asking for 50 sends 10.
  auto pedido = _pedir("POST", QStringLiteral("/search"),
                       Json{{"query", json::u8(consulta)}, {"limit", std::clamp(limite, 1, 10)}});
  const Json r = co_await pedido;
  QList<Json> resultados;
  for (const Json &e : lista(r, "results"))
    if (e.is_object()) resultados << e;
  co_return resultados;
}

QCoro::Task<Json> QbSync::previaDeLink(QString endereco) {
  OpcoesDoEnvio o;
  // A ceiling of its own for previews: a longer answer fails with kPassouDoLimite while it is
  // still being read.
  o.teto = kTetoDaPrevia;
  // The previewed address is encoded whole, so its own "?" and "&" stay inside the "url" value.
  return _send("GET", _url(QStringLiteral("/link-preview"), Consulta{{QStringLiteral("url"), endereco}}), std::move(o));
}

QCoro::Task<Json> QbSync::aceitarPareamentoExecutor(QString aparelhoId, QString pareamentoId, QString segredo) {
  // The secret goes in the body and not in the address, where only the pairing id appears.
  return _pedir("POST", QStringLiteral("/executor-pairings/") + segmento(pareamentoId) + QStringLiteral("/accept"),
                Json{{"device_id", json::u8(aparelhoId)}, {"secret", json::u8(segredo)}});
}

QCoro::Task<Json> QbSync::concluirTarefaExecutor(QString pareamentoId, QString tarefaId, QString nonce,
                                                 QString ciphertext, QString prova, bool falhou) {
  // The nonce, ciphertext and proof go exactly as handed in; nothing is encrypted or verified
  // here. Both ids are encoded apart, so neither can change the shape of the path.
  return _pedir("POST",
                QStringLiteral("/executor-pairings/") + segmento(pareamentoId) + QStringLiteral("/tasks/") +
                    segmento(tarefaId) + QStringLiteral("/complete"),
                Json{{"nonce", json::u8(nonce)},
                     {"ciphertext", json::u8(ciphertext)},
                     {"proof", json::u8(prova)},
                     {"failed", falhou}});
}

QCoro::Task<Json> QbSync::revogarPareamentoExecutor(QString pareamentoId) {
  return _pedir("DELETE", QStringLiteral("/executor-pairings/") + segmento(pareamentoId));
}

// Each call reports one use with its token counts, and a failure reaches the caller.
// registrarUsoDeRecurso, in contrast, drops its failures.
QCoro::Task<void> QbSync::registrarUsoIaLocal(qint64 entrada, qint64 saida) {
  auto pedido = _pedir("POST", QStringLiteral("/uso-modo"),
                       Json{{"modo", "ia_local"},
                            {"entrada", entrada},
                            {"saida", saida},
                            {"chamadas", 1},
                            {"plataforma", "windows"}});
  co_await pedido;
}

QCoro::Task<void> QbSync::registrarUsoDeRecurso(QString recurso) {
  // Counting a use must not disturb the action being counted, so nothing is thrown from here.
  try {
    auto pedido = _pedir("POST", QStringLiteral("/uso"), Json{{"recurso", json::u8(recurso)}});
    co_await pedido;
  } catch (...) {
  }
}

QCoro::Task<void> QbSync::enviarEvidenciaCoding(Json evidencia) {
  auto pedido = _pedir("POST", QStringLiteral("/telemetry/coding"), std::move(evidencia));
  co_await pedido;
}

// ---------------------------------------------------------------- team and messenger

QCoro::Task<Json> QbSync::equipe(QByteArray verbo, QString subcaminho, std::optional<Json> corpo,
                                 std::optional<Consulta> consulta) {
  OpcoesDoEnvio o;
  o.body = std::move(corpo);
  // The sub-path is joined directly to "/equipe", so it must bring its own leading slash, and ids
  // in it must already be encoded. This differs from push, which adds the slash itself.
  return _send(std::move(verbo), _url(QStringLiteral("/equipe") + subcaminho, consulta), std::move(o));
}

QCoro::Task<Json> QbSync::mensagensComCorpoEscrito(QByteArray verbo, QString subcaminho, QByteArray corpo) {
  OpcoesDoEnvio o;
  // The headers still announce JSON, so these bytes must be a finished JSON text. Passing them
  // ready-made spares building the tree and writing it out again.
  o.corpoEscrito = std::move(corpo);
  return _send(std::move(verbo), _url(QStringLiteral("/mensagens") + subcaminho), std::move(o));
}

QCoro::Task<Json> QbSync::mensagens(QByteArray verbo, QString subcaminho, std::optional<Json> corpo,
                                    std::optional<Consulta> consulta) {
  OpcoesDoEnvio o;
  o.body = std::move(corpo);
  return _send(std::move(verbo), _url(QStringLiteral("/mensagens") + subcaminho, consulta), std::move(o));
}

// ---------------------------------------------------------------- administration


// An administration answer may be tens of megabytes (100,000 accounts are
// some 46 MB): decoded on a worker, so that the window never waits.
QCoro::Task<Json> QbSync::_sendAdmin(QByteArray metodo, QUrl url, std::optional<Json> corpo) {
  OpcoesDoEnvio o;
  o.body = std::move(corpo);
  // Also puts the answer under the depth check: one nested more than kProfundidadeDaAdmin levels
  // deep is reported as malformed.
  o.noTrabalhador = true;
  auto pedido = _send(std::move(metodo), std::move(url), std::move(o));
  Json r = co_await pedido;
  co_return std::move(r);
}
QCoro::Task<Json> QbSync::_pedirAdmin(QByteArray metodo, QString caminho, std::optional<Json> corpo) {
  return _sendAdmin(std::move(metodo), _url(caminho), std::move(corpo));
}

QCoro::Task<Json> QbSync::painel(QString secao) {
  return _pedirAdmin("GET", QStringLiteral("/admin/painel/") + segmento(secao));
}
QCoro::Task<Json> QbSync::acaoPainel(QString secao, QString acao, Json dados) {
  // Null, a list or a single value becomes {}, so "dados" is an object in each request.
  if (!dados.is_object()) dados = Json::object();
  return _pedirAdmin("POST", QStringLiteral("/admin/painel/") + segmento(secao) + QStringLiteral("/acao"),
                Json{{"acao", json::u8(acao)}, {"dados", std::move(dados)}});
}
QCoro::Task<Json> QbSync::relatos(QString origens) {
  return _sendAdmin("GET", _url(QStringLiteral("/admin/relatos"),
                           Consulta{{QStringLiteral("origem"), origens}, {QStringLiteral("limite"), QStringLiteral("60")}}));
}
QCoro::Task<Json> QbSync::decidirRelato(QString id, QString acao) {
  return _pedirAdmin("POST", QStringLiteral("/admin/relatos"), Json{{"id", json::u8(id)}, {"acao", json::u8(acao)}});
}
QCoro::Task<Json> QbSync::adminFeedback(int dias) {
  // The days are brought into 1 to 90: 0 asks for 1, and 365 asks for 90.
  return _sendAdmin("GET", _url(QStringLiteral("/admin/feedback"),
                           Consulta{{QStringLiteral("days"), QString::number(std::clamp(dias, 1, 90))}}));
}
QCoro::Task<Json> QbSync::adminAtividade(int dias) {
  return _sendAdmin("GET", _url(QStringLiteral("/admin/atividade"), Consulta{{QStringLiteral("janela"), QStringLiteral("90")},
                                                                         {QStringLiteral("dias"), QString::number(dias)}}));
}
QCoro::Task<Json> QbSync::adminRelatorioUso(QString ate, QString de, int dias, QString plano) {
  // "dias" is sent even when dates are given; "de", "ate" and "plano" go only when filled.
  Consulta q = {{QStringLiteral("dias"), QString::number(dias)}};
  if (!de.isEmpty()) q << qMakePair(QStringLiteral("de"), de);
  if (!ate.isEmpty()) q << qMakePair(QStringLiteral("ate"), ate);
  if (!plano.isEmpty()) q << qMakePair(QStringLiteral("plano"), plano);
  return _sendAdmin("GET", _url(QStringLiteral("/admin/relatorio-uso"), q));
}
QCoro::Task<Json> QbSync::adminFaturas() {
  return _sendAdmin("GET", _url(QStringLiteral("/admin/faturas"), Consulta{{QStringLiteral("limite"), QStringLiteral("200")}}));
}
QCoro::Task<Json> QbSync::adminContas(QString busca) {
  std::optional<Consulta> q;
  // Without a search text there is no query, and the list is asked for unfiltered.
  if (!busca.isEmpty()) q = Consulta{{QStringLiteral("q"), busca}};
  return _sendAdmin("GET", _url(QStringLiteral("/admin/users"), q));
}
QCoro::Task<Json> QbSync::adminConta(QString id) { return _pedirAdmin("GET", QStringLiteral("/admin/users/") + segmento(id)); }
QCoro::Task<Json> QbSync::adminAjustar(QString id, QString acao, Json valor, Json extra) {
  Json corpo = {{"acao", json::u8(acao)}, {"valor", std::move(valor)}};
  if (extra.is_object())
    for (auto it = extra.begin(); it != extra.end(); ++it) corpo[it.key()] = it.value();
  return _pedirAdmin("POST", QStringLiteral("/admin/users/") + segmento(id), corpo);
}
// Common part of the three paged lists of one account. `sub` brings its own leading slash, an
// empty search or status is left out, and page and limit go as given, without being brought into a
// range.
QCoro::Task<Json> QbSync::_admin3(QString conta, QString sub, QString busca, int limite, int pagina, QString status) {
  Consulta q = {{QStringLiteral("pagina"), QString::number(pagina)}, {QStringLiteral("limite"), QString::number(limite)}};
  if (!busca.isEmpty()) q << qMakePair(QStringLiteral("q"), busca);
  if (!status.isEmpty()) q << qMakePair(QStringLiteral("status"), status);
  return _sendAdmin("GET", _url(QStringLiteral("/admin/users/") + segmento(conta) + sub, q));
}
QCoro::Task<Json> QbSync::adminHistoricoConta(QString id, QString busca, int limite, int pagina, QString status) {
  return _admin3(std::move(id), QStringLiteral("/historico"), std::move(busca), limite, pagina, std::move(status));
}
QCoro::Task<Json> QbSync::adminFaturasConta(QString id, QString busca, int limite, int pagina, QString status) {
  return _admin3(std::move(id), QStringLiteral("/faturas"), std::move(busca), limite, pagina, std::move(status));
}
QCoro::Task<Json> QbSync::adminConversas(QString id, QString busca, int limite, int pagina, QString status) {
  return _admin3(std::move(id), QStringLiteral("/conversas"), std::move(busca), limite, pagina, std::move(status));
}
QCoro::Task<Json> QbSync::adminComprovanteConta(QString id, QString faturaId) {
  return _pedirAdmin("GET", QStringLiteral("/admin/users/") + segmento(id) + QStringLiteral("/faturas/") + segmento(faturaId) +
                           QStringLiteral("/comprovante"));
}
QCoro::Task<Json> QbSync::adminAviso(QString texto, QString titulo) {
  // The destination is fixed at "*"; the method takes no account to address.
  return _pedirAdmin("POST", QStringLiteral("/admin/aviso"),
                Json{{"destino", "*"}, {"titulo", json::u8(titulo)}, {"texto", json::u8(texto)}});
}
QCoro::Task<Json> QbSync::adminAvisos() { return _pedirAdmin("GET", QStringLiteral("/admin/aviso")); }
QCoro::Task<Json> QbSync::adminApagarAviso(QString id) {
  return _pedirAdmin("DELETE", QStringLiteral("/admin/aviso/") + segmento(id));
}
QCoro::Task<Json> QbSync::adminPresentearRedefinicoesUso(QString motivo, int quantidade, QString requestId,
                                                         int validadeDias) {
  // "request_id" comes from the caller and is not made here, so a repeated attempt can carry the
  // same one.
  return _pedirAdmin("POST", QStringLiteral("/admin/usage-resets"),
                Json{{"destino", "todos"},
                     {"quantidade", quantidade},
                     {"validade_dias", validadeDias},
                     {"request_id", json::u8(requestId)},
                     {"motivo", json::u8(motivo)}});
}

// ---------------------------------------------------------------- event stream

std::chrono::milliseconds &QbSync::silencioDosEventos() {
  // One value for the whole program, returned by reference so that it can be changed. lerEventos
  // reads it again before each piece, so a change takes effect at the next wait, even in an open
  // stream.
  static milliseconds silencio = 90s;
  return silencio;
}

namespace {

// Reads the answer as server-sent events and yields one QbEvent for each data line that holds a
// JSON object. Its parameters are taken by value, so they live in the coroutine itself and stay
// valid however long the reader keeps the stream. There is no total deadline; the stream fails
// only when it is silent for too long, is refused or breaks.
QCoro::AsyncGenerator<QbEvent> lerEventos(PedidoHttp pedido, QString chave, std::shared_ptr<Cancelamento> cancelamento) {
  auto envio = enviarEmFluxo(std::move(pedido), std::move(cancelamento));
  std::unique_ptr<RespostaHttp> r = co_await envio;
  if (r->status() >= 400) {
    // Reads at most 1 MiB of the refusal, enough for the service's sentence.
    auto leitura = r->lerTudo(milliseconds(QbSync::silencioDosEventos()), 1 << 20);
    const QByteArray corpo = co_await leitura;
    const LlmException h = LlmException::http(r->status(), corpoDoErro(corpo));
    throw semChave(LlmException(h.mensagem, r->status()), chave);
  }
  DivisorDeLinhas divisor;
  std::vector<std::string> linhas;
  QString nome;
  bool fim = false;
  while (!fim) {
    linhas.clear();
    auto leitura = r->proximoPedaco(QbSync::silencioDosEventos());
    const std::optional<QByteArray> pedaco = co_await leitura;
    if (pedaco) {
      // A piece can end in the middle of a line, so the divider keeps its state from one piece to
      // the next and hands over whole lines.
      divisor.alimentar(*pedaco, linhas);
    } else {
      // The end of the body may leave a last line without a line break. It is collected here and
      // still goes through the loop below, since `fim` is tested only afterwards.
      divisor.terminar(linhas);
      fim = true;
    }
    for (const std::string &linha : linhas) {
      // Lines that start with ":" are comments in this format. They yield nothing, but as a
      // received piece they still start the silence count again.
      if (linha.empty() || linha[0] == ':') continue;
      if (linha.rfind("event:", 0) == 0) {
        // The 6 skips "event:". The name holds for the data lines that follow, until another one
        // replaces it.
        nome = QString::fromUtf8(linha.data() + 6, qsizetype(linha.size() - 6)).trimmed();
        continue;
      }
      if (linha.rfind("data:", 0) != 0) continue;
      const QByteArray dados = QByteArray(linha.data() + 5, qsizetype(linha.size() - 5)).trimmed();
      if (dados.isEmpty()) continue;
      // Each data line is parsed by itself. One that is no JSON object is skipped, so a single bad
      // line does not end the stream.
      std::optional<Json> j = json::ler(dados.toStdString());
      if (!j || !j->is_object()) continue;
      QbEvent e;
      e.nome = nome;
      e.dados = std::move(*j);
      co_yield e;
    }
  }
}

// Fails as it is first read, as a refused connection would.
QCoro::AsyncGenerator<QbEvent> falhaDosEventos(LlmException e) {
  throw e;
  // Never reached, but it makes this function a coroutine. Without it the exception would leave at
  // the call and not at the first read.
  co_return;
}

} // namespace

QCoro::AsyncGenerator<QbEvent> QbSync::eventos(qint64 cursor, std::shared_ptr<Cancelamento> cancelamento) {
  // Built now, read later: the stream must not need this client alive.
  const QUrl url = _url(QStringLiteral("/conversations/events"), Consulta{{QStringLiteral("cursor"), QString::number(cursor)}});
  PedidoHttp p;
  p.url = url;
  // The Accept given here replaces the JSON one from _headers; the other headers, the key among
  // them, stay.
  p.cabecalhos = sobrepor(_headers(), {cabecalho("Accept", "text/event-stream")});
  p.autoridades = _autoridades;
  try {
    conferirDestino(url);
    conferirChave(_chave);
  } catch (const LlmException &e) {
    // A refused address or key is handed over inside the stream, so the reader meets it where it
    // already handles a failed connection.
    return falhaDosEventos(e);
  }
  return lerEventos(std::move(p), _chave, std::move(cancelamento));
}
