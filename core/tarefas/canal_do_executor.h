#pragma once

// The paired executor channel's hooks on this computer's services: its cipher,
// the conversation's project checked for this device (an SSH project through
// its connected terminal), and the conversation's background tasks. The long
// mission's hooks are not set here.

#include "core/conversa/vizinhos_do_canal.h"

#include <chrono>
#include <functional>

class Permissoes;
class Projetos;
class Tarefas;
class Terminais;

struct ServicosDoCanal {
  // Null: the process's.
  Projetos *projetos = nullptr;
  Terminais *terminais = nullptr;
  Tarefas *tarefas = nullptr;
  const Permissoes *permissoes = nullptr;
  // Unset: the machine's host name.
  std::function<QString()> nomeDoComputador;
  std::chrono::milliseconds aberturaDoSftp{10000};
};

void ligarCanalDoExecutor(VizinhosDoCanal &canal, ServicosDoCanal servicos = {});
