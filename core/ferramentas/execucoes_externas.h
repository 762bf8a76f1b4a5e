#pragma once

// The history of the executions the person sent to external executors, each
// driven through the executor protocol and kept up to date. A record is on
// disk before its executor is called, so an interrupted submission is taken
// up again by the next reconciliation.

#include "core/ferramentas/catalogo_executores_externos.h"
#include "core/ferramentas/cliente_executor_externo.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

struct RegistroExecucaoExterna {
  QString localId;
  QString executorId;
  PedidoExecucaoExterna request;
  QString remoteId;
  EstadoExecucaoExterna state = EstadoExecucaoExterna::aguardando;
  qint64 createdAt = 0;
  qint64 updatedAt = 0;
  qint64 estimatedCostCents = 0;
  QList<Json> artifacts;
  QString error;
  qint64 queuePosition = 0;  // of the last answer; not stored

  Json toJson() const;
  static RegistroExecucaoExterna fromJson(const Json &j);
};

// What a preparation found: the executor's estimate, none when it gives none.
struct PreparacaoExecucaoExterna {
  std::optional<qint64> estimatedCostCents;
};

class ExecucoesExternas : public QObject {
  Q_OBJECT
public:
  static inline const QString kSchema = QStringLiteral("vexora.external-executions.v1");
  static constexpr qsizetype kMaximoDeRegistros = 200;
  static constexpr qsizetype kMaximoDeArtefatos = 100;

  using FabricaDeClientes = std::function<std::shared_ptr<ClienteExecutorExterno>(const ConfiguracaoExecutorExterno &)>;

  // `arquivo` empty: "executores/execucoes.json" in the support folder.
  explicit ExecucoesExternas(QString arquivo = {}, QObject *parent = nullptr);
  static ExecucoesExternas &instance();

  // Set at start-up: a client for a configuration (it validates it).
  FabricaDeClientes fabrica;
  // Epoch milliseconds; tests move it.
  std::function<qint64()> agora;

  QCoro::Task<void> carregar();
  // Newest first.
  QList<RegistroExecucaoExterna> registros() const;

  QCoro::Task<PreparacaoExecucaoExterna> preparar(ConfiguracaoExecutorExterno config, PedidoExecucaoExterna pedido);
  QCoro::Task<RegistroExecucaoExterna> submeter(ConfiguracaoExecutorExterno config, PedidoExecucaoExterna pedido);
  QCoro::Task<RegistroExecucaoExterna> atualizar(RegistroExecucaoExterna registro, ConfiguracaoExecutorExterno config);
  QCoro::Task<RegistroExecucaoExterna> cancelar(RegistroExecucaoExterna registro, ConfiguracaoExecutorExterno config);
  // One pass over the unfinished records; a pass already running makes
  // this one return at once. Failures stay in each record.
  QCoro::Task<void> reconciliar(const CatalogoExecutoresExternos &catalogo);
  bool reconciliando() const { return _reconciliando; }

  // The artefacts as they are kept: the first 100, known keys only, each
  // address without user, query or fragment.
  static QList<Json> _sanitizarArtefatos(const QList<Json> &itens);

  QString arquivo() const { return _arquivo; }

Q_SIGNALS:
  void mudou();

private:
  std::shared_ptr<ClienteExecutorExterno> _cliente(const ConfiguracaoExecutorExterno &c) const;
  RegistroExecucaoExterna *_porLocalId(const QString &id);
  QCoro::Task<void> _gravarENotificar();
  QCoro::Task<RegistroExecucaoExterna> _encerrarChamada(QString id, std::exception_ptr falha, QString texto);
  qint64 _agora() const;

  QString _arquivo;
  QList<RegistroExecucaoExterna> _registros;  // oldest first
  bool _reconciliando = false;
};
