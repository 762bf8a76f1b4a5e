/*
 * Maps a conversation to and from a database row. Reading goes through small typed helpers that
 * treat an absent column and a NULL alike, return a default for both and throw ErroDeTipo when the
 * value is of another kind. Flags travel as the integers 0 and 1. Column names appear once in the
 * reader and once in the writer, and must match in both for a round trip to keep the value.
 */
#include "data/registros/conversation.h"

#include <cmath>

namespace {

// Marked noreturn so the helpers can end with this call without returning a value.
[[noreturn]] void tipoErrado(QStringView coluna, const char *esperado) {
  throw ErroDeTipo("conversations." + coluna.toString().toStdString() + ": esperava " + esperado);
}

std::optional<QString> textoOpt(const Linha &l, QStringView coluna) {
  const ValorDaColuna *v = l.valor(coluna);
  if (!v || ehNulo(*v)) return std::nullopt;
  if (const auto *s = std::get_if<QString>(v)) return *s;
  tipoErrado(coluna, "texto");
}

// A stored default keeps the default's own text: the thousands of
// conversations a list loads share it instead of holding a copy each.
QString texto(const Linha &l, QStringView coluna, const QString &padrao = {}) {
  std::optional<QString> v = textoOpt(l, coluna);
  // The default's own string is returned even when the stored text is equal to it, which lets Qt's
  // implicit sharing avoid a second buffer.
  if (!v || (!padrao.isEmpty() && *v == padrao)) return padrao;
  return *std::move(v);
}

std::optional<double> realOpt(const Linha &l, QStringView coluna) {
  const ValorDaColuna *v = l.valor(coluna);
  if (!v || ehNulo(*v)) return std::nullopt;
  if (const auto *d = std::get_if<double>(v)) return *d;
  // A whole number stored as an integer is accepted as a real: 1 reads as 1.0.
  if (const auto *i = std::get_if<qint64>(v)) return double(*i);
  tipoErrado(coluna, "número");
}

qint64 inteiro(const Linha &l, QStringView coluna, qint64 padrao = 0) {
  const ValorDaColuna *v = l.valor(coluna);
  if (!v || ehNulo(*v)) return padrao;
  if (const auto *i = std::get_if<qint64>(v)) return *i;
  // A finite real is cut toward zero, so 2.9 reads as 2. Infinity and NaN fail the test and fall
  // through to the type error.
  if (const auto *d = std::get_if<double>(v); d && std::isfinite(*d)) return qint64(*d);
  tipoErrado(coluna, "inteiro");
}

bool marcado(const Linha &l, QStringView coluna, bool ausenteConta) {
  // Only 1 counts as set; 0, 2 or -1 read as false. `ausenteConta` is the result for an absent or
  // NULL column.
  return inteiro(l, coluna, ausenteConta ? 1 : 0) == 1;
}

ValorDaColuna bit(bool b) { return qint64(b ? 1 : 0); }

} // namespace

Conversation Conversation::fromRow(const Linha &l) {
  Conversation c;
  const ValorDaColuna *id = l.valor(u"id");
  // The id is the one column without a default: absent, NULL or not text, it throws.
  if (!id || !std::holds_alternative<QString>(*id)) tipoErrado(u"id", "texto");
  c.id = std::get<QString>(*id);
  c.remoteId = textoOpt(l, u"remote_id");
  c.title = texto(l, u"title");
  c.providerId = texto(l, u"provider_id");
  c.model = texto(l, u"model");
  c.systemPrompt = texto(l, u"system_prompt");
  c.temperature = realOpt(l, u"temperature");
  c.revision = inteiro(l, u"revision");
  // The last argument of each flag repeats the member's default in the struct, so a row without
  // the column gives the same value as a new Conversation. Keep the two in step.
  c.pinned = marcado(l, u"pinned", false);
  c.syncState = texto(l, u"sync_state", QStringLiteral("local"));
  c.tituladaPorIa = marcado(l, u"titulada_ia", false);
  c.thinking = texto(l, u"thinking", QStringLiteral("auto"));
  c.web = marcado(l, u"web", false);
  // Written by older versions as other kinds too; its text form is enough.
  if (const ValorDaColuna *w = l.valor(u"web_mode"); w && !ehNulo(*w)) {
    if (const auto *s = std::get_if<QString>(w)) {
      // Assigns only when different, so a row holding the default keeps the string the member
      // already has.
      if (*s != c.webMode) c.webMode = *s;
    } else if (const auto *i = std::get_if<qint64>(w))
      c.webMode = QString::number(*i);
    else
      c.webMode = QString::number(std::get<double>(*w));
  }
  // An absent column leaves this on, unlike most of the flags around it; "sincroniza" below does
  // the same.
  c.vision = marcado(l, u"vision", true);
  c.qb = marcado(l, u"qb", false);
  c.codigo = marcado(l, u"codigo", false);
  c.projeto = texto(l, u"projeto");
  c.conta = texto(l, u"conta");
  c.sincroniza = marcado(l, u"sincroniza", true);
  c.segundoPlano = marcado(l, u"segundo_plano", false);
  c.origem = texto(l, u"origem");
  c.origemRemota = texto(l, u"origem_remota");
  c.conversaPaiId = texto(l, u"conversa_pai_id");
  c.estadoSegundoPlano = texto(l, u"estado_segundo_plano");
  c.createdAt = inteiro(l, u"created_at");
  c.updatedAt = inteiro(l, u"updated_at");
  return c;
}

Linha Conversation::toRow() const {
  // Filled only when the optional holds a value. Otherwise the default-constructed column value
  // goes into the row, rather than an empty text or a zero temperature.
  ValorDaColuna remoto, temperatura;
  if (remoteId) remoto = *remoteId;
  if (temperature) temperatura = *temperature;
  return Linha{
      {QStringLiteral("id"), id},
      {QStringLiteral("remote_id"), remoto},
      {QStringLiteral("title"), title},
      {QStringLiteral("provider_id"), providerId},
      {QStringLiteral("model"), model},
      {QStringLiteral("system_prompt"), systemPrompt},
      {QStringLiteral("temperature"), temperatura},
      {QStringLiteral("revision"), revision},
      {QStringLiteral("pinned"), bit(pinned)},
      {QStringLiteral("sync_state"), syncState},
      {QStringLiteral("titulada_ia"), bit(tituladaPorIa)},
      {QStringLiteral("thinking"), thinking},
      {QStringLiteral("web"), bit(web)},
      {QStringLiteral("web_mode"), webMode},
      {QStringLiteral("vision"), bit(vision)},
      {QStringLiteral("qb"), bit(qb)},
      {QStringLiteral("codigo"), bit(codigo)},
      {QStringLiteral("projeto"), projeto},
      {QStringLiteral("conta"), conta},
      {QStringLiteral("sincroniza"), bit(sincroniza)},
      {QStringLiteral("segundo_plano"), bit(segundoPlano)},
      {QStringLiteral("origem"), origem},
      {QStringLiteral("origem_remota"), origemRemota},
      {QStringLiteral("conversa_pai_id"), conversaPaiId},
      {QStringLiteral("estado_segundo_plano"), estadoSegundoPlano},
      {QStringLiteral("created_at"), createdAt},
      {QStringLiteral("updated_at"), updatedAt},
  };
}
