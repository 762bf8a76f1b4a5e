#include "app/fiacao_de_executores.h"

#include "core/conversa/app_state.h"
#include "core/ferramentas/catalogo_executores_externos.h"
#include "core/ferramentas/cliente_executor_externo.h"
#include "core/ferramentas/execucoes_externas.h"
#include "core/tarefas/canal_do_executor.h"
#include "data/preferencias/store.h"

#include <QPointer>

namespace {

QCoro::Task<bool> aceitarPareamento(QPointer<AppState> estado, PareamentoExecutorDoLink p) {
  if (!estado) co_return false;
  const bool ok = co_await estado->aceitarPareamentoExecutor(p.conversationId, p.pareamentoId, p.segredo);
  co_return ok;
}

} // namespace

void ligarExecutores(AppState &estado, Aplicativo::Executores &executores) {
  Vizinhos::Ferramentas &f = estado.vizinhos.ferramentas;
  f.carregarExecutoresExternos = [] { return CatalogoExecutoresExternos::instance().carregar(); };
  f.ligarExecucoesExternas = [](AppState &a) {
    const TransporteExecutorExterno transporte =
        transporteHttpExecutorExterno([](QString nome) { return Store::instance().readKey(nome); });
    ExecucoesExternas::instance().fabrica = [transporte](const ConfiguracaoExecutorExterno &c) {
      c.validar();
      return std::make_shared<ClienteExecutorExterno>(c, transporte);
    };
    // Once, however often the state boots.
    QObject::disconnect(&ExecucoesExternas::instance(), &ExecucoesExternas::mudou, &a, nullptr);
    QObject::connect(&ExecucoesExternas::instance(), &ExecucoesExternas::mudou, &a, &AppState::mudou);
  };
  f.carregarExecucoesExternas = [] { return ExecucoesExternas::instance().carregar(); };
  f.reconciliarExecucoesExternas = [] {
    return ExecucoesExternas::instance().reconciliar(CatalogoExecutoresExternos::instance());
  };

  ligarCanalDoExecutor(estado.vizinhos.canal);
  QPointer<AppState> eu(&estado);
  executores.aceitarPareamentoExecutor = [eu](PareamentoExecutorDoLink p) {
    return aceitarPareamento(eu, std::move(p));
  };
}
