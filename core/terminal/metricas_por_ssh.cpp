/*
 * Turns an open SSH connection into the executor that the project metrics readers take, so that
 * each overload here only builds one and passes it on.
 */
#include "core/terminal/metricas_por_ssh.h"

#include "core/terminal/cliente_ssh.h"

#include <QPointer>

ExecutorRemoto executorDoSsh(ClienteSsh *conexao) {
  // The guarded pointer lets the executor outlive the connection object; a call made after that
  // answers nullopt.
  return [c = QPointer<ClienteSsh>(conexao)](QString comando,
                                              std::chrono::milliseconds prazo) -> QCoro::Task<std::optional<QByteArray>> {
    if (!c || !c->ativo()) co_return std::nullopt;
    OpcoesDoExec opcoes;
    opcoes.limite = prazo;
    std::optional<QByteArray> saida;
    try {
      const ResultadoDoExec r = co_await c->executar(comando, opcoes);
      // Output of a command that ran out of time is dropped, so a partial answer is never read as
      // a whole one.
      if (!r.estourouOTempo) saida = r.saida;
    } catch (const std::exception &) {
    }
    co_return saida;
  };
}

QCoro::Task<MetricasProjeto> coletarMetricasProjetoSsh(ClienteSsh *conexao, QString pasta) {
  const ExecutorRemoto executar = executorDoSsh(conexao);
  co_return co_await coletarMetricasProjetoSsh(executar, pasta);
}

QCoro::Task<std::optional<qint64>> espacoLivreProjetoSsh(ClienteSsh *conexao, QString caminho) {
  const ExecutorRemoto executar = executorDoSsh(conexao);
  co_return co_await espacoLivreProjetoSsh(executar, caminho);
}
