#include "data/registros/message.h"

#include "data/base/escape_json.h"

#include <QStringEncoder>

#include <cmath>
#include <string_view>

namespace {

// A text as a JSON string, from UTF-16 straight into escaped UTF-8, as the
// JSON writer spells it. False, with nothing written, when the text holds
// a lone surrogate, which the writer's own path replaces.
bool escreverTextoJson(QStringView t, std::string &o) {
  const size_t inicio = o.size();
  o.reserve(inicio + size_t(t.size()) + size_t(t.size()) / 8 + 16);
  o += '"';
  QStringEncoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
  const char16_t *p = t.utf16();
  const qsizetype n = t.size();
  qsizetype corrida = 0;
  // Runs go out in blocks, so the room asked for beyond the text stays small.
  constexpr qsizetype kBloco = 16 * 1024;
  auto despejar = [&](qsizetype ate) {
    if (ate <= corrida) return;
    const size_t antes = o.size();
    o.resize(antes + size_t(utf8.requiredSpace(ate - corrida)));
    char *fim = utf8.appendToBuffer(o.data() + antes, t.sliced(corrida, ate - corrida));
    o.resize(size_t(fim - o.data()));
    corrida = ate;
  };
  for (qsizetype i = 0; i < n; ++i) {
    const char16_t c = p[i];
    if (QChar::isSurrogate(c)) {
      if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(p[i + 1])) {
        ++i;
        continue;
      }
      o.resize(inicio);
      return false;
    }
    if (c >= 0x20 && c != u'"' && c != u'\\') {
      if (i - corrida >= kBloco) despejar(i);
      continue;
    }
    despejar(i);
    json::escapar(c, o);
    corrida = i + 1;
  }
  despejar(n);
  o += '"';
  return true;
}

// The parts as JSON. A long text goes straight into the written form:
// converting it first and escaping the copy took four passes and as many
// fresh buffers over a long answer on every save.
std::string textoDasPartes(const QList<ContentPart> &parts) {
  constexpr qsizetype kLongo = 4096;
  constexpr std::string_view kVazio = "\"text\":\"\"";
  std::string o = "[";
  for (const ContentPart &p : parts) {
    if (o.size() > 1) o += ',';
    if (p.texto && p.texto->size() >= kLongo) {
      ContentPart semTexto = p;
      semTexto.texto = QString();
      const std::string resto = json::texto(semTexto.toJson());
      const size_t em = resto.find(kVazio);
      if (em != std::string::npos) {
        const size_t antes = o.size();
        o.append(resto, 0, em + kVazio.size() - 2);
        if (escreverTextoJson(*p.texto, o)) {
          o.append(resto, em + kVazio.size());
          continue;
        }
        o.resize(antes);
      }
    }
    o += json::texto(p.toJson());
  }
  o += ']';
  return o;
}

// Text form of a column; nullopt for NULL or absent.
std::optional<QString> textoOpt(const Linha &l, QStringView coluna) {
  const ValorDaColuna *v = l.valor(coluna);
  if (!v) return std::nullopt;
  if (const auto *s = std::get_if<QString>(v)) return *s;
  if (const auto *u = std::get_if<std::string>(v)) return json::qs(*u);
  if (const auto *i = std::get_if<qint64>(v)) return QString::number(*i);
  if (const auto *d = std::get_if<double>(v)) return QString::number(*d, 'g', 17);
  return std::nullopt;
}

QString texto(const Linha &l, QStringView coluna, const QString &padrao = {}) {
  return textoOpt(l, coluna).value_or(padrao);
}

std::optional<qint64> inteiroOpt(const Linha &l, QStringView coluna) {
  const ValorDaColuna *v = l.valor(coluna);
  if (!v) return std::nullopt;
  if (const auto *i = std::get_if<qint64>(v)) return *i;
  if (const auto *d = std::get_if<double>(v); d && std::isfinite(*d)) return qint64(*d);
  return std::nullopt;
}

QString obrigatorio(const Linha &l, const QString &coluna) {
  const ValorDaColuna *v = l.valor(coluna);
  const auto *s = v ? std::get_if<QString>(v) : nullptr;
  if (!s) throw ErroDeTipo("coluna " + coluna.toStdString() + " ausente ou não é texto");
  return *s;
}

ValorDaColuna valor(const std::optional<QString> &v) {
  if (v) return *v;
  return {};
}

ValorDaColuna valor(const std::optional<qint64> &v) {
  if (v) return *v;
  return {};
}

// A JSON column as its document: parsed from the UTF-8 it was read as, or
// from its text; nullopt for NULL, absent or blank.
std::optional<Json> documento(const Linha &l, QStringView coluna) {
  const ValorDaColuna *v = l.valor(coluna);
  if (const auto *u = v ? std::get_if<std::string>(v) : nullptr)
    return u->find_first_not_of(" \t\r\n") == std::string::npos ? std::nullopt : json::ler(*u);
  const std::optional<QString> t = textoOpt(l, coluna);
  if (!t || t->trimmed().isEmpty()) return std::nullopt;
  return json::ler(*t);
}

QList<ContentPart> partesDe(const Linha &l) {
  const ValorDaColuna *v = l.valor(u"content_json");
  if (!v || ehNulo(*v)) return {};
  const std::optional<Json> j = documento(l, u"content_json");
  bool legivel = j && j->is_array();
  if (legivel)
    for (const Json &e : *j)
      if (!e.is_object()) legivel = false;
  if (!legivel) return {ContentPart::text(texto(l, u"content_json"))};
  QList<ContentPart> r;
  for (const Json &e : *j) r << ContentPart::fromJson(e);
  return r;
}

// Elements that are not objects are skipped; text that is not a list gives
// an empty list.
template <class T> QList<T> listaDe(const Linha &l, QStringView coluna) {
  const std::optional<Json> j = documento(l, coluna);
  if (!j || !j->is_array()) return {};
  QList<T> r;
  for (const Json &e : *j)
    if (e.is_object()) r << T::fromJson(e);
  return r;
}

template <class T> ValorDaColuna textoDaLista(const QList<T> &l) {
  if (l.isEmpty()) return {};
  Json a = Json::array();
  for (const T &x : l) a.push_back(x.toJson());
  return json::texto(a);
}

// The rating object of a feedback part's text: JSON when it looks like an
// object, else the plain word as the rating.
std::optional<Json> avaliacaoDe(const ContentPart &p) {
  const QString t = p.texto.value_or(QString());
  if (t.trimmed().startsWith(u'{')) {
    auto j = json::ler(t);
    if (!j || !j->is_object()) return std::nullopt;
    return j;
  }
  Json o = Json::object();
  o["rating"] = json::u8(t);
  return o;
}

} // namespace

Message Message::fromRow(const Linha &l) {
  Message m;
  m.id = obrigatorio(l, QStringLiteral("id"));
  m.conversationId = obrigatorio(l, QStringLiteral("conversation_id"));
  m.parentId = textoOpt(l, u"parent_id");
  m.role = texto(l, u"role", QStringLiteral("user"));
  m.parts = partesDe(l);
  m.reasoning = texto(l, u"reasoning");
  m.status = texto(l, u"status", QStringLiteral("completed"));
  m.model = texto(l, u"model");
  m.error = textoOpt(l, u"error");
  m.tokensIn = inteiroOpt(l, u"tokens_in");
  m.tokensOut = inteiroOpt(l, u"tokens_out");
  m.sources = listaDe<WebSource>(l, u"sources_json");
  m.acoes = listaDe<AcaoDaIa>(l, u"acoes_json");
  m.execucao = ExecucaoDaTarefa::fromJson(textoOpt(l, u"execucao_json"));
  const ValorDaColuna *c = l.valor(u"compacted");
  m.compacted = c && std::holds_alternative<qint64>(*c) && std::get<qint64>(*c) == 1;
  m.duracaoMs = inteiroOpt(l, u"duracao_ms");
  m.createdAt = inteiroOpt(l, u"created_at").value_or(0);
  m.updatedAt = inteiroOpt(l, u"updated_at").value_or(0);
  m.syncState = texto(l, u"sync_state", QStringLiteral("local"));
  return m;
}

Linha Message::toRow() const {
  // Appended rather than listed: an initializer list would copy the JSON
  // texts, megabytes for a long answer.
  Linha l;
  l.reservar(19);
  l.acrescentar(QStringLiteral("id"), id);
  l.acrescentar(QStringLiteral("conversation_id"), conversationId);
  l.acrescentar(QStringLiteral("parent_id"), valor(parentId));
  l.acrescentar(QStringLiteral("role"), role);
  l.acrescentar(QStringLiteral("content_json"), textoDasPartes(parts));
  l.acrescentar(QStringLiteral("reasoning"), reasoning);
  l.acrescentar(QStringLiteral("status"), status);
  l.acrescentar(QStringLiteral("model"), model);
  l.acrescentar(QStringLiteral("error"), valor(error));
  l.acrescentar(QStringLiteral("tokens_in"), valor(tokensIn));
  l.acrescentar(QStringLiteral("tokens_out"), valor(tokensOut));
  l.acrescentar(QStringLiteral("sources_json"), textoDaLista(sources));
  l.acrescentar(QStringLiteral("acoes_json"), textoDaLista(acoes));
  l.acrescentar(QStringLiteral("execucao_json"), execucao ? ValorDaColuna(json::texto(execucao->toJson())) : ValorDaColuna());
  l.acrescentar(QStringLiteral("compacted"), qint64(compacted ? 1 : 0));
  l.acrescentar(QStringLiteral("duracao_ms"), valor(duracaoMs));
  l.acrescentar(QStringLiteral("created_at"), createdAt);
  l.acrescentar(QStringLiteral("updated_at"), updatedAt);
  l.acrescentar(QStringLiteral("sync_state"), syncState);
  return l;
}

QString Message::text() const {
  QStringList t;
  for (const ContentPart &p : parts)
    if (p.type == u"text") t << p.texto.value_or(QString());
  // One part is shared as it is (a join would copy a long answer whole).
  if (t.size() == 1) return t.front().trimmed();
  return t.join(u'\n').trimmed();
}

QList<ContentPart> Message::images() const {
  QList<ContentPart> r;
  for (const ContentPart &p : parts)
    if (p.type == u"image") r << p;
  return r;
}

QList<ContentPart> Message::docs() const {
  QList<ContentPart> r;
  for (const ContentPart &p : parts)
    if (p.type == u"doc") r << p;
  return r;
}

QString Message::avaliacaoResposta() const {
  for (const ContentPart &p : parts) {
    if (p.type != u"response_feedback") continue;
    auto o = avaliacaoDe(p);
    if (!o) continue;
    const QString r = json::comoTexto(*o, "rating", QString());
    if (r == u"up" || r == u"down") return r;
  }
  return {};
}

QString Message::motivoAvaliacaoResposta() const {
  for (const ContentPart &p : parts) {
    if (p.type != u"response_feedback") continue;
    auto o = json::ler(p.texto.value_or(QStringLiteral("{}")));
    if (!o || !o->is_object()) return {};
    return json::comoTexto(*o, "reason", QString());
  }
  return {};
}
