#pragma once

#include "core/projetos/projeto.h"
#include "llm/llm_transport.h"

#include <QString>
#include <optional>
#include <vector>

// The tools section of the system prompt for the tools offered this turn.
QString instrucaoDeFerramentas(const std::vector<FerramentaSpec> &ferramentas, const std::optional<Projeto> &projeto);
// The running call's label on the answer.
QString rotuloEmCurso(const PedidoFerramenta &pedido);
// A readable label for a tool the maker's service ran on its side.
QString rotuloDeFerramentaRemota(const QString &nome);
QString _resumirComando(const QString &comando);
QString _cortarRotulo(const QString &texto);
