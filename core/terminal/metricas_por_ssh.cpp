#include "core/terminal/metricas_por_ssh.h"

#include "core/terminal/cliente_ssh.h"
#include "data/base/espera.h"

#include <QPointer>

ExecutorRemoto executorDoSsh(ClienteSsh *conexao) {
  return [c = QPointer<ClienteSsh>(conexao)](QString comando,
                                              std::chrono::milliseconds prazo) -> QCoro::Task<std::optional<QByteArray>> {
    if (!c || !c->ativo()) co_return std::nullopt;
    struct Exec {
      bool feito = false;
      std::optional<QByteArray> saida;
      std::function<void()> aviso;
    };
    const auto e = std::make_shared<Exec>();
    // The command runs on; only the wait for it is bounded.
    [](QPointer<ClienteSsh> c, QString comando, std::shared_ptr<Exec> e) -> QCoro::Task<void> {
      try {
        if (c) {
          const ResultadoDoExec r = co_await c->executar(comando);
          e->saida = r.saida;
        }
      } catch (...) {
      }
      e->feito = true;
      if (e->aviso) e->aviso();
    }(c, comando, e);
    const std::function<void(QObject *, Espera::Chegou)> ligar = [e](QObject *ctx, Espera::Chegou chegou) {
      e->aviso = [vivo = QPointer<QObject>(ctx), chegou] {
        if (vivo) chegou();
      };
    };
    const std::function<bool()> pronto = [e] { return e->feito; };
    Espera espera(c.data(), static_cast<int>(prazo.count()), ligar, pronto);
    co_await espera;
    e->aviso = {};
    if (!e->feito) co_return std::nullopt;
    co_return e->saida;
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
