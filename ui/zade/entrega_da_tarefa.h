#pragma once

// What a finished task delivered: its project, and the page it made that
// can be previewed. Deciding whether there is a delivery is pure; finding
// the page touches the disk and runs off the UI thread.
#include "core/projetos/projeto.h"
#include "data/registros/acao_da_ia.h"
#include "data/registros/execucao_da_tarefa.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace cartoes {

// What resolving a delivery reads, taken on the UI thread.
struct PedidoDeEntrega {
  // Candidate paths, first occurrence kept: the checkpoint's files, the
  // successful edits, the proof's persisted files.
  QStringList candidatos;
  Projeto projeto;
  bool daquiMesmo = false;
  bool operator==(const PedidoDeEntrega &) const = default;
};

// None unless the record finished with a valid proof in a linked project.
std::optional<PedidoDeEntrega> pedidoDeEntrega(const QList<AcaoDaIa> &acoes,
                                               const std::optional<ExecucaoDaTarefa> &execucao,
                                               const std::optional<Projeto> &projeto, bool daquiMesmo);

struct EntregaDaTarefa {
  Projeto projeto;
  // The delivered page; empty for none.
  QString arquivo;
  // A local project of this device whose folder exists now.
  bool pastaLocalDisponivel = false;
  bool operator==(const EntregaDaTarefa &) const = default;
};

// Checks the folder and each candidate on disk: a previewable page that
// lies in the project once links are resolved; "index" pages first, then
// the newest.
EntregaDaTarefa resolverEntrega(const PedidoDeEntrega &p);

} // namespace cartoes
