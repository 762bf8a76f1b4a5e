/*
 * Carries the messenger actions, such as sending, marking as read and opening a conversation, to
 * the service as requests under an account's path, and reads the answers back into the program's
 * types. Mensageiros::de() picks the messenger by channel, and the shared Mensageiro methods build
 * the path with caminhoBase() and the body as JSON. Sends end in mensagemDaResposta(), which
 * demands the stored message in the answer. Attachments take another route for the body:
 * corpoComBase64() writes its bytes directly.
 */
#include "mensagens/mensageiros.h"

#include "data/base/erros.h"
#include "mensagens/mensagens_api.h"

using namespace std::chrono_literals;

// The body {"dados": base64, ...rest} written once: the base64 goes straight
// into the request's own bytes (a 16 MiB file would otherwise be held in
// base64 three times more: in the JSON value, its text and the request).
// Base64 needs no escaping, so the text is what the JSON writer gives.
QByteArray corpoComBase64(const QByteArray &b, const Json &resto) {
  // `resto` must be a JSON object, since its first character is dropped as "{", and must not have
  // a "dados" member of its own, or the key would appear twice.
  static constexpr char kAlfabeto[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  const std::string depois = json::texto(resto);  // "{...}"
  // Read as unsigned: with a signed char, a byte from 0x80 up would widen to a negative number and
  // spoil the bits of its neighbours.
  const auto *d = reinterpret_cast<const unsigned char *>(b.constData());
  const size_t n = size_t(b.size());
  static constexpr char kAbre[] = "{\"dados\":\"";
  // Opening, base64, its closing quote, then the rest's members after a
  // comma in place of its "{" (or only "}" for an empty rest).
  const bool membros = depois.size() > 2;
  // The exact final length. Five bytes with the rest {"a":1} take 10 for the opening, 8 of base64,
  // 1 quote and 7 for the rest, whose "{" gives its place to the comma: 26 in all. An empty rest
  // adds just "}", so 20.
  const qsizetype tamanho = qsizetype(sizeof kAbre - 1 + (n + 2) / 3 * 4 + 1 + (membros ? depois.size() : 1));
  // The buffer starts with undefined content, so the steps below must fill every byte; the
  // assertion at the end checks that they did.
  QByteArray s(tamanho, Qt::Uninitialized);
  char *o = s.data();
  o = std::copy_n(kAbre, sizeof kAbre - 1, o);
  size_t i = 0;
  // Three bytes become four characters of 6 bits: "Man" is 0x4D616E and gives "TWFu". Written as i
  // + 2 < n because n - 2 would wrap around for an unsigned n below 2.
  for (; i + 2 < n; i += 3, o += 4) {
    const quint32 v = (quint32(d[i]) << 16) | (quint32(d[i + 1]) << 8) | d[i + 2];
    o[0] = kAlfabeto[(v >> 18) & 63];
    o[1] = kAlfabeto[(v >> 12) & 63];
    o[2] = kAlfabeto[(v >> 6) & 63];
    o[3] = kAlfabeto[v & 63];
  }
  // One or two bytes left over are padded to a full group: "M" gives "TQ==" and "Ma" gives "TWE=".
  if (i < n) {
    const quint32 v = (quint32(d[i]) << 16) | (i + 1 < n ? quint32(d[i + 1]) << 8 : 0);
    o[0] = kAlfabeto[(v >> 18) & 63];
    o[1] = kAlfabeto[(v >> 12) & 63];
    o[2] = i + 1 < n ? kAlfabeto[(v >> 6) & 63] : '=';
    o[3] = '=';
    o += 4;
  }
  *o++ = '"';
  if (membros) {
    *o++ = ',';
    // Copies from after the "{" up to and including the final "}", which closes the whole body.
    o = std::copy(depois.begin() + 1, depois.end(), o);
  } else {
    *o++ = '}';
  }
  Q_ASSERT(o == s.data() + s.size());
  return s;
}

namespace {

// Throws when the answer has no message object, so a send never returns an empty MensagemMsg that
// could be stored as real.
MensagemMsg mensagemDaResposta(const Json &r) {
  const auto it = r.find("mensagem");
  if (it == r.end() || !it->is_object()) throw ErroDeEstado(QStringLiteral("O servidor não devolveu a mensagem enviada."));
  return MensagemMsg::deEvento(*it);
}

} // namespace

// For display only: digits on a phone channel gain a plus sign, "1234" becoming "+1234". Requests
// keep using the bare id.
QString Mensageiro::idMostrado(const QString &conversaId) const {
  return usaTelefone() && soDigitos(conversaId) ? u'+' + conversaId : conversaId;
}

QString Mensageiro::caminhoBase(const QString &contaId, const QString &conversaId) {
  return MensagensApi::caminhoDaConta(contaId) + QStringLiteral("/conversa/") + QbSync::segmento(conversaId);
}

// "responde_a" and "pela_ia" are left out when they do not apply, not sent as empty or false. As
// in the other tasks here, the parameters are copies that stay valid while the request is pending.
QCoro::Task<MensagemMsg> Mensageiro::enviarTexto(ContaMensageiro conta, QString conversa, QString texto,
                                                 QString aparelho, bool pelaIa, QString respondeA) {
  Json corpo{{"texto", json::u8(texto)}};
  if (!respondeA.isEmpty()) corpo["responde_a"] = json::u8(respondeA);
  if (pelaIa) corpo["pela_ia"] = true;
  corpo["aparelho"] = json::u8(aparelho);
  auto pedido = MensagensApi::pedir("POST", caminhoBase(conta.id(), conversa) + QStringLiteral("/texto"),
                                    OpcoesDeMensagens{std::move(corpo), {}, {}});
  const Json r = co_await pedido;
  co_return mensagemDaResposta(r);
}

QCoro::Task<MensagemMsg> Mensageiro::enviarAnexo(ContaMensageiro conta, QString conversa, QByteArray bytes,
                                                 QString aparelho, QString legenda, QString mime, QString nome,
                                                 bool voz) {
  Json corpo = Json::object();
  corpo["tipo"] = json::u8(mime);
  corpo["nome"] = json::u8(nome);
  corpo["legenda"] = json::u8(legenda);
  if (voz) corpo["voz"] = true;
  corpo["aparelho"] = json::u8(aparelho);
  OpcoesDeMensagens o;
  // The body goes as finished bytes in `corpoEscrito` and not as a Json value, which avoids
  // holding the file's base64 several times.
  o.corpoEscrito = corpoComBase64(bytes, corpo);
  // A whole file travels in this request, so it sets its own time limit; the text, template and
  // other calls here leave that option untouched.
  o.prazo = 90s;
  auto pedido = MensagensApi::pedir("POST", caminhoBase(conta.id(), conversa) + QStringLiteral("/anexo"), std::move(o));
  const Json r = co_await pedido;
  co_return mensagemDaResposta(r);
}

// `previa` goes along with the template's name, language and variables. Variables that are not a
// list are sent as an empty one, so the field always has the same type.
QCoro::Task<MensagemMsg> Mensageiro::enviarModelo(ContaMensageiro conta, QString conversa, QString aparelho,
                                                  QString idioma, QString nome, QString previa, Json variaveis) {
  Json corpo{{"nome", json::u8(nome)},
             {"idioma", json::u8(idioma)},
             {"variaveis", variaveis.is_array() ? variaveis : Json::array()},
             {"previa", json::u8(previa)},
             {"aparelho", json::u8(aparelho)}};
  auto pedido = MensagensApi::pedir("POST", caminhoBase(conta.id(), conversa) + QStringLiteral("/modelo"),
                                    OpcoesDeMensagens{std::move(corpo), {}, {}});
  const Json r = co_await pedido;
  co_return mensagemDaResposta(r);
}

// Tolerant of the answer's shape: a missing or wrong "modelos" gives an empty list and entries
// that are not objects are skipped, while `aviso` is kept in either case.
QCoro::Task<ModelosDaConta> Mensageiro::modelos(ContaMensageiro conta) {
  auto pedido = MensagensApi::pedir("GET", MensagensApi::caminhoDaConta(conta.id()) + QStringLiteral("/modelos"));
  const Json r = co_await pedido;
  ModelosDaConta m;
  m.aviso = json::comoTexto(r, "aviso", QString());
  const auto it = r.find("modelos");
  if (it != r.end() && it->is_array())
    for (const Json &x : *it)
      if (x.is_object()) m.modelos << x;
  co_return m;
}

// Returns the id of the conversation as the service names it, or an empty text when the answer has
// none, which callers have to test.
QCoro::Task<QString> Mensageiro::novaConversa(ContaMensageiro conta, QString numero) {
  auto pedido = MensagensApi::pedir("POST", MensagensApi::caminhoDaConta(conta.id()) + QStringLiteral("/conversas"),
                                    OpcoesDeMensagens{Json{{"numero", json::u8(numero)}}, {}, {}});
  const Json r = co_await pedido;
  co_return json::comoTexto(r, "conversa", QString());
}

// The answer's content is not used, but the request is still awaited so that its failure reaches
// the caller.
QCoro::Task<void> Mensageiro::marcarLida(ContaMensageiro conta, QString conversa, QString ultima, QString aparelho) {
  auto pedido = MensagensApi::pedir("POST", caminhoBase(conta.id(), conversa) + QStringLiteral("/lida"),
                                    OpcoesDeMensagens{Json{{"ultima", json::u8(ultima)}, {"aparelho", json::u8(aparelho)}},
                                                      {}, {}});
  co_await pedido;
}

QCoro::Task<QByteArray> Mensageiro::baixarMidia(ContaMensageiro conta, QString midiaId) {
  auto busca = MensagensApi::baixarMidia(conta.id(), midiaId);
  QByteArray r = co_await busca;
  co_return r;
}

// The messengers with a class of their own. The objects are created once and shared by all
// callers, so they should hold no state of a single account or conversation; a new channel is
// added to this list.
const QList<std::shared_ptr<Mensageiro>> &Mensageiros::registro() {
  static const QList<std::shared_ptr<Mensageiro>> r{std::make_shared<MensageiroWhatsapp>()};
  return r;
}

// Never null: an unregistered channel gets a new MensageiroGenerico on each call, so callers can
// use the result at once but should not compare pointers.
std::shared_ptr<Mensageiro> Mensageiros::de(const QString &canal) {
  for (const auto &m : registro())
    if (m->canal() == canal) return m;
  return std::make_shared<MensageiroGenerico>(canal);
}
