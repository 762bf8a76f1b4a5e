/*
 * Moves a provider profile and its key from one device to another, sealed under a short code and
 * carried through an HTTP mailbox or a QR text. The code is stretched with PBKDF2 twice for
 * separate ends: with a fixed salt it names the mailbox, with a random salt it gives the
 * AES-256-GCM key. cifrar builds an envelope whose header is readable but authenticated, and
 * decifrar checks that header before it pays for a derivation. Rendezvous handles the envelope as
 * opaque text that it posts, fetches and deletes by id. Time comparisons on packages go through
 * one replaceable clock.
 */
#include "sync/pareamento.h"

#include "data/base/traducao.h"
#include "llm/http.h"
#include "llm/llm_exception.h"

#include <QCoroFuture>
#include <QUrl>
#include <QtConcurrent>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <cmath>
#include <memory>
#include <stdexcept>

using namespace std::chrono;
using traducao::traduzir;

namespace {

PareamentoErro codigoCurto() {
  return PareamentoErro(PareamentoErro::Tipo::CodigoErrado, traduzir(QStringLiteral("O código tem 8 letras e números.")));
}
// Used both when the tag does not verify and when the opened content cannot be read as a package.
PareamentoErro codigoIncorreto() {
  return PareamentoErro(PareamentoErro::Tipo::CodigoErrado, traduzir(QStringLiteral("Código incorreto.")));
}
PareamentoErro expirado() {
  return PareamentoErro(PareamentoErro::Tipo::PareamentoExpirado,
                        traduzir(QStringLiteral("Este pareamento expirou. Gere outro no computador.")));
}
PareamentoErro outraVersao() {
  return PareamentoErro(PareamentoErro::Tipo::PareamentoIlegivel,
                        traduzir(QStringLiteral("Este pacote veio de outra versão do app.")));
}
PareamentoErro irreconhecivel() {
  return PareamentoErro(PareamentoErro::Tipo::PareamentoIlegivel,
                        traduzir(QStringLiteral("Não reconheci este pacote de pareamento.")));
}

// Frees the cipher context on each way out, including the throws in the middle of sealing or
// opening.
struct LiberarCtx {
  void operator()(EVP_CIPHER_CTX *c) const { EVP_CIPHER_CTX_free(c); }
};
using Ctx = std::unique_ptr<EVP_CIPHER_CTX, LiberarCtx>;

std::optional<qint64> inteiroTruncado(const Json &j, const char *chave) {
  const auto i = j.find(chave);
  if (i == j.end() || !i->is_number()) return std::nullopt;
  const double d = i->get<double>();
  if (!std::isfinite(d) || std::fabs(d) > 9e15) return std::nullopt;
  return qint64(std::trunc(d));
}

QString textoDe(const Json &j, const char *chave) { return json::comoTexto(j, chave, QString()); }

} // namespace

// ---- the package ----------------------------------------------------------------

Pacote Pacote::deProvedor(const ProviderProfile &p, const QString &chave, const QString &origem) {
  // The profile takes a round trip through JSON so that its model lists can be dropped.
  Json j = p.toJson();
  j.erase("models");
  j.erase("model_info");
  Pacote r;
  r.provedor = ProviderProfile::fromJson(j);
  r.chave = chave;
  r.criadoEm = Pareamento::agoraMs();
  // The package lives for two minutes: created at 1'000'000, it expires at 1'120'000, in
  // milliseconds.
  r.expiraEm = r.criadoEm + 120'000;
  r.origem = origem;
  return r;
}

// The model lists are erased here as well, because a Pacote need not have come from deProvedor.
Json Pacote::toJson() const {
  Json p = provedor.toJson();
  p.erase("models");
  p.erase("model_info");
  Json j = Json::object();
  j["provedor"] = std::move(p);
  j["chave"] = json::u8(chave);
  j["criado_em"] = criadoEm;
  j["expira_em"] = expiraEm;
  if (!origem.isEmpty()) j["origem"] = json::u8(origem);
  return j;
}

// Throws when there is no usable profile, but is lenient with the rest: a missing time becomes 0,
// which vencido then reads as long expired.
Pacote Pacote::fromJson(const Json &j) {
  if (!j.is_object()) throw std::runtime_error("pacote");
  const auto p = j.find("provedor");
  if (p == j.end() || !p->is_object()) throw std::runtime_error("pacote sem provedor");
  Pacote r;
  r.provedor = ProviderProfile::fromJson(*p);
  r.chave = textoDe(j, "chave");
  r.origem = textoDe(j, "origem");
  r.criadoEm = inteiroTruncado(j, "criado_em").value_or(0);
  r.expiraEm = inteiroTruncado(j, "expira_em").value_or(0);
  return r;
}

// The comparison is strict, so a package is still good in the very millisecond it expires.
bool Pacote::vencido() const { return expiraEm < Pareamento::agoraMs(); }

// ---- the code -------------------------------------------------------------------

std::function<qint64()> &Pareamento::relogio() {
  // Empty until someone assigns a clock; agoraMs uses the system time meanwhile.
  static std::function<qint64()> r;
  return r;
}

qint64 Pareamento::agoraMs() { return relogio() ? relogio()() : QDateTime::currentMSecsSinceEpoch(); }

QByteArray Pareamento::_aleatorio(int n) {
  QByteArray b(n, Qt::Uninitialized);
  // The buffer starts uninitialised, so a failed fill must throw rather than return whatever bytes
  // it held.
  if (n > 0 && RAND_bytes(reinterpret_cast<unsigned char *>(b.data()), n) != 1)
    throw std::runtime_error("sem fonte aleatória segura");
  return b;
}

QString Pareamento::novoCodigo() {
  // 32 symbols: the low five bits of a byte are uniform.
  const QByteArray b = _aleatorio(8);
  QString c;
  // Each symbol carries 5 bits, so the eight give 40. A byte of 0xE5 masks to 5 and picks the
  // symbol at index 5.
  for (const char x : b) c += kAlfabeto[int(uchar(x) & 31)];
  return c;
}

// Look-alikes are replaced before the alphabet filter: "o" becomes 0, "i" and "l" become 1, "u"
// becomes V. Characters outside the alphabet are dropped without an error, so the result may be
// shorter than the input.
QString Pareamento::normalizar(const QString &texto) {
  QString r;
  for (QChar c : texto.toUpper()) {
    if (c == u'I' || c == u'L') c = u'1';
    else if (c == u'O') c = u'0';
    else if (c == u'U') c = u'V';
    if (kAlfabeto.contains(c)) r += c;
  }
  return r;
}

QString Pareamento::formatar(const QString &texto) {
  const QString n = normalizar(texto);
  // No hyphen before the fifth symbol, so a code still being typed does not end in one.
  if (n.size() < 5) return n;
  return n.left(4) + u'-' + n.mid(4);
}

bool Pareamento::codigoCompleto(const QString &texto) { return normalizar(texto).size() == 8; }

// Gives the one spelling that is fed to the derivation, so a code typed in lower case or with
// look-alikes still yields the same key. Anything but eight symbols is refused before that costly
// step.
QString Pareamento::_exigirCodigo(const QString &texto) {
  const QString n = normalizar(texto);
  if (n.size() != 8) throw codigoCurto();
  return n;
}

// Holds both code and envelope, which is all decifrar needs. The colon can separate them because
// the base64url envelope never contains one.
QString Pareamento::textoDoQr(const QString &codigo, const QString &envelope) {
  return QStringLiteral("vexorapair:1:") + normalizar(codigo) + u':' + envelope;
}

// ---- base64 and the primitives ------------------------------------------------------

QString Pareamento::_paraB64(const QByteArray &bytes) {
  // The URL alphabet without padding lets the same text serve as a path segment, as the mailbox id
  // does.
  return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QByteArray Pareamento::_deB64(const QString &texto) {
  QByteArray t = texto.toLatin1();
  if (texto.size() != t.size()) throw std::runtime_error("base64 inválido");
  // Restores the padding _paraB64 left out: a 16-byte salt is 22 characters long and gets two "=",
  // a 12-byte nonce is 16 long and gets none.
  t.append(QByteArray((4 - t.size() % 4) % 4, '='));
  // Without the abort flag Qt would skip illegal characters and return altered bytes instead of an
  // error.
  const auto r = QByteArray::fromBase64Encoding(t, QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
  if (!r) throw std::runtime_error("base64 inválido");
  return *r;
}

QByteArray Pareamento::_pbkdf2(const QByteArray &senha, const QByteArray &sal, int iteracoes) {
  // 32 bytes, the key size of AES-256; idDaCaixa uses only the first 12.
  QByteArray saida(32, Qt::Uninitialized);
  if (PKCS5_PBKDF2_HMAC(senha.constData(), int(senha.size()), reinterpret_cast<const unsigned char *>(sal.constData()),
                        int(sal.size()), iteracoes, EVP_sha256(), 32,
                        reinterpret_cast<unsigned char *>(saida.data())) != 1)
    throw std::runtime_error("PBKDF2 falhou");
  return saida;
}

QCoro::Task<QByteArray> Pareamento::_derivar(QString codigo, QByteArray sal, int iteracoes) {
  const QByteArray senha = codigo.toUtf8();
  // A derivation takes a noticeable time: never on the UI thread.
  QFuture<QByteArray> f = QtConcurrent::run([senha, sal, iteracoes] { return _pbkdf2(senha, sal, iteracoes); });
  const QByteArray chave = co_await f;
  co_return chave;
}

// The header as bytes for the GCM tag to cover, so that changing the expiry or the iteration count
// in an envelope makes opening fail. Both sides must produce identical bytes: field order,
// separators and number format are part of the format. Salt and nonce go in as their base64 text,
// not decoded.
QByteArray Pareamento::_aad(const Cabecalho &c) {
  return kRotuloDoAad + QString::number(c.v).toUtf8() + '|' + c.k.toUtf8() + '|' + QByteArray::number(c.it) + '|' +
         c.s.toUtf8() + '|' + c.n.toUtf8() + '|' + QByteArray::number(c.x);
}

// Returns the ciphertext followed by the 16-byte tag. GCM does not pad, so 34 bytes of input give
// 50 of output.
QByteArray Pareamento::_selar(const QByteArray &chave, const QByteArray &nonce, const QByteArray &aad,
                              const QByteArray &claro) {
  Ctx ctx(EVP_CIPHER_CTX_new());
  int n = 0;
  QByteArray saida(claro.size() + 16, Qt::Uninitialized);
  auto *o = reinterpret_cast<unsigned char *>(saida.data());
  // The order matters to OpenSSL: cipher, then nonce length, then key and nonce, then the
  // additional data (passed with a null output), and the plaintext last.
  if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, int(nonce.size()), nullptr) != 1 ||
      EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, reinterpret_cast<const unsigned char *>(chave.constData()),
                         reinterpret_cast<const unsigned char *>(nonce.constData())) != 1 ||
      EVP_EncryptUpdate(ctx.get(), nullptr, &n, reinterpret_cast<const unsigned char *>(aad.constData()), int(aad.size())) != 1 ||
      EVP_EncryptUpdate(ctx.get(), o, &n, reinterpret_cast<const unsigned char *>(claro.constData()), int(claro.size())) != 1)
    throw std::runtime_error("AES-GCM falhou");
  int fim = 0;
  // The tag exists only once the encryption is finalised, so it is read after that call and placed
  // behind the ciphertext.
  if (EVP_EncryptFinal_ex(ctx.get(), o + n, &fim) != 1 ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, 16, o + claro.size()) != 1)
    throw std::runtime_error("AES-GCM falhou");
  return saida;
}

// Reverse of _selar: 50 sealed bytes split into 34 of ciphertext and 16 of tag.
QByteArray Pareamento::_abrir(const QByteArray &chave, const QByteArray &nonce, const QByteArray &aad,
                              const QByteArray &selado) {
  // At least one byte must come before the tag; the check also keeps the size below from going
  // negative.
  if (selado.size() <= 16) throw std::runtime_error("curto");
  const qsizetype tamanho = selado.size() - 16;
  Ctx ctx(EVP_CIPHER_CTX_new());
  int n = 0;
  QByteArray saida(tamanho, Qt::Uninitialized);
  QByteArray etiqueta = selado.right(16);
  auto *o = reinterpret_cast<unsigned char *>(saida.data());
  if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, int(nonce.size()), nullptr) != 1 ||
      EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, reinterpret_cast<const unsigned char *>(chave.constData()),
                         reinterpret_cast<const unsigned char *>(nonce.constData())) != 1 ||
      EVP_DecryptUpdate(ctx.get(), nullptr, &n, reinterpret_cast<const unsigned char *>(aad.constData()), int(aad.size())) != 1 ||
      EVP_DecryptUpdate(ctx.get(), o, &n, reinterpret_cast<const unsigned char *>(selado.constData()), int(tamanho)) != 1 ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, 16, etiqueta.data()) != 1)
    throw std::runtime_error("AES-GCM falhou");
  int fim = 0;
  // Until this call succeeds the decrypted bytes are unverified, so they are returned only after
  // it. A wrong key, a changed header or changed ciphertext all end here.
  if (EVP_DecryptFinal_ex(ctx.get(), o + n, &fim) != 1) throw std::runtime_error("etiqueta");
  return saida;
}

// ---- sealing and opening ------------------------------------------------------------

QCoro::Task<QString> Pareamento::idDaCaixa(QString codigo) {
  const QString c = _exigirCodigo(codigo);
  // The salt is fixed so that both devices reach the same id from the code alone. Changing it or
  // the iteration count would make them look in different boxes.
  auto derivacao = _derivar(c, kSalDaCaixa, kIteracoes);
  const QByteArray chave = co_await derivacao;
  // 12 bytes become exactly 16 characters, with no padding to drop.
  co_return _paraB64(chave.left(12));
}

QCoro::Task<QString> Pareamento::cifrar(Pacote pacote, QString codigo) {
  const QString c = _exigirCodigo(codigo);
  const QByteArray claro = QByteArray::fromStdString(json::texto(pacote.toJson()));
  // GCM must not repeat a nonce under one key. A fresh salt gives each envelope its own key even
  // if the code is reused, and the nonce is fresh as well.
  const QByteArray sal = _aleatorio(16);
  const QByteArray nonce = _aleatorio(12);
  Cabecalho h;
  h.k = kAlgoritmo;
  h.it = kIteracoes;
  h.s = _paraB64(sal);
  h.n = _paraB64(nonce);
  // The expiry is also put in the readable header, so the receiver can refuse an old envelope
  // without deriving a key.
  h.x = pacote.expiraEm;
  auto derivacao = _derivar(c, sal, kIteracoes);
  const QByteArray chave = co_await derivacao;
  const QByteArray selado = _selar(chave, nonce, _aad(h), claro);
  Json env = Json::object();
  // Must agree with the version _aad takes from Cabecalho, which neither cifrar nor decifrar
  // assigns.
  env["v"] = 1;
  env["k"] = json::u8(h.k);
  env["it"] = h.it;
  env["s"] = json::u8(h.s);
  env["n"] = json::u8(h.n);
  env["x"] = h.x;
  env["c"] = json::u8(_paraB64(selado));
  // The ciphertext is base64-encoded twice, here and inside the JSON, so 900 sealed bytes become
  // 1200 characters and then 1600, plus the header. This counts towards kMaiorEnvelope on the
  // receiving side.
  co_return _paraB64(QByteArray::fromStdString(json::texto(env)));
}

QCoro::Task<Pacote> Pareamento::decifrar(QString envelope, QString codigo) {
  const QString c = _exigirCodigo(codigo);
  const QString texto = envelope.trimmed();
  // The size is checked before decoding, so an oversized paste costs neither a decode nor a JSON
  // parse.
  if (texto.size() > kMaiorEnvelope) throw irreconhecivel();
  Cabecalho h;
  QByteArray selado;
  {
    std::optional<Json> j;
    try {
      const QByteArray bruto = _deB64(texto);
      j = json::ler(bruto.toStdString());
    } catch (const std::exception &) {
      throw irreconhecivel();
    }
    if (!j || !j->is_object()) throw irreconhecivel();
    const auto v = j->find("v");
    if (v == j->end() || !v->is_number()) throw outraVersao();
    // An empty optional also differs from 1, so an out-of-range version is refused along with the
    // other numbers.
    if (inteiroTruncado(*j, "v") != 1) throw outraVersao();
    const auto cc = j->find("c");
    const std::optional<qint64> it = inteiroTruncado(*j, "it");
    const std::optional<qint64> x = inteiroTruncado(*j, "x");
    // A missing field is told apart from a different version, which has been ruled out above.
    if (cc == j->end() || !it || !x) throw irreconhecivel();
    try {
      selado = _deB64(textoDe(*j, "c"));
    } catch (const std::exception &) {
      throw irreconhecivel();
    }
    h.k = textoDe(*j, "k");
    h.s = textoDe(*j, "s");
    h.n = textoDe(*j, "n");
    h.it = *it;
    h.x = *x;
  }
  // Refused before any derivation.
  if (h.x < agoraMs()) throw expirado();
  // The iteration count comes from the envelope. Its upper bound limits how long a derivation can
  // run and makes the later cast to int lossless.
  if (h.k != kAlgoritmo || h.it < 1000 || h.it > 2'000'000) throw irreconhecivel();
  QByteArray sal, nonce;
  try {
    sal = _deB64(h.s);
    nonce = _deB64(h.n);
  } catch (const std::exception &) {
    throw irreconhecivel();
  }
  // Sizes are settled before the derivation, since these failures mean a malformed package and not
  // a mistyped code.
  if (nonce.size() != 12 || selado.size() <= 16) throw irreconhecivel();
  auto derivacao = _derivar(c, sal, int(h.it));
  const QByteArray chave = co_await derivacao;
  QByteArray claro;
  try {
    // _aad is given the header strings exactly as received, so the tag is checked against what the
    // sender wrote.
    claro = _abrir(chave, nonce, _aad(h), selado);
  } catch (const std::exception &) {
    throw codigoIncorreto();
  }
  Pacote p;
  try {
    const std::optional<Json> j = json::ler(claro.toStdString());
    if (!j) throw std::runtime_error("json");
    p = Pacote::fromJson(*j);
  } catch (const std::exception &) {
    throw codigoIncorreto();
  }
  // Checked again on the sealed expiry, since time has passed during the derivation; cifrar writes
  // the same value in both places.
  if (p.vencido()) throw expirado();
  co_return p;
}

// ---- the mailbox ----------------------------------------------------------------------

Rendezvous::Rendezvous(QString base) : _base(std::move(base)) {}

// Returned by reference, so an assignment changes the limit of requests started afterwards.
milliseconds &Rendezvous::limite() {
  static milliseconds l{20'000};
  return l;
}

// Trims the base and strips trailing slashes: a base ending in "//" with the id "abc" ends in
// "/qb/pareamento/abc". With an empty id the address is the collection that publicar posts to.
QUrl Rendezvous::_url(const QString &caminho) const {
  QString b = _base.trimmed();
  while (b.endsWith(u'/')) b.chop(1);
  b += QStringLiteral("/qb/pareamento");
  if (!caminho.isEmpty()) b += u'/' + caminho;
  return QUrl(b);
}

// A success whose body is not a JSON object yields an empty one, and the callers deal with the
// absent fields. Outside 200 to 299 it throws, with the service's message when there is one and a
// general sentence otherwise.
Json Rendezvous::_corpo(int status, const QByteArray &resposta) {
  std::optional<Json> j = json::ler(resposta.toStdString());
  const Json o = j && j->is_object() ? *j : Json::object();
  if (status >= 200 && status <= 299) return o;
  const auto e = o.find("error");
  const Json erro = e != o.end() && e->is_object() ? *e : Json::object();
  QString m = json::comoTexto(erro, "message", QString());
  if (m.isEmpty()) m = traduzir(QStringLiteral("O servidor de pareamento não respondeu."));
  throw RendezvousErro(m, json::comoTexto(erro, "type", QString()), status);
}

QCoro::Task<Json> Rendezvous::_pedir(QByteArray metodo, QString id, QByteArray corpo) {
  const QUrl url = _url(id);
  // QUrl accepts addresses without a host or with other schemes, so both are checked before
  // anything is sent.
  if (!url.isValid() || url.host().isEmpty() || (url.scheme() != u"https" && url.scheme() != u"http"))
    throw std::runtime_error("endereço do pareamento inválido");
  PedidoHttp p;
  p.metodo = metodo;
  p.url = url;
  p.cabecalhos = {cabecalho("Accept", "application/json")};
  if (!corpo.isEmpty()) p.cabecalhos << cabecalho("Content-Type", "application/json");
  p.corpo = std::move(corpo);
  const milliseconds prazo = limite();
  // One deadline covers the whole exchange. If 15 of the 20 seconds are gone, the next piece may
  // take only the remaining 5, so a service that trickles data cannot stretch the request.
  const auto fim = steady_clock::now() + prazo;
  // A connection of its own, which never sends a request twice; a silent
  // service gives up within the limit.
  auto envio = enviarEmFluxo(std::move(p), {}, prazo);
  const std::unique_ptr<RespostaHttp> r = co_await envio;
  QByteArray resposta;
  while (true) {
    const milliseconds resta = duration_cast<milliseconds>(fim - steady_clock::now());
    if (resta.count() <= 0) throw LlmException(QStringLiteral("O servidor de pareamento demorou demais."));
    auto leitura = r->proximoPedaco(resta);
    const std::optional<QByteArray> pedaco = co_await leitura;
    if (!pedaco) break;
    // Checked before appending, so the buffer never exceeds the cap. Twice the largest envelope
    // leaves room for the JSON around the token.
    if (resposta.size() + pedaco->size() > 2 * Pareamento::kMaiorEnvelope)
      throw LlmException(QStringLiteral("Resposta grande demais do servidor de pareamento."));
    resposta += *pedaco;
  }
  co_return _corpo(r->status(), resposta);
}

QCoro::Task<QDateTime> Rendezvous::publicar(QString envelope, QString id) {
  const QByteArray corpo = QByteArray::fromStdString(json::texto(Json{{"id", json::u8(id)}, {"token", json::u8(envelope)}}));
  auto pedido = _pedir("POST", QString(), corpo);
  const Json r = co_await pedido;
  // The service answers in seconds, unlike the milliseconds inside the package. A missing value
  // becomes 0, that is the start of 1970.
  co_return QDateTime::fromSecsSinceEpoch(json::inteiro(r, "expira_em", 0));
}

QCoro::Task<QString> Rendezvous::buscar(QString id) {
  auto pedido = _pedir("GET", id, {});
  const Json r = co_await pedido;
  const QString token = json::comoTexto(r, "token", QString());
  // A success without a token is turned into an error here, so the caller never gets an empty
  // envelope to open.
  if (token.isEmpty()) throw RendezvousErro(traduzir(QStringLiteral("pacote vazio")), QStringLiteral("pairing_empty"), 200);
  co_return token;
}

QCoro::Task<void> Rendezvous::apagar(QString id) {
  // Swallows each failure, an invalid address included, so the caller cannot learn whether the box
  // was really removed.
  try {
    auto pedido = _pedir("DELETE", id, {});
    co_await pedido;
  } catch (...) {
    // Left to expire on the service.
  }
}
