#pragma once

// How agentic turns end on this computer: one event per finished turn that
// carried an execution record, with counts, duration and reported cost, but
// no prompt, code, path, conversation, model or tool output. Kept in the
// preference "metricas_coding_eventos" (at most 400, oldest first).

#include "core/conversa/fechamento_de_tarefa.h"
#include "data/base/json.h"

#include <QCoroTask>
#include <QDate>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class Store;

struct EventoMetricaCoding {
  QString dia;
  QString status;
  qint64 ferramentas = 0;
  qint64 testes = 0;
  qint64 falhas = 0;
  qint64 fallbacks = 0;
  qint64 duracaoMs = 0;
  qint64 rodadas = 0;
  qint64 tokens = 0;
  std::optional<qint64> custoCentavos;

  Json toJson() const;
  // None for a map whose status is not one of the four. A count present but
  // not a number (or past what a count holds) throws std::invalid_argument:
  // the whole stored text is then unreadable.
  static std::optional<EventoMetricaCoding> fromJson(const Json &j);
  bool operator==(const EventoMetricaCoding &) const = default;
};

struct ResumoMetricasCoding {
  qint64 tarefas = 0;
  qint64 concluidas = 0;
  qint64 bloqueadas = 0;
  qint64 falhas = 0;
  qint64 testes = 0;
  qint64 fallbacks = 0;
  qint64 duracaoMediaMs = 0;
  double rodadasMedias = 0;
  qint64 tokens = 0;
  qint64 custoCentavos = 0;
  bool custoInformadoPeloProvedor = false;

  Json toJson() const;
};

class MetricasCoding : public QObject {
  Q_OBJECT
public:
  explicit MetricasCoding(Store &store, std::function<QDate()> hoje = [] { return QDate::currentDate(); },
                          QObject *parent = nullptr);
  static MetricasCoding &instance();

  static constexpr int kMaximoDeEventos = 400;

  // Nothing when "metricas_coding" is off. Reads, appends and writes back
  // with no wait in between, so turns ending together are all counted.
  QCoro::Task<void> registrar(MetricasDoTurno turno);
  QList<EventoMetricaCoding> eventos() const;
  ResumoMetricasCoding resumo() const;
  // The newest 100 events, newest first, each in its stored form.
  Json replaySanitizado() const;
  QCoro::Task<void> limpar();

Q_SIGNALS:
  void mudou();

private:
  Store &_store;
  std::function<QDate()> _hoje;
};
