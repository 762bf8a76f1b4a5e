/*
 * Turns the service's JSON and the stored JSON into conversations, messages and accounts, and
 * derives the texts and colours the screens show. A message arrives through deEvento, which reads
 * nested objects and rejects fields of the wrong kind; dadosJson flattens its content for storage
 * and deDados rebuilds it from that flat form plus values passed separately. Account fields are
 * looked up in the kept JSON at each call, with defaults where they are missing. Nothing here
 * keeps state beyond constant tables and patterns.
 */
#include "mensagens/modelo_mensagens.h"

#include "data/base/erros.h"
#include "data/base/traducao.h"

#include <QDateTime>
#include <QRegularExpression>
#include <array>

namespace {

// Only a JSON true counts: 1, "true", null and an absent key all read as false, without an error.
bool verdade(const Json &j, const char *chave) {
  const auto it = j.find(chave);
  return it != j.end() && it->is_boolean() && it->get<bool>();
}

// "midia" and "por": absent or null is none; another kind is an error.
const Json *objetoOpcional(const Json &e, const char *chave) {
  // The returned pointer points into `e`, so it holds only while `e` lives unchanged.
  const auto it = e.find(chave);
  if (it == e.end() || it->is_null()) return nullptr;
  if (!it->is_object()) throw ErroDeEstado(QStringLiteral("\"%1\" não é um objeto").arg(QLatin1String(chave)));
  return &*it;
}

QString doisDigitos(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

QDateTime local(qint64 s) { return QDateTime::fromSecsSinceEpoch(s).toLocalTime(); }

} // namespace

bool soDigitos(const QString &s) {
  if (s.isEmpty()) return false;
  // Compared with ASCII digits because QChar::isDigit also accepts digits of other scripts.
  for (const QChar c : s)
    if (c < u'0' || c > u'9') return false;
  return true;
}

QString textoDoCampo(const Json &j, const char *chave) {
  // A value that is not an object reads as having no fields, so the result is empty rather than an
  // error.
  if (!j.is_object()) return {};
  const auto it = j.find(chave);
  if (it == j.end() || it->is_null()) return {};
  if (it->is_string()) return json::qs(it->get<std::string>());
  if (it->is_object() || it->is_array())
    throw ErroDeEstado(QStringLiteral("\"%1\" não é um texto").arg(QLatin1String(chave)));
  return json::qtexto(*it);
}

// ---- ConversaMsg ----------------------------------------------------------------------

QString ConversaMsg::nome() const {
  // The address book name wins over the profile name, and blanks alone count as no name. Without
  // either, an id of digits such as "5511" shows as "+5511" and any other id shows as it is.
  if (!nomeAgenda.trimmed().isEmpty()) return nomeAgenda.trimmed();
  if (!nomePerfil.trimmed().isEmpty()) return nomePerfil.trimmed();
  if (soDigitos(conversaId)) return u'+' + conversaId;
  return conversaId;
}

// Takes the first character of the first and last words that are not all digits: "Maria da Silva
// 2" drops "2" and gives "MS", while a single word gives one. A bare number like "+5511" has no
// word left and gives "#".
QString ConversaMsg::iniciais() const {
  // Words part at ASCII white space and at marks; other spaces stay inside a
  // word. Split by hand: a pattern compiled at every call held the list's
  // section for a fifth of a millisecond per event.
  QString limpo;
  for (const QChar c : nome()) {
    // Surrogates are kept because each half of a pair is no letter by itself; replacing them would
    // destroy characters outside the basic plane, such as emojis.
    const bool quebra = c.unicode() < 0x80 ? !c.isLetterOrNumber() : !(c.isLetterOrNumber() || c.isSpace() || c.isSurrogate());
    limpo += quebra ? QChar(u' ') : c;
  }
  QStringList palavras;
  for (const QString &p : limpo.split(u' ', Qt::SkipEmptyParts)) {
    bool digitos = true;
    for (const QChar c : p) digitos = digitos && c.isDigit();
    if (!digitos) palavras << p;
  }
  if (palavras.isEmpty()) return QStringLiteral("#");
  const auto primeiro = [](const QString &p) {
    // A pair is taken whole, since half of one is not a valid character.
    return p.size() > 1 && p[0].isHighSurrogate() && p[1].isLowSurrogate() ? p.left(2) : p.left(1);
  };
  QString r = primeiro(palavras.first());
  if (palavras.size() >= 2) r += primeiro(palavras.last());
  return r.toUpper();
}

// The channel is what precedes the first ":" of the account id, so "abc:12" gives "abc"; an id
// without ":" is returned whole.
QString ConversaMsg::canal() const {
  const qsizetype i = contaId.indexOf(u':');
  return i < 0 ? contaId : contaId.left(i);
}

QString ListadaMsg::canal() const {
  const qsizetype i = contaId.indexOf(u':');
  return i < 0 ? contaId : contaId.left(i);
}

// ultimaEntradaEm stays 0, so janelaS() on this record gives 0 until the full one is loaded, and
// nome() falls back to the conversation id.
ConversaMsg ListadaMsg::semTextos() const {
  ConversaMsg c;
  c.contaId = contaId;
  c.conversaId = conversaId;
  c.ultimoEm = ultimoEm;
  c.naoLidas = naoLidas;
  return c;
}

// The window runs from the contact's last incoming message: with ultimaEntradaEm 1000 and agoraS
// 80000, 1000 + 86400 - 80000 leaves 7400 seconds. No incoming message, or a window already past,
// gives 0.
qint64 ConversaMsg::janelaS(qint64 agoraS) const {
  if (ultimaEntradaEm < 1) return 0;
  const qint64 resta = ultimaEntradaEm + 86400 - agoraS;
  return resta > 0 ? resta : 0;
}

qint64 ConversaMsg::janelaS() const { return janelaS(QDateTime::currentSecsSinceEpoch()); }

// Holds the texts and the preview's side only; ids, times and the unread count are not in it and
// must be kept separately.
Json ConversaMsg::metaJson() const {
  return Json{{"nome_perfil", json::u8(nomePerfil)},
              {"nome_agenda", json::u8(nomeAgenda)},
              {"previa", json::u8(previa)},
              {"previa_minha", previaMinha},
              {"rascunho", json::u8(rascunho)}};
}

// ---- MensagemMsg ------------------------------------------------------------------------

MensagemMsg MensagemMsg::deEvento(const Json &e) {
  if (!e.is_object()) throw ErroDeEstado(QStringLiteral("mensagem que não é um objeto"));
  MensagemMsg m;
  m.contaId = textoDoCampo(e, "conta");
  m.conversaId = textoDoCampo(e, "conversa");
  m.id = textoDoCampo(e, "id");
  // An absent or null "ts" leaves 0.
  if (const auto it = e.find("ts"); it != e.end() && !it->is_null()) {
    const std::optional<qint64> ts = json::comoInteiro(*it);
    if (!ts) throw ErroDeEstado(QStringLiteral("\"ts\" não é um número de segundos"));
    m.ts = *ts;
  }
  m.minha = verdade(e, "minha");
  // A note is recognised by "t", and this then overrides both "origem" and "tipo" from the event.
  m.interna = textoDoCampo(e, "t") == u"nota";
  m.origem = m.interna ? QStringLiteral("nota") : textoDoCampo(e, "origem");
  if (m.interna) m.tipo = QStringLiteral("nota");
  else if (e.contains("tipo") && !e["tipo"].is_null()) m.tipo = textoDoCampo(e, "tipo");
  m.texto = textoDoCampo(e, "texto");
  if (const Json *midia = objetoOpcional(e, "midia")) {
    m.midiaId = textoDoCampo(*midia, "id");
    m.midiaMime = textoDoCampo(*midia, "mime");
    m.midiaNome = textoDoCampo(*midia, "nome");
    m.voz = verdade(*midia, "voz");
  }
  m.status = textoDoCampo(e, "status");
  // A record the service already reports failed carries its reason; dropping
  // it leaves a warning mark that says nothing.
  m.erro = textoDoCampo(e, "erro");
  m.respondeA = textoDoCampo(e, "responde_a");
  if (const Json *por = objetoOpcional(e, "por")) {
    m.porId = textoDoCampo(*por, "id");
    m.porNome = textoDoCampo(*por, "nome");
  }
  m.pelaIa = verdade(e, "pela_ia");
  return m;
}

// Reads back what dadosJson writes, so the two must use the same keys; a key renamed on one side
// would silently come back empty. Unlike deEvento it never throws for a text field of another
// kind, which reads as empty, and it expects media and author as flat keys such as "midia_id". The
// identity, status, time and the two flags come from the arguments because dadosJson leaves them
// out.
MensagemMsg MensagemMsg::deDados(const QString &conta, const QString &conversa, const Json &d, const QString &id,
                                 bool interna, bool minha, const QString &status, qint64 ts) {
  const auto txt = [&](const char *k) {
    const auto it = d.find(k);
    return it != d.end() && it->is_string() ? json::qs(it->get<std::string>()) : QString();
  };
  MensagemMsg m;
  m.contaId = conta;
  m.conversaId = conversa;
  m.id = id;
  m.interna = interna;
  m.minha = minha;
  m.status = status;
  m.ts = ts;
  m.origem = txt("origem");
  const QString tipo = txt("tipo");
  m.tipo = tipo.isEmpty() ? QStringLiteral("text") : tipo;
  m.texto = txt("texto");
  m.midiaId = txt("midia_id");
  m.midiaMime = txt("midia_mime");
  m.midiaNome = txt("midia_nome");
  m.voz = verdade(d, "voz");
  m.erro = txt("erro");
  m.respondeA = txt("responde_a");
  m.reacao = txt("reacao");
  m.porId = txt("por_id");
  m.porNome = txt("por_nome");
  m.pelaIa = verdade(d, "pela_ia");
  return m;
}

// Text comes first, with its type's emoji in front: an image captioned "oi" gives "📷 oi". Types
// outside the table, such as "text" and "nota", show the text alone. Without text a fixed label
// stands in, and a document shows its file name when it has one.
QString MensagemMsg::previa() const {
  static const QHash<QString, QString> emojis{
      {QStringLiteral("image"), QStringLiteral("📷")},    {QStringLiteral("video"), QStringLiteral("🎬")},
      {QStringLiteral("audio"), QStringLiteral("🎤")},    {QStringLiteral("document"), QStringLiteral("📄")},
      {QStringLiteral("sticker"), QStringLiteral("🙂")},  {QStringLiteral("location"), QStringLiteral("📍")},
      {QStringLiteral("contacts"), QStringLiteral("👤")}};
  if (!texto.isEmpty()) {
    const auto it = emojis.constFind(tipo);
    return it == emojis.cend() ? texto : *it + u' ' + texto;
  }
  if (tipo == u"image") return QStringLiteral("📷 Foto");
  if (tipo == u"video") return QStringLiteral("🎬 Vídeo");
  if (tipo == u"audio") return QStringLiteral("🎤 Áudio");
  if (tipo == u"document")
    return QStringLiteral("📄 ") + (midiaNome.isEmpty() ? QStringLiteral("Documento") : midiaNome);
  if (tipo == u"sticker") return QStringLiteral("Figurinha");
  return QStringLiteral("Mensagem");
}

// A field added here must also be read in deDados, or it is lost when the message is loaded.
Json MensagemMsg::dadosJson() const {
  return Json{{"origem", json::u8(origem)},       {"tipo", json::u8(tipo)},
              {"texto", json::u8(texto)},         {"midia_id", json::u8(midiaId)},
              {"midia_mime", json::u8(midiaMime)}, {"midia_nome", json::u8(midiaNome)},
              {"voz", voz},                       {"erro", json::u8(erro)},
              {"responde_a", json::u8(respondeA)}, {"reacao", json::u8(reacao)},
              {"por_id", json::u8(porId)},        {"por_nome", json::u8(porNome)},
              {"pela_ia", pelaIa}};
}

// ---- ContaMensageiro ---------------------------------------------------------------------

namespace {
// The account's own fields are read leniently: the list comes from the service.
QString campo(const Json &d, const char *k) {
  const auto it = d.find(k);
  if (it == d.end() || it->is_null()) return {};
  // An object or list reads as empty here, where textoDoCampo would throw, so one odd field does
  // not fail the whole account.
  if (it->is_string()) return json::qs(it->get<std::string>());
  if (it->is_number() || it->is_boolean()) return json::qtexto(*it);
  return {};
}
} // namespace

QString ContaMensageiro::id() const { return campo(dados, "id"); }
QString ContaMensageiro::canal() const { return campo(dados, "canal"); }
QString ContaMensageiro::canalNome() const { return dados.contains("canal_nome") ? campo(dados, "canal_nome") : canal(); }
// Falls back along a chain when the key is absent: "apelido", then "canal_nome", then "canal".
QString ContaMensageiro::apelido() const { return dados.contains("apelido") ? campo(dados, "apelido") : canalNome(); }
QString ContaMensageiro::papel() const {
  const QString p = campo(dados, "papel");
  // A missing role becomes "ver", which possoResponder() does not list, so an unknown or absent
  // role cannot reply.
  return p.isEmpty() ? QStringLiteral("ver") : p;
}
bool ContaMensageiro::possoResponder() const {
  const QString p = papel();
  return p == u"dono" || p == u"administrar" || p == u"responder";
}
bool ContaMensageiro::souDono() const { return papel() == u"dono"; }
bool ContaMensageiro::compartilhada() const { return verdade(dados, "compartilhada"); }

quint32 ContaMensageiro::cor() const {
  constexpr quint32 kArdosia = 0xFF64748B;
  const auto it = dados.find("cor");
  if (it == dados.end() || !it->is_string()) return kArdosia;
  QString t = json::qs(it->get<std::string>()).trimmed();
  if (t.startsWith(u'#')) t.remove(0, 1);
  static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]{1,8}$"));
  if (!hex.match(t).hasMatch()) return kArdosia;
  // The mask drops any alpha given and the colour is made opaque: "#802563EB" gives 0xFF2563EB.
  // Eight hex digits at most passed the pattern, so toUInt cannot overflow.
  return 0xFF000000u | (t.toUInt(nullptr, 16) & 0xFFFFFFu);
}

// ---- display helpers ---------------------------------------------------------------------

QString horaDaLista(qint64 segundos, qint64 agoraS) {
  // Zero or less means no time and shows nothing.
  if (segundos <= 0) return {};
  const QDateTime q = local(segundos);
  const QDate hoje = local(agoraS).date();
  const QDate d = q.date();
  if (d == hoje) return doisDigitos(q.time().hour()) + u':' + doisDigitos(q.time().minute());
  // Tested before the year, so 31 December seen on 1 January still reads as yesterday.
  if (d == hoje.addDays(-1)) return traducao::traduzir(QStringLiteral("Ontem"));
  if (d.year() == hoje.year()) return doisDigitos(d.day()) + u'/' + doisDigitos(d.month());
  return doisDigitos(d.day()) + u'/' + doisDigitos(d.month()) + u'/' + doisDigitos(d.year() % 100);
}

QString horaDaLista(qint64 segundos) { return horaDaLista(segundos, QDateTime::currentSecsSinceEpoch()); }

QString horaCurtaDe(qint64 segundos) {
  const QTime t = local(segundos).time();
  return doisDigitos(t.hour()) + u':' + doisDigitos(t.minute());
}

quint32 corDoContato(const QString &texto) {
  static constexpr std::array<quint32, 8> paleta{0xFF128C7E, 0xFF2563EB, 0xFF7C3AED, 0xFFDB2777,
                                                 0xFFD97706, 0xFF059669, 0xFF0891B2, 0xFF4F46E5};
  quint64 h = 0;
  // The remainder at each step keeps h below 2^31, so h * 31 fits in 64 bits. "AB" gives 65, then
  // 65 * 31 + 66 = 2081, and 2081 % 8 = 1 picks the second colour. The same text gets the same
  // colour on every run; changing the palette's order or size recolours contacts.
  for (const QChar c : texto) h = (h * 31 + c.unicode()) % (quint64(1) << 31);
  return paleta[h % 8];
}
