/*
 * Turns the loose fields of one rated answer into a JSON event whose ratings, reasons, mode and
 * status come from fixed lists and whose counters stay within set limits. The rating is checked
 * first and is the one field that can throw; odd values elsewhere are dropped, clamped or replaced
 * by a default.
 */
#include "llm/avaliacao_resposta.h"

#include <algorithm>

static bool upOuDown(const QString &s) { return s == QLatin1String("up") || s == QLatin1String("down"); }

// Case and outer spaces are ignored, so " Looped " gives "looped"; a text outside the list gives
// an empty string, which the event leaves out.
QString normalizarMotivoAvaliacao(const QString &motivo) {
  const QString m = motivo.trimmed().toLower();
  for (const char *c : {"incorrect", "ignored_request", "looped", "tool_failed", "unclear", "offensive"})
    if (m == QLatin1String(c)) return m;
  return {};
}

Json eventoDeAvaliacaoResposta(const DadosDaAvaliacao &d) {
  if (!upOuDown(d.rating)) throw ErroDeArgumento(QStringLiteral("rating"), QStringLiteral("use up ou down"));
  // A reason belongs to "down" alone, so one sent with "up" is lost here. A previous rating that
  // is neither word counts as absent.
  const QString motivo = d.rating == QLatin1String("down") ? normalizarMotivoAvaliacao(d.reason) : QString();
  const QString anterior = upOuDown(d.previousRating) ? d.previousRating : QString();
  const QString motivoAnterior =
      anterior == QLatin1String("down") ? normalizarMotivoAvaliacao(d.previousReason) : QString();
  // With topo 10000, -3 becomes 0 and 12000 becomes 10000.
  auto faixa = [](qint64 v, qint64 topo) { return std::clamp<qint64>(v, 0, topo); };
  QString modo = d.mode;
  if (modo != QLatin1String("code") && modo != QLatin1String("qb")) modo = QStringLiteral("zade");
  QString status = d.status;
  if (status != QLatin1String("completed") && status != QLatin1String("blocked") &&
      status != QLatin1String("failed") && status != QLatin1String("cancelled"))
    status = QStringLiteral("completed");

  Json e = Json::object();
  e["consent"] = true;
  e["platform"] = "windows";
  e["version"] = d.version.toStdString();
  e["build"] = d.build;
  e["provider"] = d.provider.toStdString();
  e["model"] = d.model.toStdString();
  e["mode"] = modo.toStdString();
  e["status"] = status.toStdString();
  e["tools"] = faixa(d.tools, 10000);
  e["tests"] = faixa(d.tests, 10000);
  e["failures"] = faixa(d.failures, 10000);
  e["fallbacks"] = faixa(d.fallbacks, 1000);
  e["duration_ms"] = faixa(d.duracaoMs, 604800000);
  e["turns"] = 0;
  e["tokens"] = faixa(d.tokens, 1000000000);
  e["rating"] = d.rating.toStdString();
  if (!motivo.isEmpty()) e["reason"] = motivo.toStdString();
  if (!anterior.isEmpty()) e["previous_rating"] = anterior.toStdString();
  if (!motivoAnterior.isEmpty()) e["previous_reason"] = motivoAnterior.toStdString();
  return e;
}
