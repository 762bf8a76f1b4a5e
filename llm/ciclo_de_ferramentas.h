#pragma once

#include "llm/llm_transport.h"
#include "llm/transporte_protegido.h"

#include <QCoroTask>
#include <QStringList>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// Runs one tool call (the engine asks the gates and calls the dispatcher).
using ExecutarFerramenta = std::function<QCoro::Task<RespostaFerramenta>(PedidoFerramenta)>;

// Everything one run of the tool loop needs, given by the engine's turn.
struct CicloDeFerramentas {
  QString apiKey;
  // Code mode only: the pending items of the task given this run's results;
  // empty means done.
  std::function<QStringList(const std::vector<RespostaFerramenta> &)> auditarConclusao;
  ExecutarFerramenta executarFerramenta;
  std::vector<FerramentaSpec> ferramentas;
  std::chrono::milliseconds duracao{0};
  int voltas = 0;
  int semProgresso = 0;
  std::vector<OutMessage> mensagens;
  QString modelo;
  ZadeOptions options;
  PerfilDoTransporte profile;
  std::optional<QString> system;
  std::optional<double> temperature;
  std::shared_ptr<LlmTransport> transport;
  // Time since the run started; a test passes its own clock.
  std::function<std::chrono::milliseconds()> relogio;
};

// One turn against a model: the model's events pass through, tool calls run
// through `executarFerramenta` one after another, results go back to the
// model, within the ceilings. Cancelling the stream cancels the model call
// in progress.
FluxoLlm zadeComFerramentas(CicloDeFerramentas ciclo);

// The pieces of the loop, pure, for the tests.
QString assinaturaDoPedido(const PedidoFerramenta &p);
QString assinaturaDoProgresso(const PedidoFerramenta &p, const RespostaFerramenta &r);
bool tocaAreaTemporaria(const PedidoFerramenta &p);
std::optional<Json> _somarUso(const std::optional<Json> &acumulado, const std::optional<Json> &novo);
std::vector<OutMessage> _historicoDeRecuperacao(const std::vector<OutMessage> &original,
                                                const std::vector<RespostaFerramenta> &resultados,
                                                const QString &motivo);
struct Compactacao {
  std::vector<OutMessage> historico;
  int resultados = 0;
  qint64 caracteres = 0;
};
Compactacao _compactarResultadosAntigosDeFerramentas(const std::vector<OutMessage> &historico);
QString _compactarResultadoAntigo(const QString &texto);
