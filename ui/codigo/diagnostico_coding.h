#pragma once

#include "core/codigo/avaliacoes_coding.h"
#include "core/codigo/metricas_coding.h"
#include "data/base/json.h"

#include <QCoroTask>
#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

class Permissoes;
class Store;

// What the diagnostics page reaches outside its services.
struct GanchosDoDiagnostico {
  // The window's save picker, on the suggested file name with one "JSON"
  // type: the chosen path, or none when dismissed.
  std::function<QCoro::Task<std::optional<QString>>(QString sugestao)> escolherOndeSalvar;
  // The long missions' sanitised summary (the missions' service).
  std::function<Json()> resumoDasMissoes;
  // The closing's completion audit, which the self-test tries.
  std::function<AuditoriaDaTarefa(const QList<AcaoDaIa> &)> auditarAcoes;
};
GanchosDoDiagnostico &ganchosDoDiagnostico();

// "Segurança e diagnóstico": the device's coding protections, the
// reliability scoreboard, the offline self-test and the sanitised export.
// Switches and cards are read from the store at every rebuild.
class DiagnosticoCoding : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool protegerSegredos READ protegerSegredos NOTIFY mudou)
  Q_PROPERTY(bool compartilharMetricas READ compartilharMetricas NOTIFY mudou)
  Q_PROPERTY(bool isolamento READ isolamento NOTIFY mudou)
  Q_PROPERTY(bool metricasLocais READ metricasLocais NOTIFY mudou)
  Q_PROPERTY(QVariantList cartoes READ cartoes NOTIFY mudou)
  Q_PROPERTY(bool temAvaliacao READ temAvaliacao NOTIFY mudou)
  Q_PROPERTY(QString linhaDaAvaliacao READ linhaDaAvaliacao NOTIFY mudou)
  Q_PROPERTY(bool avaliacaoPassou READ avaliacaoPassou NOTIFY mudou)
  Q_PROPERTY(QVariantList casos READ casos NOTIFY mudou)
  Q_PROPERTY(bool exportando READ exportando NOTIFY mudou)

public:
  explicit DiagnosticoCoding(QObject *parent = nullptr);

  bool protegerSegredos() const;
  bool compartilharMetricas() const;
  bool isolamento() const;
  bool metricasLocais() const;
  QVariantList cartoes() const;
  bool temAvaliacao() const { return _avaliacao.has_value(); }
  QString linhaDaAvaliacao() const;
  bool avaliacaoPassou() const { return _avaliacao && _avaliacao->passou; }
  QVariantList casos() const;
  bool exportando() const { return _exportando; }

  // "proteger_segredos_apis", "metricas_coding_sincronizadas",
  // "isolamento_git" or "metricas_coding".
  Q_INVOKABLE void definir(const QString &preferencia, bool valor);
  Q_INVOKABLE void limparPlacar();
  Q_INVOKABLE void executarAvaliacao();
  Q_INVOKABLE void exportar();

  // The eight cards (label, value) of a summary, labels untranslated.
  static QList<std::pair<QString, QString>> cartoesDe(const ResumoMetricasCoding &r);
  // The exported document before sanitising.
  static Json documentoDoDiagnostico(const Store &store, const MetricasCoding &metricas, const Permissoes &permissoes,
                                     const ResultadoAvaliacoesCoding &avaliacao, const Json &missoes);
  static Json missoesSemServico();

  QCoro::Task<void> _exportar();
  AvaliadorCoding avaliador() const;

Q_SIGNALS:
  void mudou();
  // A transient message of the page.
  void avisar(const QString &texto);

private:
  std::optional<ResultadoAvaliacoesCoding> _avaliacao;
  bool _exportando = false;
};
