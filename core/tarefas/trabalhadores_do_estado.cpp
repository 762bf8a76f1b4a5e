/*
 * Fills in callback slots that let the task store, the application state and the team coordinator
 * reach one another. Each function installs lambdas that hold their target as a QPointer and test
 * it when they are called, so a callback that outlives its target fails, answers false or empty,
 * or does nothing. Task states cross the state's hooks as names, which estadoDe turns back into
 * the enum. Nothing here runs until the owner of a slot calls it.
 */
#include "core/tarefas/trabalhadores_do_estado.h"

#include "core/conversa/app_state.h"
#include "core/ferramentas/permissoes.h"
#include "core/tarefas/coordenador_equipes.h"
#include "core/tarefas/tarefas.h"
#include "data/base/console.h"

#include <QPointer>
#include <stdexcept>

namespace {

// The inverse of nomeDe, found by comparing the name of each listed state. A name that matches
// none gives nullopt, and the hooks that use it then leave the task or the front as it is.
std::optional<EstadoTarefa> estadoDe(const QString &nome) {
  for (EstadoTarefa e : {EstadoTarefa::rodando, EstadoTarefa::pausada, EstadoTarefa::terminou, EstadoTarefa::falhou,
                         EstadoTarefa::parada})
    if (nomeDe(e) == nome) return e;
  return std::nullopt;
}

} // namespace

void ligarTrabalhadores(Tarefas &tarefas, AppState &estado) {
  QPointer<AppState> a(&estado);
  tarefas.executarTrabalhador = [a](Tarefa t) -> QCoro::Task<void> {
    // A void task has no value to report failure with, so a state that is gone is thrown here,
    // where the bool hooks below answer false instead.
    if (!a) throw std::runtime_error("o aplicativo está encerrando");
    co_await a->_executarTrabalhador(Tarefas::trabalhadorDe(t));
  };
  tarefas.orientarTrabalhador = [a](Tarefa t, QString texto) -> QCoro::Task<bool> {
    if (!a) co_return false;
    const bool ok = co_await a->_orientarTrabalhador(Tarefas::trabalhadorDe(t), texto);
    co_return ok;
  };
  tarefas.pausarTrabalhador = [a](Tarefa t) -> QCoro::Task<bool> {
    if (!a) co_return false;
    const bool ok = co_await a->_pausarTrabalhador(Tarefas::trabalhadorDe(t));
    co_return ok;
  };
  tarefas.retomarTrabalhador = [a](Tarefa t) -> QCoro::Task<bool> {
    if (!a) co_return false;
    const bool ok = co_await a->_retomarTrabalhador(Tarefas::trabalhadorDe(t));
    co_return ok;
  };
  tarefas.cancelarTrabalhador = [a](Tarefa t) -> QCoro::Task<bool> {
    if (!a) co_return false;
    const bool ok = co_await a->_cancelarTrabalhador(Tarefas::trabalhadorDe(t));
    co_return ok;
  };
  tarefas.fotografarDelegacao = [a](QString pai) -> QCoro::Task<FotografiaDelegacao> {
    if (!a) throw std::runtime_error(paiSumiu().toStdString());
    const FotografiaDelegacao f = co_await a->_fotografarDelegacao(pai);
    co_return f;
  };
}

void ligarVizinhosDosTrabalhadores(Vizinhos::Tarefas &v, Tarefas &tarefas) {
  QPointer<Tarefas> t(&tarefas);
  v.carregarAgentes = [t]() -> QCoro::Task<void> {
    if (t) co_await t->carregarAgentes();
  };
  v.tarefaDaConversaFilha = [t](QString filha) -> std::optional<QString> {
    const Tarefa *x = t ? t->porConversaFilha(filha) : nullptr;
    // The id is copied out before returning, so the caller holds no pointer into the store.
    return x ? std::optional<QString>(x->id) : std::nullopt;
  };
  v.permiteFerramenta = [t](QString id, QString ferramenta) {
    const Tarefa *x = t ? t->porId(id) : nullptr;
    return !x || x->permiteFerramenta(ferramenta);
  };
  v.registrarEventoDaConversaFilha = [t](QString filha, QString tipo, QString rotulo,
                                         QString detalhe) -> QCoro::Task<void> {
    if (t) co_await t->registrarEventoDaConversaFilha(filha, tipo, rotulo, detalhe);
  };
  v.isolarTrabalhador = [t](QString id, IsolamentoDoTrabalhador iso) {
    if (t) t->_isolarTrabalhador(id, iso);
  };
  v.vincularAgente = [t](QString id, QString filha, QString modelo) -> QCoro::Task<void> {
    if (t) co_await t->vincularAgente(id, filha, modelo);
  };
  v.concluirAgente = [t](QString id, QString estado, QString resultado, QString modelo) -> QCoro::Task<void> {
    const std::optional<EstadoTarefa> e = estadoDe(estado);
    if (t && e) co_await t->concluirAgente(id, *e, resultado, modelo);
  };
  v.estadoDaTarefa = [t](QString id) -> std::optional<QString> {
    const Tarefa *x = t ? t->porId(id) : nullptr;
    return x ? std::optional<QString>(nomeDe(x->estado)) : std::nullopt;
  };
  v.registrarUsoAgente = [t](QString filha, qint64 tokens) -> QCoro::Task<bool> {
    if (!t) co_return false;
    const bool atingiu = co_await t->registrarUsoAgente(filha, tokens);
    co_return atingiu;
  };
}

void ligarEquipesAoEstado(Vizinhos::Equipe &v, CoordenadorEquipes &equipes, Tarefas &tarefas, Permissoes &permissoes) {
  QPointer<CoordenadorEquipes> c(&equipes);
  QPointer<Tarefas> t(&tarefas);
  // Held as a plain pointer with no test at call time, so the permissions must outlive the front
  // starter installed below.
  Permissoes *p = &permissoes;
  v.ligarEquipes = [c, t, p](AppState &) {
    if (!c) return;
    c->iniciarFrente = [t, p](PlanoEquipeAgentes plano, FrenteAgente frente, QString instrucao) -> QCoro::Task<Tarefa> {
      if (!t) throw std::runtime_error("o serviço de tarefas foi encerrado");
      OpcoesDoTrabalhador o;
      o.escopo = frente.ownership.join(QStringLiteral(", "));
      o.orcamentoTokens = frente.orcamentoTokens;
      // The permissions are read when the front starts, not when the hook is installed, so a
      // worker inherits what holds at that moment.
      for (const auto &[porta, valor] : p->fotografia()) o.permissoesHerdadas.insert(porta, valor);
      const Tarefa nova = co_await t->iniciarTrabalhador(plano.conversaId, instrucao, frente.perfilId, frente.titulo, o);
      co_return nova;
    };
  };
  v.carregarEquipes = [c]() -> QCoro::Task<void> {
    if (c) co_await c->carregar();
  };
  v.sincronizarTarefaDaEquipe = [c](TarefaTerminada x) {
    const std::optional<EstadoTarefa> e = estadoDe(x.estado);
    if (!c || !e) return;
    // The lambda captures nothing and takes all it needs as parameters, because a coroutine keeps
    // its parameters in its own frame while captures would die with this temporary closure. The
    // returned task is not awaited, so errors are caught and logged inside.
    [](QPointer<CoordenadorEquipes> c, TarefaTerminada x, EstadoTarefa e) -> QCoro::Task<void> {
      try {
        if (c) co_await c->sincronizarTarefa(x.id, e, x.saida);
      } catch (const std::exception &erro) {
        console::escrever(QStringLiteral("equipes"),
                          QStringLiteral("a frente não acompanhou a tarefa: ") + QString::fromUtf8(erro.what()));
      }
    }(c, x, *e);
  };
  v.aguardarEquipes = [c]() -> QCoro::Task<void> {
    if (c) co_await c->aguardarPendencias();
    // Tested again because the coordinator can be destroyed while the first wait is suspended.
    if (c) co_await c->aguardarGravacoes();
  };
}
