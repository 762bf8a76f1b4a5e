#pragma once

// A project's metrics and free space on an SSH server, over an open
// connection of a terminal.

#include "core/codigo/metricas_projeto.h"

class ClienteSsh;

// The executor of an open SSH connection (the caller takes it from a
// connected terminal); a connection that goes away empties the answers.
ExecutorRemoto executorDoSsh(ClienteSsh *conexao);
QCoro::Task<MetricasProjeto> coletarMetricasProjetoSsh(ClienteSsh *conexao, QString pasta);
QCoro::Task<std::optional<qint64>> espacoLivreProjetoSsh(ClienteSsh *conexao, QString caminho);
