#pragma once

#include "data/base/falha_lida.h"
#include "data/registros/provider_profile.h"
#include "llm/llm_event.h"
#include "llm/llm_exception.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

// One engine a turn may use: a model on a provider; a route with a refusal
// is not an engine.
struct RotaDeMotor {
  ProviderProfile profile;
  QString modelo;
  QString recusa{}; // why the engine refused this route, filled by the engine
};

enum class TipoDeFalhaDoMotor {
  saldo, respostaVazia, cicloEsgotado, ferramentaInvalida, conexao, credencial, permissao, limiteTemporario,
  timeout, indisponivel, cancelamento, desconhecida
};

struct DiagnosticoDoMotor {
  TipoDeFalhaDoMotor tipo = TipoDeFalhaDoMotor::desconhecida;
  bool recuperavel = false;
  QString motivo;
};

// What the failure classification of the shell says of a failure, by the
// stored name of its kind ("rede", "credencial", ...).
struct ClassificacaoDoMotor {
  QString tipo;
  bool recuperavel = false;
  QString rotulo;
};

// Neighbours above this layer; start-up assigns both.
struct VizinhosDoMotor {
  // A refusal of the maker's service account (no credit, plan, limits).
  std::function<bool(const LlmException &)> recusaDaConta;
  // The operational classification, with switching engines allowed.
  std::function<ClassificacaoDoMotor(const FalhaLida &)> classificar;
};
VizinhosDoMotor &vizinhosDoMotor();

// The fallback routes after the primary one (modelo on profile), at most 4.
// `aceita` tells whether the engine would offer tools to a profile and model.
std::vector<RotaDeMotor> planejarFallbackDeMotor(
    const QString &modelo, const ProviderProfile &profile, const QList<ProviderProfile> &perfis,
    const std::function<bool(const ProviderProfile &, const QString &)> &aceita);
QStringList _destinosDeclarados(const ProviderProfile &profile, const QString &modelo);
bool modeloForcaQb(const ProviderProfile &profile, const QString &modelo);

DiagnosticoDoMotor diagnosticarFalhaDoMotor(const LlmException &erro);
bool permiteTrocaAutomaticaPorCredito(const LlmException &erro);

// The private note that tells the next engine where the previous one stopped.
QString notaDeTransferenciaDoMotor(const QStringList &criterios, const QString &motivo, const QString &objetivo,
                                   const std::vector<RespostaFerramenta> &resultados);
