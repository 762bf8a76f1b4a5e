/*
 * Answers messenger requests from tables held in memory and delivers events to devices as sealed
 * envelopes through a long-polled queue. A request enters at atender, which matches path segments
 * and method, reads or changes those tables, and answers through the given responder, either at
 * once or later from a timer. An event enters at injetar, which seals it with selar for a device's
 * key; _enfileirar appends it to that device's queue and _responderFila wakes a waiting poll.
 * Sending an event does not remove it: a device registers its key, polls, then confirms ids to
 * empty its queue. Nothing is locked, so calls belong on the object's own thread.
 */
#include "tools/servico/mensageiro_falso.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QTimer>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/kdf.h>
#include <openssl/rand.h>

namespace {

QByteArray js(const QJsonObject &o) { return QJsonDocument(o).toJson(QJsonDocument::Compact); }

MensageiroFalso::Saida ok(const QJsonObject &o) { return {200, js(o)}; }
// Error bodies have one shape, {"error":{"type":...,"message":...}}, and the type is the part that
// tells apart refusals sharing a status, such as the several 400 answers below.
MensageiroFalso::Saida erro(int status, const QString &tipo, const QString &mensagem) {
  return {status, js({{QStringLiteral("error"),
                       QJsonObject{{QStringLiteral("type"), tipo}, {QStringLiteral("message"), mensagem}}}})};
}
// One 404 serves unknown routes, accounts the person does not hold and media ids with no bytes, so
// a caller cannot tell these cases apart by the body.
MensageiroFalso::Saida naoHa() { return erro(404, QStringLiteral("not_found"), QStringLiteral("Não encontrado.")); }

QString b64url(const QByteArray &b) {
  return QString::fromLatin1(b.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// The service's half of the envelope: an ephemeral X25519 key, HKDF-SHA-256
// with the label as salt and "fila|<device>" as info, AES-256-GCM with the
// device id as associated data.
QByteArray chaveEfemera(QByteArray &publica, const QByteArray &publicaDoAparelho) {
  // A fresh key pair is made on every call, so sealing the same text twice gives different
  // envelopes. The private half is freed before returning; the public half leaves through
  // `publica`, since the receiver needs it to reach the same secret.
  EVP_PKEY *efemera = nullptr;
  EVP_PKEY_CTX *g = EVP_PKEY_CTX_new_id(EVP_PKEY_X25519, nullptr);
  EVP_PKEY_keygen_init(g);
  EVP_PKEY_keygen(g, &efemera);
  EVP_PKEY_CTX_free(g);
  publica.resize(32);
  size_t n = 32;
  EVP_PKEY_get_raw_public_key(efemera, reinterpret_cast<unsigned char *>(publica.data()), &n);
  EVP_PKEY *par = EVP_PKEY_new_raw_public_key(EVP_PKEY_X25519, nullptr,
                                              reinterpret_cast<const unsigned char *>(publicaDoAparelho.constData()), 32);
  QByteArray comum(32, '\0');
  // `n` is both input and output for OpenSSL: it must hold the buffer's capacity before each call
  // and receives the length written, so it is set again before the derivation.
  n = 32;
  EVP_PKEY_CTX *d = EVP_PKEY_CTX_new(efemera, nullptr);
  // The chain stops at the first failure, and a peer key OpenSSL could not load ends it before any
  // derivation. The frees below run on either path, and failure is reported as an empty array.
  const bool okAcordo = par && EVP_PKEY_derive_init(d) == 1 && EVP_PKEY_derive_set_peer(d, par) == 1 &&
                        EVP_PKEY_derive(d, reinterpret_cast<unsigned char *>(comum.data()), &n) == 1;
  EVP_PKEY_CTX_free(d);
  EVP_PKEY_free(par);
  EVP_PKEY_free(efemera);
  return okAcordo ? comum : QByteArray();
}

QByteArray hkdf(const QByteArray &segredo, const QByteArray &sal, const QByteArray &info) {
  EVP_KDF *kdf = EVP_KDF_fetch(nullptr, "HKDF", nullptr);
  EVP_KDF_CTX *c = EVP_KDF_CTX_new(kdf);
  // The parameter constructors take non-const pointers and keep them without copying the bytes, so
  // these local copies must outlive the derive call that reads them.
  QByteArray s = segredo, sl = sal, i = info;
  OSSL_PARAM p[] = {OSSL_PARAM_construct_utf8_string(OSSL_KDF_PARAM_DIGEST, const_cast<char *>("SHA256"), 0),
                    OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_KEY, s.data(), size_t(s.size())),
                    OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_SALT, sl.data(), size_t(sl.size())),
                    OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_INFO, i.data(), size_t(i.size())),
                    OSSL_PARAM_construct_end()};
  QByteArray r(32, '\0');
  EVP_KDF_derive(c, reinterpret_cast<unsigned char *>(r.data()), 32, p);
  EVP_KDF_CTX_free(c);
  EVP_KDF_free(kdf);
  return r;
}

// Returns the ciphertext with its 16-byte tag appended, so the result is 16 bytes longer than
// `claro`: 12 bytes in, 28 out. The key must be 32 bytes and the nonce 12, as their lengths are
// not checked here.
QByteArray gcm(const QByteArray &chave, const QByteArray &nonce, const QByteArray &claro, const QByteArray &extra) {
  EVP_CIPHER_CTX *c = EVP_CIPHER_CTX_new();
  EVP_EncryptInit_ex(c, EVP_aes_256_gcm(), nullptr, nullptr, nullptr);
  // The nonce length has to be set after the cipher is chosen and before the nonce is loaded,
  // which is why initialisation takes two calls.
  EVP_CIPHER_CTX_ctrl(c, EVP_CTRL_GCM_SET_IVLEN, 12, nullptr);
  EVP_EncryptInit_ex(c, nullptr, nullptr, reinterpret_cast<const unsigned char *>(chave.constData()),
                     reinterpret_cast<const unsigned char *>(nonce.constData()));
  int n = 0;
  // A null output buffer marks this input as associated data: it is covered by the tag but adds
  // nothing to the ciphertext. It must come before the plaintext. The count left in `n` is
  // overwritten by the next update.
  EVP_EncryptUpdate(c, nullptr, &n, reinterpret_cast<const unsigned char *>(extra.constData()), int(extra.size()));
  QByteArray saida(claro.size() + 16, '\0');
  EVP_EncryptUpdate(c, reinterpret_cast<unsigned char *>(saida.data()), &n,
                    reinterpret_cast<const unsigned char *>(claro.constData()), int(claro.size()));
  int fim = 0;
  EVP_EncryptFinal_ex(c, reinterpret_cast<unsigned char *>(saida.data()) + n, &fim);
  // The tag exists only after the final call, and goes right behind the ciphertext, which in GCM
  // is as long as the plaintext.
  EVP_CIPHER_CTX_ctrl(c, EVP_CTRL_GCM_GET_TAG, 16, saida.data() + claro.size());
  EVP_CIPHER_CTX_free(c);
  return saida;
}

QByteArray aleatorios(int n) {
  QByteArray r(n, '\0');
  RAND_bytes(reinterpret_cast<unsigned char *>(r.data()), n);
  return r;
}

} // namespace

MensageiroFalso::MensageiroFalso(QObject *parent) : QObject(parent) {}
MensageiroFalso::~MensageiroFalso() = default;

qint64 MensageiroFalso::_agora() const { return agoraS ? agoraS() : QDateTime::currentSecsSinceEpoch(); }

// Envelope layout before base64url: 32 bytes of ephemeral public key, 12 of nonce, the ciphertext,
// 16 of tag. A 12-byte event therefore makes 32 + 12 + 12 + 16 = 72 bytes, or 96 characters. The
// device id enters both the key derivation and the associated data, so an envelope opens only
// under the id it was sealed for.
QString MensageiroFalso::selar(const QString &aparelho, const QByteArray &publica, const QByteArray &claro) {
  QByteArray efemera;
  const QByteArray comum = chaveEfemera(efemera, publica);
  const QByteArray id = aparelho.toUtf8();
  const QByteArray chave = hkdf(comum, QByteArrayLiteral("dezira-boletins/w42"), QByteArrayLiteral("fila|") + id);
  const QByteArray nonce = aleatorios(12);
  return b64url(efemera + nonce + gcm(chave, nonce, claro, id));
}

// ---- control ------------------------------------------------------------------------

void MensageiroFalso::definirContas(const QString &pessoa, const QJsonArray &contas, int limitePorCanal) {
  Pessoa &p = _pessoa(pessoa);
  p.contas = contas;
  p.limite = limitePorCanal;
  // A raw answer set earlier would take precedence over the list in GET "/", so it is dropped for
  // the new accounts to show.
  p.respostaCrua.clear();
}

void MensageiroFalso::definirRespostaDasContas(const QString &pessoa, const QByteArray &corpo) {
  _pessoa(pessoa).respostaCrua = corpo;
}

void MensageiroFalso::injetar(const QString &pessoa, const QJsonObject &evento, const QString &aparelho) {
  Pessoa &p = _pessoa(pessoa);
  const QString conta = evento.value(QStringLiteral("conta")).toString();
  // An inbound message also moves the conversation's last-inbound time, which opens the 24-hour
  // window for "texto". Events marked "minha" are left out, so the person's own messages,
  // including the echoes atender sends, never extend it. This happens even when no device receives
  // the event.
  if (evento.value(QStringLiteral("t")) == QStringLiteral("msg") && !evento.value(QStringLiteral("minha")).toBool())
    definirUltimaEntrada(conta, evento.value(QStringLiteral("conversa")).toString(),
                         evento.value(QStringLiteral("ts")).toInteger());
  const QByteArray claro = js(evento);
  // Each target gets its own envelope, because key and device id differ between devices. A named
  // device that has no entry for this person is skipped without creating one.
  const QStringList alvos = aparelho.isEmpty() ? p.aparelhos.keys() : QStringList{aparelho};
  for (const QString &a : alvos)
    if (p.aparelhos.contains(a)) _enfileirar(pessoa, a, selar(a, p.aparelhos[a].publica, claro));
}

void MensageiroFalso::injetarEnvelope(const QString &pessoa, const QString &aparelho, const QString &envelope) {
  _enfileirar(pessoa, aparelho, envelope);
}

// Queues an envelope a client should refuse, each kind failing at a different stage: the id
// binding, the key agreement, the shape of the decrypted JSON, or the length. It passes through
// the normal queue, so it gets an id and wakes a held poll like a good event.
void MensageiroFalso::injetarRuim(const QString &pessoa, const QString &aparelho, Ruim tipo) {
  const QByteArray publica = _pessoa(pessoa).aparelhos.value(aparelho).publica;
  const QByteArray evento = js({{QStringLiteral("t"), QStringLiteral("lida")}});
  QString envelope;
  switch (tipo) {
  case Ruim::outroAparelho:
    // Sealed with the right public key but under another id, so the derived key and the associated
    // data both differ from what the receiving device computes.
    envelope = selar(aparelho + QStringLiteral("-outro"), publica, evento);
    break;
  case Ruim::chaveZero: {
    // The envelope is sealed normally, then its first 32 bytes, the ephemeral public key, are
    // overwritten with zeros; nonce, ciphertext and tag stay as they were.
    QByteArray b = QByteArray::fromBase64(selar(aparelho, publica, evento).toLatin1(), QByteArray::Base64UrlEncoding);
    b.replace(0, 32, QByteArray(32, '\0'));
    envelope = b64url(b);
    break;
  }
  case Ruim::lista:
    // This one decrypts correctly; only the content is off, a JSON array where an event is an
    // object.
    envelope = selar(aparelho, publica, QByteArrayLiteral("[1,2,3]"));
    break;
  case Ruim::curto59:
    // Key, nonce and tag alone take 32 + 12 + 16 = 60 bytes, so 59 is one short of even an empty
    // message.
    envelope = b64url(aleatorios(59));
    break;
  }
  _enfileirar(pessoa, aparelho, envelope);
}

void MensageiroFalso::definirPresenca(const QString &pessoa, const QJsonObject &presenca) {
  _pessoa(pessoa).presenca = presenca;
}
void MensageiroFalso::definirAtribuicoes(const QString &conta, const QJsonObject &a) { _atribuicoes[conta] = a; }
void MensageiroFalso::definirJanelas(const QString &conta, const QJsonObject &janelas, bool recebendo) {
  _janelas[conta] = QJsonObject{{QStringLiteral("janelas"), janelas}, {QStringLiteral("recebendo"), recebendo}};
}
void MensageiroFalso::definirUltimaEntrada(const QString &conta, const QString &conversa, qint64 ts) {
  // The same "conta|conversa" key is rebuilt when a text is sent; both places must join the parts
  // alike. A later call replaces the time even with an older one.
  _entradas[conta + u'|' + conversa] = ts;
}
void MensageiroFalso::definirMidia(const QString &conta, const QString &id, const QByteArray &bytes) {
  _midias[conta + u'|' + id] = bytes;
}

// ---- reading back ----------------------------------------------------------------------

QByteArray MensageiroFalso::chaveDe(const QString &pessoa, const QString &aparelho) const {
  // Lookups by value() return defaults for an unknown person or device and insert nothing, so
  // reading back never creates entries, unlike _pessoa.
  return _pessoas.value(pessoa).aparelhos.value(aparelho).publica;
}
QStringList MensageiroFalso::aparelhosDe(const QString &pessoa) const { return _pessoas.value(pessoa).aparelhos.keys(); }
int MensageiroFalso::filaDe(const QString &pessoa, const QString &aparelho) const {
  return int(_pessoas.value(pessoa).aparelhos.value(aparelho).fila.size());
}
int MensageiroFalso::pollsEmEspera() const {
  int n = 0;
  // A wait whose connection has closed stays stored until its timer, a new event or a newer poll
  // clears it, so only waits still alive are counted.
  for (const Pessoa &p : _pessoas)
    for (const Aparelho &a : p.aparelhos) n += a.espera && a.espera->vivo() ? 1 : 0;
  return n;
}

// ---- the queue ------------------------------------------------------------------------------

void MensageiroFalso::_enfileirar(const QString &pessoa, const QString &aparelho, const QString &envelope) {
  Pessoa &p = _pessoa(pessoa);
  // Event ids come from one counter shared by all people and devices, while `versao` counts per
  // person and rises once per envelope: an event sealed for three devices adds three. The device
  // entry is created if absent.
  p.aparelhos[aparelho].fila.push_back({_proximoEvento++, envelope});
  ++p.versao;
  if (!segurarFila) _responderFila(pessoa, aparelho);
}

void MensageiroFalso::soltarFila() {
  // The flag must be cleared first, since _respostaDaFila lists no events while it is set. Polls
  // of devices with nothing queued keep waiting.
  segurarFila = false;
  for (auto p = _pessoas.begin(); p != _pessoas.end(); ++p)
    for (auto a = p->aparelhos.begin(); a != p->aparelhos.end(); ++a)
      if (!a->fila.empty()) _responderFila(p.key(), a.key());
}

// Builds the answer without touching the queue, so unconfirmed events are repeated in every later
// answer until "confirmar" names them.
QJsonObject MensageiroFalso::_respostaDaFila(Pessoa &p, Aparelho &a) {
  QJsonArray eventos;
  // A held queue shows nothing yet.
  if (!segurarFila)
    for (const Evento &e : a.fila)
      eventos.append(QJsonObject{{QStringLiteral("id"), e.id}, {QStringLiteral("envelope"), e.envelope}});
  return {{QStringLiteral("versao"), p.versao}, {QStringLiteral("presenca"), p.presenca},
          {QStringLiteral("eventos"), eventos}};
}

void MensageiroFalso::_responderFila(const QString &pessoa, const QString &aparelho) {
  Pessoa &p = _pessoa(pessoa);
  Aparelho &a = p.aparelhos[aparelho];
  // The wait is detached before answering, so each held poll is answered at most once and a poll
  // arriving during the answer can store its own wait. Both a new event and the timeout come
  // through here; after a timeout the event list is simply empty.
  const std::shared_ptr<Espera> e = std::exchange(a.espera, nullptr);
  if (!e) return;
  // Deletion is deferred because this can run inside the timer's own timeout signal.
  if (e->prazo) e->prazo->deleteLater();
  if (e->vivo()) e->responder(ok(_respostaDaFila(p, a)));
}

bool MensageiroFalso::_temConta(const Pessoa &p, const QString &conta) const {
  for (const QJsonValue &c : p.contas)
    if (c.toObject().value(QStringLiteral("id")).toString() == conta) return true;
  return false;
}

QString MensageiroFalso::_canalDe(const Pessoa &p, const QString &conta) const {
  for (const QJsonValue &c : p.contas)
    if (c.toObject().value(QStringLiteral("id")).toString() == conta) return c.toObject().value(QStringLiteral("canal")).toString();
  return {};
}

void MensageiroFalso::definirModelos(const QString &conta, const QJsonObject &resposta) { _modelos.insert(conta, resposta); }

// The samples cover distinct cases for a client: plain placeholders, spaced and two-digit ones,
// none at all, and an unsupported model. "variaveis" follows the highest placeholder number, not
// how many there are: the second text has two placeholders but declares 10.
QJsonObject MensageiroFalso::modelosPadrao() {
  auto modelo = [](const char *nome, const char *texto, double variaveis, bool suportado) {
    return QJsonObject{{QStringLiteral("nome"), QString::fromUtf8(nome)},
                       {QStringLiteral("idioma"), QStringLiteral("pt_BR")},
                       {QStringLiteral("texto"), QString::fromUtf8(texto)},
                       {QStringLiteral("variaveis"), variaveis},
                       {QStringLiteral("suportado"), suportado}};
  };
  return {{QStringLiteral("aviso"), QStringLiteral("Modelos sincronizados há pouco.")},
          {QStringLiteral("modelos"),
           QJsonArray{modelo("retomar_contato", "Olá {{1}}, aqui é da {{2}}. Podemos continuar?", 2.0, true),
                      modelo("aviso_de_pedido", "Pedido {{ 1 }} pronto; código {{10}}.", 10, true),
                      modelo("boas_vindas", "Obrigado pelo contato!", 0, true),
                      modelo("promocao_com_imagem", "Veja a oferta {{1}}", 1, false)}}};
}

void MensageiroFalso::atender(const QByteArray &m, const QStringList &s, const QUrlQuery &q, const QByteArray &corpoBruto,
                              const QString &pessoa, const QString &nome, Responder responder,
                              std::function<bool()> vivo) {
  Pessoa &p = _pessoa(pessoa);
  // A body that is not a JSON object becomes an empty one, so routes see missing fields rather
  // than a parse error.
  const QJsonObject corpo = QJsonDocument::fromJson(corpoBruto).object();
  // The team's routes get the first look; once one of them has handled the request, nothing below
  // may answer it again.
  if (_atenderEquipe(m, s, q, corpo, pessoa, nome, responder)) return;
  if (s.isEmpty() && m == "GET") {
    if (!p.respostaCrua.isEmpty()) return responder({200, p.respostaCrua});
    return responder(ok({{QStringLiteral("contas"), p.contas}, {QStringLiteral("limite_por_canal"), p.limite}}));
  }
  if (s == QStringList{QStringLiteral("aparelho")} && m == "POST") {
    const QString id = corpo.value(QStringLiteral("aparelho")).toString();
    const QByteArray chave = QByteArray::fromBase64(corpo.value(QStringLiteral("chave_publica")).toString().toLatin1(),
                                                    QByteArray::Base64UrlEncoding);
    if (id.isEmpty() || chave.size() != 32)
      return responder(erro(400, QStringLiteral("invalid_request"), QStringLiteral("Chave pública inválida.")));
    // Registering again replaces only the key. Events already queued stay, still sealed for the
    // key in use when they were injected.
    p.aparelhos[id].publica = chave;
    return responder(ok({{QStringLiteral("ok"), true}}));
  }
  if (s == QStringList{QStringLiteral("fila")} && m == "GET") {
    const QString id = q.queryItemValue(QStringLiteral("aparelho"), QUrl::FullyDecoded);
    // Polls are counted and signalled before the device is checked, so refused ones count too.
    ++_polls[id];
    ++p.polls[id];
    Q_EMIT poll(id);
    // An entry can exist without a key, for example one created by injetarEnvelope, so both
    // conditions are needed. Testing contains first also keeps operator[] from adding an unknown
    // device.
    if (!p.aparelhos.contains(id) || p.aparelhos[id].publica.isEmpty())
      return responder(erro(400, QStringLiteral("mensagens_aparelho"), QStringLiteral("Aparelho não registrado.")));
    Aparelho &a = p.aparelhos[id];
    // Seconds become milliseconds and are capped: "0.5" gives 500, "30" gives 25000 under the
    // default limit. A missing or unreadable value gives 0, which answers at once.
    const int espera = int(std::clamp(q.queryItemValue(QStringLiteral("espera")).toDouble() * 1000.0, 0.0,
                                      double(esperaMaximaMs)));
    if ((!a.fila.empty() && !segurarFila) || espera == 0) return responder(ok(_respostaDaFila(p, a)));
    // A newer poll replaces the held one, which answers empty.
    if (a.espera) {
      // At this point the queue is empty or being held back, so the older poll gets a well-formed
      // answer with no events and none are taken from the newer one.
      const std::shared_ptr<Espera> velha = std::exchange(a.espera, nullptr);
      if (velha->prazo) velha->prazo->deleteLater();
      if (velha->vivo()) velha->responder(ok(_respostaDaFila(p, a)));
    }
    auto e = std::make_shared<Espera>(Espera{std::move(responder), std::move(vivo), new QTimer(this)});
    e->prazo->setSingleShot(true);
    // The timer captures the ids and looks the device up again when it fires, instead of keeping
    // references into hash tables that may have moved their entries by then.
    connect(e->prazo, &QTimer::timeout, this, [this, pessoa, id] { _responderFila(pessoa, id); });
    e->prazo->start(espera);
    a.espera = e;
    return;
  }
  if (s == QStringList{QStringLiteral("fila"), QStringLiteral("confirmar")} && m == "POST") {
    // The confirmation is recorded and signalled before the loss check, so a dropped one still
    // shows in `confirmacoes`. With perderConfirmacoes at 2, two calls answer ok but leave their
    // events queued, and the third is applied.
    confirmacoes << corpo;
    Q_EMIT confirmado();
    if (perderConfirmacoes > 0) {
      --perderConfirmacoes;
      return responder(ok({{QStringLiteral("ok"), true}}));
    }
    Aparelho &a = p.aparelhos[corpo.value(QStringLiteral("aparelho")).toString()];
    QSet<qint64> ids;
    for (const QJsonValue &v : corpo.value(QStringLiteral("ids")).toArray()) ids << v.toInteger();
    // Ids are matched only within the named device's queue; unknown or repeated ids have no
    // effect.
    std::erase_if(a.fila, [&](const Evento &e) { return ids.contains(e.id); });
    return responder(ok({{QStringLiteral("ok"), true}}));
  }
  if (s.size() == 2 && s[0] == u"ia" && m == "POST" && (s[1] == u"sugerir" || s[1] == u"resumir")) {
    QJsonObject registro = corpo;
    registro.insert(QStringLiteral("rota"), s[1]);
    pedidosDaIa << registro;
    const bool sugerir = s[1] == u"sugerir";
    // Even with no delay the answer comes from a later turn of the event loop, so responder and
    // vivo are captured by copy. `falharIa`, `sugestoes` and `resumo` are read when the timer
    // fires, so changes made during the delay count.
    QTimer::singleShot(atrasoDaIaMs, this, [this, responder, vivo, sugerir] {
      if (!vivo()) return;
      if (falharIa) return responder(erro(502, QStringLiteral("ia_indisponivel"), QStringLiteral("A IA não respondeu agora.")));
      if (sugerir) return responder(ok({{QStringLiteral("sugestoes"), sugestoes}}));
      responder(ok({{QStringLiteral("resumo"), resumo}}));
    });
    return;
  }
  if (s.size() >= 3 && s[0] == u"conta") {
    const QString conta = s[1];
    if (!_temConta(p, conta)) return responder(naoHa());
    if (s.size() == 3 && m == "GET" && s[2] == u"modelos")
      return responder(ok(_modelos.contains(conta) ? _modelos.value(conta) : modelosPadrao()));
    if (s.size() == 3 && m == "POST" && s[2] == u"conversas") {
      QJsonObject registro = corpo;
      registro.insert(QStringLiteral("conta"), conta);
      // Recorded before validation, so refused numbers appear in `novas` as well.
      novas << registro;
      QString numero = corpo.value(QStringLiteral("numero")).toString();
      // Spaces and plus signs are dropped, any other non-digit is refused: "+12 34" gives "1234",
      // "12-34" answers 400. Only exactly three zeros are turned into an empty conversation;
      // "0000" stays as it is.
      numero.remove(u' ');
      for (const QChar c : numero)
        if (!c.isDigit() && c != u'+')
          return responder(erro(400, QStringLiteral("numero_invalido"), QStringLiteral("Número inválido.")));
      numero.remove(u'+');
      if (numero == u"000") numero.clear();
      return responder(ok({{QStringLiteral("conversa"), numero}}));
    }
    if (s.size() == 3 && m == "GET" && s[2] == u"atribuicoes")
      return responder(ok({{QStringLiteral("atribuicoes"), _atribuicoes.value(conta)}}));
    if (s.size() == 3 && m == "GET" && s[2] == u"janelas") {
      const QJsonObject j = _janelas.value(conta);
      // definirJanelas always stores two keys, so an empty object means the account was never set,
      // and it then reports no windows but receiving.
      return responder(ok(j.isEmpty() ? QJsonObject{{QStringLiteral("janelas"), QJsonObject()},
                                                   {QStringLiteral("recebendo"), true}}
                                      : j));
    }
    if (s.size() == 3 && m == "GET" && s[2] == u"midia") {
      const auto it = _midias.constFind(conta + u'|' + q.queryItemValue(QStringLiteral("id"), QUrl::FullyDecoded));
      if (it == _midias.cend()) return responder(naoHa());
      return responder({200, *it, QByteArrayLiteral("application/octet-stream")});
    }
    if (s.size() == 5 && m == "POST" && s[2] == u"conversa") {
      const QString conversa = s[3], acao = s[4];
      QJsonObject registro = corpo;
      // Inserted after copying the body, so the path's account and conversation win over fields of
      // the same name sent by the client.
      registro.insert(QStringLiteral("conta"), conta);
      registro.insert(QStringLiteral("conversa"), conversa);
      if (acao == u"respondendo") {
        respondendo << registro;
        return responder(ok({{QStringLiteral("ok"), true}}));
      }
      if (acao == u"lida") {
        lidas << registro;
        return responder(ok({{QStringLiteral("ok"), true}}));
      }
      if (acao == u"nota") {
        notas << registro;
        // Notes and messages draw on the same counter, so the numbers within either kind may have
        // gaps.
        const QJsonObject nota{{QStringLiteral("id"), QStringLiteral("nota.%1").arg(_proximaMensagem++)},
                               {QStringLiteral("conta"), conta},
                               {QStringLiteral("conversa"), conversa},
                               {QStringLiteral("ts"), _agora()},
                               {QStringLiteral("t"), QStringLiteral("nota")},
                               {QStringLiteral("tipo"), QStringLiteral("text")},
                               {QStringLiteral("texto"), corpo.value(QStringLiteral("texto")).toString()},
                               {QStringLiteral("por"), QJsonObject{{QStringLiteral("id"), pessoa}, {QStringLiteral("nome"), nome}}}};
        return responder(ok({{QStringLiteral("nota"), nota}}));
      }
      if (acao == u"modelo") {
        // No window check applies to models: they are the way to write once the 24 hours have
        // passed.
        modelosEnviados << registro;
        const QJsonObject msg{{QStringLiteral("id"), QStringLiteral("wamid.%1").arg(_proximaMensagem++)},
                              {QStringLiteral("conta"), conta},
                              {QStringLiteral("conversa"), conversa},
                              {QStringLiteral("ts"), _agora()},
                              {QStringLiteral("minha"), true},
                              {QStringLiteral("origem"), QStringLiteral("app")},
                              {QStringLiteral("tipo"), QStringLiteral("template")},
                              {QStringLiteral("texto"), corpo.value(QStringLiteral("previa")).toString()},
                              {QStringLiteral("status"), QStringLiteral("sent")},
                              {QStringLiteral("por"), QJsonObject{{QStringLiteral("id"), pessoa}, {QStringLiteral("nome"), nome}}}};
        return responder(ok({{QStringLiteral("mensagem"), msg}}));
      }
      if (acao == u"texto") {
        // The checks run in order: role, empty text, window. A refused text reaches neither
        // `enviados` nor the other devices and uses up no message number.
        if (_papelEm(pessoa, conta) == u"ver")
          return responder(erro(403, QStringLiteral("sem_permissao"), QStringLiteral("Você só pode ver esta caixa.")));
        const QString texto = corpo.value(QStringLiteral("texto")).toString();
        if (texto.trimmed().isEmpty())
          return responder(erro(400, QStringLiteral("invalid_request"), QStringLiteral("Mensagem vazia.")));
        const auto entrada = _entradas.constFind(conta + u'|' + conversa);
        // Only "whatsapp" accounts have the window. A conversation without a recorded inbound
        // message counts as closed, and the limit itself is outside: after an inbound at 1000,
        // sending works up to 87399 and is refused from 87400.
        if (_canalDe(p, conta) == u"whatsapp" && (entrada == _entradas.cend() || _agora() - *entrada >= 86400))
          return responder(erro(400, QStringLiteral("janela_fechada"),
                                QStringLiteral("Fora da janela de 24 horas: só um modelo aprovado pode ser enviado.")));
        enviados << registro;
        QJsonObject msg{{QStringLiteral("id"), QStringLiteral("wamid.%1").arg(_proximaMensagem++)},
                        {QStringLiteral("conta"), conta},
                        {QStringLiteral("conversa"), conversa},
                        {QStringLiteral("ts"), _agora()},
                        {QStringLiteral("minha"), true},
                        {QStringLiteral("origem"), QStringLiteral("app")},
                        {QStringLiteral("tipo"), QStringLiteral("text")},
                        {QStringLiteral("texto"), texto},
                        {QStringLiteral("status"), QStringLiteral("sent")},
                        {QStringLiteral("por"), QJsonObject{{QStringLiteral("id"), pessoa}, {QStringLiteral("nome"), nome}}}};
        if (corpo.value(QStringLiteral("pela_ia")).toBool()) msg.insert(QStringLiteral("pela_ia"), true);
        if (corpo.contains(QStringLiteral("responde_a"))) msg.insert(QStringLiteral("responde_a"), corpo.value(QStringLiteral("responde_a")));
        // The echo is the answered message plus the "t" that marks it as an event, so the other
        // devices see the same id as the sender.
        QJsonObject eco = msg;
        eco.insert(QStringLiteral("t"), QStringLiteral("msg"));
        // The sending device already gets the message in its answer and is left out. If the body
        // names no device, every device of the person receives the echo.
        const QString daqui = corpo.value(QStringLiteral("aparelho")).toString();
        for (const QString &a : p.aparelhos.keys())
          if (a != daqui) injetar(pessoa, eco, a);
        return responder(ok({{QStringLiteral("mensagem"), msg}}));
      }
    }
  }
  // Reached by everything unmatched, including a known path with the wrong method and an unknown
  // action on a conversation.
  responder(naoHa());
}
