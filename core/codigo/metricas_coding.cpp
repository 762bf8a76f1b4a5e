/*
 * Records how each turn ended and sums the records up. The list lives as JSON text in the store
 * and is not cached here: eventos parses it again for registrar, resumo and replaySanitizado.
 * registrar appends one clamped event, trims the list and hands the new text to the store before
 * it emits mudou. Reading is stricter about counts than about statuses, so one bad count makes the
 * list read as empty while an unknown status drops just that event.
 */
#include "core/codigo/metricas_coding.h"

#include "data/preferencias/store.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace {

// The statuses a stored event may have. fromJson rejects anything else, and registrar replaces
// anything else before saving.
const QStringList &estados() {
  static const QStringList e = {QStringLiteral("completed"), QStringLiteral("blocked"), QStringLiteral("failed"),
                                QStringLiteral("cancelled")};
  return e;
}

// Saturating sum: the limit is tested before adding because signed overflow is undefined. The
// maximum minus 1 plus 5 gives the maximum. Events read from the store are not clamped, so resumo
// needs this.
qint64 somar(qint64 a, qint64 b) {
  if (b > 0 && a > std::numeric_limits<qint64>::max() - b) return std::numeric_limits<qint64>::max();
  if (b < 0 && a < std::numeric_limits<qint64>::min() - b) return std::numeric_limits<qint64>::min();
  return a + b;
}

}  // namespace

Json EventoMetricaCoding::toJson() const {
  Json j = Json::object();
  j["dia"] = json::u8(dia);
  j["status"] = json::u8(status);
  j["ferramentas"] = ferramentas;
  j["testes"] = testes;
  j["falhas"] = falhas;
  j["fallbacks"] = fallbacks;
  j["duracao_ms"] = duracaoMs;
  j["rodadas"] = rodadas;
  j["tokens"] = tokens;
  // The key is left out when no cost was reported, which keeps an unknown cost apart from a cost
  // of 0.
  if (custoCentavos) j["custo_centavos"] = *custoCentavos;
  return j;
}

std::optional<EventoMetricaCoding> EventoMetricaCoding::fromJson(const Json &j) {
  if (!j.is_object() || !j.contains("status")) return std::nullopt;
  const QString status = j["status"].is_string() ? json::qs(j["status"].get<std::string>()) : json::qtexto(j["status"]);
  // Checked before any count, so an event with an unknown status is skipped even if its counts are
  // unreadable.
  if (!estados().contains(status)) return std::nullopt;
  // Tells an absent count from an unreadable one: absent gives nothing, which becomes 0 below, or
  // no cost at all for custo_centavos; unreadable throws.
  const auto contagem = [&j](const char *chave) -> std::optional<qint64> {
    if (!j.contains(chave)) return std::nullopt;
    const std::optional<qint64> n = json::comoInteiro(j[chave]);
    if (!n) throw std::invalid_argument(std::string("contagem ilegível: ") + chave);
    return n;
  };
  EventoMetricaCoding e;
  e.dia = j.contains("dia") ? (j["dia"].is_string() ? json::qs(j["dia"].get<std::string>()) : json::qtexto(j["dia"])) : QString();
  e.status = status;
  e.ferramentas = contagem("ferramentas").value_or(0);
  e.testes = contagem("testes").value_or(0);
  e.falhas = contagem("falhas").value_or(0);
  e.fallbacks = contagem("fallbacks").value_or(0);
  e.duracaoMs = contagem("duracao_ms").value_or(0);
  e.rodadas = contagem("rodadas").value_or(0);
  e.tokens = contagem("tokens").value_or(0);
  e.custoCentavos = contagem("custo_centavos");
  return e;
}

Json ResumoMetricasCoding::toJson() const {
  Json j = Json::object();
  j["tarefas"] = tarefas;
  j["concluidas"] = concluidas;
  j["bloqueadas"] = bloqueadas;
  j["falhas"] = falhas;
  j["testes"] = testes;
  j["fallbacks"] = fallbacks;
  j["duracao_media_ms"] = duracaoMediaMs;
  j["rodadas_medias"] = rodadasMedias;
  j["tokens"] = tokens;
  if (custoInformadoPeloProvedor) j["custo_centavos"] = custoCentavos;
  j["custo_informado_pelo_provedor"] = custoInformadoPeloProvedor;
  return j;
}

// The store is held by reference and must outlive this object. The date comes from a callable so
// that it can be replaced; it must not be empty, as registrar calls it directly.
MetricasCoding::MetricasCoding(Store &store, std::function<QDate()> hoje, QObject *parent)
    : QObject(parent), _store(store), _hoje(std::move(hoje)) {}

MetricasCoding &MetricasCoding::instance() {
  // Allocated once and not deleted, so no destructor runs while static objects are being torn down
  // at exit.
  static MetricasCoding *m = new MetricasCoding(Store::instance());
  return *m;
}

QList<EventoMetricaCoding> MetricasCoding::eventos() const {
  const std::optional<QString> texto = _store.eventosMetricasCoding();
  if (!texto || texto->trimmed().isEmpty()) return {};
  const std::optional<Json> lista = json::ler(*texto);
  if (!lista || !lista->is_array()) return {};
  QList<EventoMetricaCoding> r;
  try {
    for (const Json &e : *lista)
      if (auto evento = EventoMetricaCoding::fromJson(e)) r << *evento;
  } catch (const std::invalid_argument &) {
    return {};
  }
  return r;
}

QCoro::Task<void> MetricasCoding::registrar(MetricasDoTurno turno) {
  // The preference stops new events only; eventos and resumo still read what is already stored.
  if (!_store.metricasCoding()) co_return;
  EventoMetricaCoding e;
  e.dia = _hoje().toString(QStringLiteral("yyyy-MM-dd"));
  // An unknown status is saved as "failed", because fromJson would otherwise drop the event on the
  // next read.
  e.status = estados().contains(turno.status) ? turno.status : QStringLiteral("failed");
  // Negative values become 0 and large ones stop at the cap. A duration of 93600000 ms, for
  // example, is stored as 86400000, which is 24 hours.
  e.ferramentas = std::clamp<qint64>(turno.ferramentas, 0, 10000);
  e.testes = std::clamp<qint64>(turno.testes, 0, 10000);
  e.falhas = std::clamp<qint64>(turno.falhas, 0, 10000);
  e.fallbacks = std::clamp<qint64>(turno.trocasDeMotor, 0, 1000);
  e.duracaoMs = std::clamp<qint64>(turno.duracaoMs, 0, 86400000);
  e.rodadas = std::clamp<qint64>(turno.rodadas, 0, 10000);
  e.tokens = std::clamp<qint64>(turno.tokens, 0, 1000000000);
  if (turno.custoCentavos) e.custoCentavos = std::clamp<qint64>(*turno.custoCentavos, 0, 1000000000);
  QList<EventoMetricaCoding> lista = eventos();
  lista << e;
  // Drops from the front, where the oldest events are: with 401 events, mid(1) keeps the newest
  // 400.
  if (lista.size() > kMaximoDeEventos) lista = lista.mid(lista.size() - kMaximoDeEventos);
  Json texto = Json::array();
  for (const EventoMetricaCoding &x : lista) texto.push_back(x.toJson());
  // The store takes the new text before the first wait of its write.
  QCoro::Task<void> gravacao = _store.setEventosMetricasCoding(json::qtexto(texto));
  // Emitted after the store has the new text and before the write ends, so a listener that calls
  // resumo already sees this event.
  Q_EMIT mudou();
  co_await std::move(gravacao);
}

// Cancelled turns count in tarefas but in none of the three status totals, so those may add up to
// less. The field falhas here counts turns that failed; it is not the sum of the falhas of the
// events.
ResumoMetricasCoding MetricasCoding::resumo() const {
  const QList<EventoMetricaCoding> lista = eventos();
  ResumoMetricasCoding r;
  qint64 duracao = 0, rodadas = 0;
  for (const EventoMetricaCoding &e : lista) {
    ++r.tarefas;
    if (e.status == u"completed") ++r.concluidas;
    else if (e.status == u"blocked") ++r.bloqueadas;
    else if (e.status == u"failed") ++r.falhas;
    r.testes = somar(r.testes, e.testes);
    r.fallbacks = somar(r.fallbacks, e.fallbacks);
    duracao = somar(duracao, e.duracaoMs);
    rodadas = somar(rodadas, e.rodadas);
    r.tokens = somar(r.tokens, e.tokens);
    if (e.custoCentavos) {
      r.custoCentavos = somar(r.custoCentavos, *e.custoCentavos);
      // Set even when the reported cost is 0, so a known zero still shows.
      r.custoInformadoPeloProvedor = true;
    }
  }
  // Guards the division for an empty list. The mean duration is cut to whole milliseconds, 5001
  // over 2 giving 2500, while 5 rounds over 2 turns stay 2.5.
  if (r.tarefas > 0) {
    r.duracaoMediaMs = duracao / r.tarefas;
    r.rodadasMedias = static_cast<double>(rodadas) / static_cast<double>(r.tarefas);
  }
  return r;
}

Json MetricasCoding::replaySanitizado() const {
  const QList<EventoMetricaCoding> lista = eventos();
  Json r = Json::array();
  // With 400 events, i runs from 399 down to 300. The index is signed, so an empty list starts at
  // -1 and the loop does not run.
  for (qsizetype i = lista.size() - 1; i >= 0 && lista.size() - i <= 100; --i) r.push_back(lista[i].toJson());
  return r;
}

QCoro::Task<void> MetricasCoding::limpar() {
  // Same order as registrar: the removal is started, listeners are told, and only then is its end
  // awaited.
  QCoro::Task<void> remocao = _store.limparEventosMetricasCoding();
  Q_EMIT mudou();
  co_await std::move(remocao);
}
