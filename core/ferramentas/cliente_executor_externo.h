#pragma once

// The client of one external executor over the protocol "vexora.executor.v1":
// every operation is one POST of a JSON object to the executor's endpoint and
// one JSON object back. It keeps nothing between calls.
//
// Failures: ErroDeFormato for bad data (every validation included),
// ErroDeEstado for a refusal (the executor, the vault or the rules), and the
// transport's own LlmException for the network, TLS and time-outs.

#include "core/ferramentas/catalogo_executores_externos.h"
#include "data/base/json.h"

#include <QCoroTask>
#include <QList>
#include <QSet>
#include <QSslCertificate>
#include <QString>
#include <QUrl>
#include <chrono>
#include <functional>
#include <optional>

enum class EstadoExecucaoExterna { aguardando, rodando, pausada, concluida, falhou, cancelada };

QString nomeDe(EstadoExecucaoExterna e);
// The state of that name; any other text reads as `falhou`.
EstadoExecucaoExterna estadoExternoDeNome(const QString &nome);
bool estadoExternoFinal(EstadoExecucaoExterna e);

// What the person asks an executor to run.
struct PedidoExecucaoExterna {
  QString id;
  QString conversationId;
  QString repository;
  QString revision;
  QString platform;
  QString command;
  int timeoutMinutes = 45;
  qint64 budgetCents = 0;  // 0: no budget
  bool networkAllowed = false;

  // ErroDeFormato "Pedido de execução externa inválido.".
  void validar() const;
  Json toJson() const;
  // The stored form, read leniently (no validation).
  static PedidoExecucaoExterna fromJson(const Json &j);
  bool operator==(const PedidoExecucaoExterna &) const = default;
};

// What an executor says about one execution.
struct ExecucaoExterna {
  QString id;
  EstadoExecucaoExterna estado = EstadoExecucaoExterna::falhou;
  qint64 estimatedCostCents = 0;
  qint64 queuePosition = 0;
  static ExecucaoExterna fromJson(const Json &resultado);
};

struct CapacidadesExecutorExterno {
  QSet<QString> platforms;
  qint64 concurrencyLimit = 0;
  bool costEstimate = false;
  QString executorVersion;
  QString system;
  QString architecture;
  qint64 freeDiskBytes = 0;
  // ErroDeFormato when a numeric key is not a number or "platforms" not a list.
  static CapacidadesExecutorExterno fromJson(const Json &resultado);
};

struct DiagnosticoExecutorExterno {
  std::chrono::microseconds latencia{0};
  std::optional<CapacidadesExecutorExterno> capacidades;
  QString erro;  // empty on success
};

// Hands one request object to the executor and answers its reply object:
// endpoint, method name, request, and the name of its token in the vault.
using TransporteExecutorExterno =
    std::function<QCoro::Task<Json>(QUrl endpoint, QString metodo, Json pedido, QString referenciaCofre)>;
// Reads a secret by name (`Store::readKey`): none when absent.
using LeitorDeSegredo = std::function<QCoro::Task<std::optional<QString>>(QString nome)>;

struct OpcoesDoTransporteExecutor {
  // Authorities trusted besides the system's (a test's own CA).
  QList<QSslCertificate> autoridades;
  std::chrono::milliseconds conexao{12000};
  std::chrono::milliseconds chamada{30000};
};

// The HTTPS transport: one connection per call, the bearer token only when a
// vault reference is set (and never without the token), no redirect
// followed, at most 1 MiB of answer.
TransporteExecutorExterno transporteHttpExecutorExterno(LeitorDeSegredo lerSegredo,
                                                        OpcoesDoTransporteExecutor opcoes = {});

class ClienteExecutorExterno {
public:
  static inline const QString kProtocolo = QStringLiteral("vexora.executor.v1");
  static constexpr qint64 kMaximoDaResposta = 1048576;

  ClienteExecutorExterno(ConfiguracaoExecutorExterno configuracao, TransporteExecutorExterno transporte);

  const ConfiguracaoExecutorExterno &configuracao() const { return _config; }

  QCoro::Task<CapacidadesExecutorExterno> capacidades();
  // Never fails: the time a capabilities call took, and what it answered.
  QCoro::Task<DiagnosticoExecutorExterno> diagnosticar();
  QCoro::Task<std::optional<qint64>> estimar(PedidoExecucaoExterna pedido);
  QCoro::Task<ExecucaoExterna> submeter(PedidoExecucaoExterna pedido);
  QCoro::Task<ExecucaoExterna> estado(QString idRemoto);
  QCoro::Task<void> cancelar(QString idRemoto);
  QCoro::Task<QList<Json>> artefatos(QString idRemoto);

  // How long the transport may take to answer; tests shorten it.
  std::chrono::milliseconds prazo{30000};

  QCoro::Task<Json> _chamar(QString metodo, Json parametros);

private:
  void _conferirPedido(const PedidoExecucaoExterna &p) const;
  ConfiguracaoExecutorExterno _config;
  TransporteExecutorExterno _transporte;
};
