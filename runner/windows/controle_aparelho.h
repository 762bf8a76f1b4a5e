#pragma once

// The native end of the channel "velorin.qb/controle_aparelho": the
// application's desktop-control service asks for the state, an observation
// of the foreground window or one input action. The service has already
// asked the person before it calls; the runner decides nothing about
// permission and never answers with an error.

#include "runner/windows/arvore_uia.h"
#include "runner/windows/valor.h"

#include <optional>
#include <string>

namespace vexora::win {

inline constexpr char canalDoControle[] = "velorin.qb/controle_aparelho";
inline constexpr size_t maximoDoTextoDoElemento = 180;

// Dispatches one call; nullopt for a method the channel does not have (the
// host answers "not implemented").
std::optional<Valor> atenderControleAparelho(const std::string &metodo, const Valor &argumentos);

Mapa estadoDoControle();

struct OpcoesDaObservacao {
  OrcamentoDoPercurso orcamento{};
};
Mapa ObserveForegroundWindow(const OpcoesDaObservacao &opcoes = {});

bool IsActionableControlType(int tipo);

// The arguments of "agir" count only when they are a map.
namespace argumento {
// The value when it is a string.
std::optional<std::string> texto(const Valor &args, const std::string &chave);
// A 32-bit integer unchanged, a 64-bit one cut to its low 32 bits, a finite
// real truncated toward zero (held within the 32-bit range); else nothing.
std::optional<int32_t> inteiro(const Valor &args, const std::string &chave);
const Lista *lista(const Valor &args, const std::string &chave);
} // namespace argumento

} // namespace vexora::win
