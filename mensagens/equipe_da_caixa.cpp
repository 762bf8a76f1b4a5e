/*
 * Turns the service's JSON about the people and the message totals of a shared inbox into bounded
 * structs, answers what a role may do, and gives the message composer its small helpers. Readers
 * do not reject a malformed reply: a bad field becomes empty, zero or absent, and the rest is
 * still read. Texts are cut by one helper that respects surrogate pairs, and counts are bounded on
 * reading so that the percentage arithmetic cannot overflow. Nothing is shared between calls
 * except two constant tables, each built on first use.
 */
#include "mensagens/equipe_da_caixa.h"

#include <QHash>

namespace equipe {

namespace {

// A text field as text: a number its digits, anything else none.
std::optional<QString> campoTexto(const Json &o, const char *chave) {
  const auto it = o.find(chave);
  if (it == o.end()) return std::nullopt;
  if (it->is_string()) return json::qs(it->get<std::string>());
  // Whole numbers only: 12 becomes "12", while 12.0 is parsed as a float and yields none.
  if (const auto n = json::comoInteiro(*it); n && it->is_number_integer()) return QString::number(*n);
  return std::nullopt;
}

// Cuts to at most `n` UTF-16 units without leaving half a pair. With n = 40 and an emoji in units
// 39 and 40 (from zero), unit 39 is a high surrogate, so 39 units are kept.
QString cortado(const QString &s, int n) {
  if (s.size() <= n) return s;
  int fim = n;
  if (fim > 0 && s.at(fim - 1).isHighSurrogate()) --fim;
  return s.left(fim);
}

QList<Pessoa> lista(const Json &r, const char *chave, bool comPapel) {
  QList<Pessoa> saida;
  const auto it = r.find(chave);
  if (it == r.end() || !it->is_array()) return saida;
  for (const Json &x : *it) {
    // The limit counts people kept, not elements seen: entries that are not objects are skipped
    // without using it up. An object lacking id or name is kept with those fields empty.
    if (saida.size() >= kPessoas) break;
    if (!x.is_object()) continue;
    Pessoa p;
    p.id = cortado(campoTexto(x, "id").value_or(QString()), 200);
    p.nome = cortado(campoTexto(x, "nome").value_or(QString()), kNome);
    if (comPapel) {
      const auto papel = x.find("papel");
      if (papel != x.end() && papel->is_string()) p.papel = cortado(json::qs(papel->get<std::string>()), 40);
    }
    saida << p;
  }
  return saida;
}

qint64 contagem(const Json &total, const char *chave) {
  const auto it = total.find(chave);
  if (it == total.end() || !it->is_number()) return 0;
  const auto n = json::comoInteiro(*it);
  // Out of range means 0, not the nearest bound: 10^15 is accepted and 10^15 + 1 reads as 0.
  // parteDaIa relies on this ceiling.
  if (!n || *n < 0 || *n > qint64(1'000'000'000'000'000)) return 0;
  return *n;
}

} // namespace

QString rotuloDoPapel(const QString &papel) {
  if (papel == u"dono") return QStringLiteral("Dona da caixa");
  if (papel == u"administrar") return QStringLiteral("Administra");
  if (papel == u"responder") return QStringLiteral("Vê e responde");
  // An unknown or empty role also gets the least powerful label.
  return QStringLiteral("Só vê");
}

bool administra(const QString &papel) { return papel == u"dono" || papel == u"administrar"; }
bool daAdministra(const QString &papel) { return papel == u"dono"; }
// Defined by exclusion: an empty or unknown role may leave, though the two checks above answer
// false for it.
bool podeSair(const QString &papel) { return papel != u"dono"; }

QString Pessoa::inicial() const {
  if (nome.isEmpty()) return QStringLiteral("?");
  // The first character may take two UTF-16 units, and taking one would show half an emoji.
  // Upper-casing can lengthen the result, as "ß" becomes "SS".
  const QString primeiro = nome.size() > 1 && nome[0].isHighSurrogate() && nome[1].isLowSurrogate() ? nome.left(2)
                                                                                                    : nome.left(1);
  return primeiro.toUpper();
}

PessoasDaCaixa lerPessoas(const Json &r) {
  PessoasDaCaixa p;
  if (!r.is_object()) return p;
  p.pessoas = lista(r, "pessoas", true);
  p.candidatos = lista(r, "candidatos", false);
  const auto meu = r.find("meu_papel");
  if (meu != r.end() && meu->is_string()) p.meuPapel = cortado(json::qs(meu->get<std::string>()), 40);
  return p;
}

// Drops only the exact role "ver" and keeps the order, so a person whose role did not arrive stays
// in the list.
QList<Pessoa> atribuiveis(const QList<Pessoa> &pessoas) {
  QList<Pessoa> r;
  for (const Pessoa &p : pessoas)
    if (p.papel != u"ver") r << p;
  return r;
}

// Absent and zero stay distinct: a count of 0 is returned as 0, while a missing, non-numeric or
// negative one gives none.
std::optional<qint64> pessoasDoCartao(const Json &conta) {
  const auto it = conta.find("pessoas");
  if (it == conta.end() || !it->is_number()) return std::nullopt;
  const auto n = json::comoInteiro(*it);
  if (!n || *n < 0) return std::nullopt;
  return n;
}

QString apelidoLimpo(const QString &digitado) {
  QString s;
  s.reserve(digitado.size());
  for (const QChar c : digitado) {
    const char16_t u = c.unicode();
    // Control characters and the Unicode line and paragraph separators are removed, not replaced
    // by a space: "Ana", a tab and "Lima" become "AnaLima".
    const bool controle = u < 0x20 || (u >= 0x7F && u <= 0x9F) || u == 0x2028 || u == 0x2029;
    if (!controle) s += c;
  }
  // Trimmed before the cut so that outer spaces do not use up the limit, and again after it
  // because the cut may end on a space.
  return cortado(s.trimmed(), kApelido).trimmed();
}

int parteDaIa(qint64 ia, qint64 enviadas) {
  if (enviadas <= 0) return 0;
  // The early return guarantees enviadas > 0, as clamp needs its bounds in order. A share larger
  // than the total counts as 100%.
  ia = std::clamp<qint64>(ia, 0, enviadas);
  // Both are at most 10^15: 200 × ia stays far inside 64 bits.
  return int((200 * ia + enviadas) / (2 * enviadas));
}

int Relatorio::parteDaIa() const { return equipe::parteDaIa(enviadasIa, enviadas); }

Relatorio lerRelatorio(const Json &r) {
  Relatorio o;
  if (!r.is_object()) return o;
  const auto t = r.find("total");
  if (t == r.end() || !t->is_object()) return o;
  o.recebidas = contagem(*t, "recebidas");
  o.enviadas = contagem(*t, "enviadas");
  o.enviadasIa = contagem(*t, "enviadas_ia");
  o.enviadasEquipe = contagem(*t, "enviadas_equipe");
  return o;
}

} // namespace equipe

QString mimeDoNome(const QString &nome) {
  static const QHash<QString, QString> tabela{
      {QStringLiteral("jpg"), QStringLiteral("image/jpeg")},
      {QStringLiteral("jpeg"), QStringLiteral("image/jpeg")},
      {QStringLiteral("png"), QStringLiteral("image/png")},
      {QStringLiteral("webp"), QStringLiteral("image/webp")},
      {QStringLiteral("gif"), QStringLiteral("image/gif")},
      {QStringLiteral("mp4"), QStringLiteral("video/mp4")},
      {QStringLiteral("3gp"), QStringLiteral("video/3gpp")},
      {QStringLiteral("mp3"), QStringLiteral("audio/mpeg")},
      {QStringLiteral("m4a"), QStringLiteral("audio/mp4")},
      {QStringLiteral("aac"), QStringLiteral("audio/aac")},
      {QStringLiteral("ogg"), QStringLiteral("audio/ogg")},
      {QStringLiteral("amr"), QStringLiteral("audio/amr")},
      {QStringLiteral("pdf"), QStringLiteral("application/pdf")},
      {QStringLiteral("txt"), QStringLiteral("text/plain")},
      {QStringLiteral("doc"), QStringLiteral("application/msword")},
      {QStringLiteral("docx"), QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.document")},
      {QStringLiteral("xls"), QStringLiteral("application/vnd.ms-excel")},
      {QStringLiteral("xlsx"), QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet")},
      {QStringLiteral("ppt"), QStringLiteral("application/vnd.ms-powerpoint")},
      {QStringLiteral("pptx"), QStringLiteral("application/vnd.openxmlformats-officedocument.presentationml.presentation")},
  };
  // The last path segment, either kind of slash.
  const qsizetype barra = std::max(nome.lastIndexOf(u'/'), nome.lastIndexOf(u'\\'));
  const QString segmento = nome.mid(barra + 1);
  const qsizetype ponto = segmento.lastIndexOf(u'.');
  // -1 is a name without a dot and 0 a name such as ".pdf", which has no stem; both get the
  // generic type. Otherwise the last dot decides, whatever the case: "a.b.JPG" is image/jpeg.
  if (ponto <= 0) return QStringLiteral("application/octet-stream");
  return tabela.value(segmento.mid(ponto + 1).toLower(), QStringLiteral("application/octet-stream"));
}

// Minutes are not folded into hours: 75 gives "1:15" and 3661 gives "61:01". A negative time shows
// "0:00".
QString relogioDaGravacao(qint64 segundos) {
  segundos = std::max<qint64>(segundos, 0);
  return QString::number(segundos / 60) + u':' + QStringLiteral("%1").arg(segundos % 60, 2, 10, QLatin1Char('0'));
}

// The list is static, so the returned reference stays valid between calls. Entries differ in
// UTF-16 length (the check mark is one unit, the heart two), so a caret must advance by the
// emoji's size.
const QList<EmojiDoCompositor> &emojiDoCompositor() {
  static const QList<EmojiDoCompositor> l{
      {QString::fromUtf8("\U0001F600"), "Rosto sorrindo"},
      {QString::fromUtf8("\U0001F602"), "Rosto chorando de rir"},
      {QString::fromUtf8("\U0001F60A"), "Rosto sorridente com olhos sorrindo"},
      {QString::fromUtf8("\U0001F60D"), "Rosto sorridente com olhos de coração"},
      {QString::fromUtf8("\U0001F64F"), "Mãos juntas"},
      {QString::fromUtf8("\U0001F44D"), "Polegar para cima"},
      {QString::fromUtf8("\U0001F44F"), "Palmas"},
      {QString::fromUtf8("\U0001F64C"), "Mãos para o alto"},
      {QString::fromUtf8("\U0001F389"), "Confete"},
      {QString::fromUtf8("\u2764\uFE0F"), "Coração vermelho"},
      {QString::fromUtf8("\U0001F525"), "Fogo"},
      {QString::fromUtf8("\u2705"), "Marca de seleção"},
      {QString::fromUtf8("\U0001F609"), "Rosto piscando"},
      {QString::fromUtf8("\U0001F91D"), "Aperto de mãos"},
      {QString::fromUtf8("\U0001F605"), "Rosto sorrindo com suor"},
      {QString::fromUtf8("\U0001F622"), "Rosto chorando"},
      {QString::fromUtf8("\U0001F62E"), "Rosto com boca aberta"},
      {QString::fromUtf8("\U0001F914"), "Rosto pensativo"},
      {QString::fromUtf8("\U0001F440"), "Olhos"},
      {QString::fromUtf8("\U0001F4AA"), "Bíceps"},
      {QString::fromUtf8("\u2728"), "Brilhos"},
      {QString::fromUtf8("\U0001F4E6"), "Pacote"},
      {QString::fromUtf8("\U0001F69A"), "Caminhão de entrega"},
      {QString::fromUtf8("\U0001F4AC"), "Balão de fala"},
  };
  return l;
}

// Positions are UTF-16 units. The ends may come reversed; if either lies outside the text, the
// emoji is appended. The returned position is just after the inserted emoji.
Insercao inserirNaSelecao(const QString &texto, int inicio, int fim, const QString &emoji) {
  const int n = int(texto.size());
  if (inicio > fim) std::swap(inicio, fim);
  if (inicio < 0 || fim > n) return {texto + emoji, n + int(emoji.size())};
  // An end between the halves of a surrogate pair would split a character:
  // a caret goes after the pair, a selection takes it whole.
  const auto dentro = [&](int i) { return i > 0 && i < n && texto.at(i).isLowSurrogate() && texto.at(i - 1).isHighSurrogate(); };
  if (inicio == fim) {
    // Both ends move together, otherwise the low half would be repeated or lost. In "a😀b" a caret
    // at 2 moves to 3, before the "b".
    if (dentro(inicio)) inicio = fim = inicio + 1;
  } else {
    // In "a😀b" a selection from 2 to 3 widens to 1 to 3, so the whole emoji is replaced.
    if (dentro(inicio)) --inicio;
    if (dentro(fim)) ++fim;
  }
  return {texto.left(inicio) + emoji + texto.mid(fim), inicio + int(emoji.size())};
}
