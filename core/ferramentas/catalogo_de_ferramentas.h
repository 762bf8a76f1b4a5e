#pragma once

#include "data/base/json.h"
#include "llm/llm_transport.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

// One built-in tool: what the model reads, its arguments' schema, the
// permission gate that governs it (by its stored key) and whether it changes
// anything.
struct Ferramenta {
  QString nome;
  QString descricao;
  Json parametros;
  QString capacidade;
  bool escreve = false;
};

// The fixed catalogue of the 64 built-in tools, in the order they are offered.
const std::vector<Ferramenta> &catalogoDeFerramentas();

// The tools to offer: outside code mode only the gates that do not act on
// this computer; a gate set to deny offers nothing. `valorDaPorta` is the
// permission service's current value of a gate.
std::vector<FerramentaSpec> especsDoCatalogo(bool modoCodigo,
                                             const std::function<QString(QString)> &valorDaPorta);
std::vector<FerramentaSpec> especsDoCatalogo(bool modoCodigo);

const Ferramenta *ferramentaPor(const QString &nome);
bool ferramentaDisponivelNestaPlataforma(const QString &nome);

// Whether a call may change something. The vault's and the messenger's own
// answers come through these hooks (none: counts as having effects).
struct EfeitosDeFora {
  std::function<std::optional<bool>(QString)> obsidian;
  std::function<std::optional<bool>(QString)> mensagens;
};
EfeitosDeFora &efeitosDeFora();
bool ferramentaTemEfeito(const QString &nome);
// Whether a call may change the project's files: a tool of the files gate
// that writes.
bool ferramentaMudaArquivos(const QString &nome);
