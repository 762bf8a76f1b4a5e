/*
 * Fills the function slots of an Extensoes with lambdas that forward to the process-wide plugin,
 * event, hook, task and automation instances. Wiring loads nothing: an instance is reached only
 * when its slot runs. Loads and event emission hand a task back to the caller to await, while the
 * account exchange is started and left to run by itself.
 */
#include "app/fiacao_dos_hooks.h"

#include "core/conversa/app_state.h"
#include "core/extensoes/automacoes.h"
#include "core/extensoes/catalogo_hooks_vexora.h"
#include "core/extensoes/catalogo_plugins_vexora.h"
#include "core/extensoes/executores_de_hook.h"
#include "core/ferramentas/permissoes.h"
#include "core/shell/notificacoes.h"
#include "core/tarefas/tarefas.h"
#include "data/base/console.h"

#include <QPointer>

void ligarHooks(Vizinhos::Extensoes &x) {
  x.carregarPlugins = [] { return CatalogoPluginsVexora::instance().carregar(); };
  x.registrarExecutoresDeHook = [] {
    ServicosDosHooks s;
    s.avisar = [](QString texto, QString titulo) -> QCoro::Task<void> {
      co_await Notificacoes::instance().avisar(texto, titulo);
    };
    s.iniciarComando = [](QString comando, QString conversaId, QString titulo) -> QCoro::Task<void> {
      OpcoesDeInicio o;
      o.porIA = true;
      co_await Tarefas::instance().iniciar(comando, conversaId, titulo, o);
    };
    s.exigirRede = [](QString pedido) -> QCoro::Task<void> {
      // Awaited, so an exception thrown by exigir passes through this coroutine to the executor
      // that awaits it.
      co_await Permissoes::instance().exigir(Capacidade::redeExterna, pedido);
    };
    registrarExecutoresDeHook(EventosVexora::instance(), s);
  };
  x.carregarHooks = [] { return CatalogoHooksVexora::instance().carregar(); };
  // The arguments are taken by value because the coroutine may suspend: its frame then holds its
  // own copies after the caller's are gone.
  x.emitirEvento = [](QString tipo, QString conversaId, Json dados, QString projeto,
                      QString tarefaId) -> QCoro::Task<void> {
    co_await emitirPorNome(EventosVexora::instance(), tipo, conversaId, dados, projeto, tarefaId);
  };
}

void ligarAutomacoes(Vizinhos::Extensoes &x) {
  x.ligarAutomacoes = [](AppState &estado, QString idAparelho) {
    Automacoes &a = Automacoes::instance();
    a.iniciarExecucao = executorDeTrabalhadores(Tarefas::instance());
    a.aparelhoId = idAparelho;
    // The account's exchange, called without waiting.
    QPointer<AppState> eu(&estado);
    a.sincronizarConta = [eu] {
      if (!eu) return;
      // The task goes in as a parameter, not a capture: a parameter lives in the coroutine's
      // frame, while the captures of this temporary lambda would be gone after the first
      // suspension. Nobody awaits the result, so exceptions are caught here and written to the
      // console.
      [](QCoro::Task<void> t) -> QCoro::Task<void> {
        try {
          co_await std::move(t);
        } catch (const std::exception &e) {
          console::escrever(QStringLiteral("automacoes"), QString::fromUtf8(e.what()));
        }
      }(eu->vizinhos.conta.sincronizarAutomacoes());
    };
  };
  x.carregarAutomacoes = [] { return Automacoes::instance().carregar(); };
  x.registrarConclusaoDeAutomacao = [](QString tarefaId, QString estado) {
    (void)Automacoes::instance().registrarConclusao(tarefaId, estado);
  };
  x.encerrarAutomacoes = [] { return Automacoes::instance().encerrar(); };
}
