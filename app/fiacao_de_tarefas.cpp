/*
 * Joins the background-task store to the application state and the tool dispatcher, and the tasks
 * panel to the services it reads from. ligarTarefas leaves lambdas in the state's hooks for the
 * state to call later, and a finished task travels back through the store's callback as a plain
 * summary. ligarPainelDeTarefas fills the hooks of the panel, the work area and the notices, and
 * forwards change signals so that what they show can follow the data.
 */
#include "app/fiacao_de_tarefas.h"

#include "core/conversa/app_state.h"
#include "core/ferramentas/despachante.h"
#include "core/tarefas/ramos_de_tarefas.h"
#include "core/tarefas/coordenador_equipes.h"
#include "core/tarefas/tarefas.h"
#include "core/tarefas/trabalhadores_do_estado.h"
#include "core/ferramentas/permissoes.h"
#include "core/terminal/terminal.h"
#include "app/aplicativo.h"
#include "core/extensoes/automacoes.h"
#include "core/tarefas/selecao_de_tarefas.h"
#include "ui/area/area_trabalho.h"
#include "ui/comum/destino_do_aviso.h"
#include "ui/raiz/controle_da_tela.h"
#include "ui/tarefas/servicos_do_painel_de_tarefas.h"
#include "ui/zade/servicos_do_zade.h"

#include <QPointer>

void ligarTarefas(AppState &estado, Ferramentas &ferramentas, Tarefas &tarefas) {
  // The hooks stay in the state after this function returns, so they hold the store weakly: once
  // it is destroyed the pointer reads null and they do nothing, instead of touching freed memory.
  QPointer<Tarefas> t(&tarefas);
  Vizinhos::Tarefas &v = estado.vizinhos.tarefas;
  v.carregarComandos = [t]() -> QCoro::Task<void> {
    if (t) co_await t->carregarComandos();
  };
  v.pararTarefas = [t]() -> QCoro::Task<void> {
    if (t) co_await t->pararTudo();
  };
  v.ligarFimDeTarefa = [t](AppState &a) {
    if (!t) return;
    QPointer<AppState> eu(&a);
    // Assigning replaces an earlier callback, so running the hook again does not report a task
    // twice. The state is held weakly because the store keeps this lambda.
    t->aoConcluirTarefa = [eu](const Tarefa &x) {
      if (!eu) return;
      TarefaTerminada fim;
      fim.id = x.id;
      fim.titulo = x.titulo;
      fim.estado = nomeDe(x.estado);
      // Both conditions must hold: terminou with code 0 gives true, terminou with code 1 gives
      // false, and a missing code counts as -1, so it gives false too.
      fim.terminouNormal = x.estado == EstadoTarefa::terminou && x.codigoSaida.value_or(-1) == 0;
      fim.saida = x.saida();
      fim.comando = x.comando;
      (void)eu->_aoTerminarTarefa(fim);
    };
  };
  registrarRamosDeTarefas(ferramentas, tarefas);
  // Workers: the state's six callbacks go onto the store at boot, before the
  // agent tasks load; the worker tools are offered once they are there.
  v.ligarTrabalhadores = [t](AppState &a) {
    if (t) ligarTrabalhadores(*t, a);
  };
  ligarVizinhosDosTrabalhadores(v, tarefas);
  registrarRamosDeTrabalhadores(ferramentas, tarefas, Permissoes::instance());
  // Teams: the front starter at boot, then the plans; a task's end moves its
  // front on; shut-down waits for starts still going.
  ligarEquipesAoEstado(estado.vizinhos.equipe, CoordenadorEquipes::instance(), tarefas, Permissoes::instance());
  registrarRamosDeEquipes(ferramentas, tarefas, CoordenadorEquipes::instance());
}

void ligarPainelDeTarefas(Aplicativo &a) {
  ServicosDoPainelDeTarefas &p = ServicosDoPainelDeTarefas::instance();
  GanchosDoPainelDeTarefas &g = p.ganchos;
  g.estado.mensagens = [] { return AppState::instance().messages; };
  g.estado.mensagensDoTrabalhador = [](Tarefa t) { return AppState::instance().mensagensDoTrabalhador(Tarefas::trabalhadorDe(t)); };
  g.automacoes.daConversa = [](QString id) { return int(Automacoes::instance().daConversa(id).size()); };
  g.automacoes.todas = [] { return int(Automacoes::instance().tudo().size()); };
  g.automacoes.painel = [] { return QUrl(QStringLiteral("qrc:/qt/qml/Vexora/Extensoes/AutomacoesPainel.qml")); };
  // The messages come from the state and the automation counts from Automacoes, so the panel has
  // to hear of changes from both.
  QObject::connect(&AppState::instance(), &AppState::mudou, &p, &ServicosDoPainelDeTarefas::mudou);
  QObject::connect(&Automacoes::instance(), &Automacoes::mudou, &p, &ServicosDoPainelDeTarefas::mudou);

  AreaTrabalho &area = AreaTrabalho::instance();
  area.ganchos.paineis.tarefas = [] { return QUrl(QStringLiteral("qrc:/qt/qml/Vexora/Tarefas/TarefasPainel.qml")); };
  area.ganchos.atividade.falhasNaoVistas = [](QString id) { return FalhasRecentes::instance().naoVistas(id); };
  QObject::connect(&FalhasRecentes::instance(), &FalhasRecentes::mudou, &area, &AreaTrabalho::avisarAtividade);

  // The side panel of the open conversation; without one, the page of all.
  auto abrir = [&a](std::optional<QString> aba, std::optional<QString> conversaId) {
    if (aba) ServicosDoPainelDeTarefas::instance().pedirAba(aba);
    // A blank id counts as no conversation: "c1" closes the current page and shows the side panel,
    // while "  " opens the page of all tasks.
    if (conversaId && !conversaId->trimmed().isEmpty()) {
      a.controle().fecharPagina();
      AreaTrabalho::instance().mostrarPainelEm(Painel::tarefas);
    } else {
      a.controle().abrirPagina(QStringLiteral("tarefas"));
    }
  };
  // The lambda keeps a reference to the Aplicativo inside process-wide hooks, so that object must
  // outlive the calls made through them.
  ganchosDoDestinoDoAviso().telas.abrirTarefas = abrir;
  ServicosDoZade::instance().ganchos.trabalho.abrirPainelDeTarefas = [] {
    AreaTrabalho::instance().mostrarPainelEm(Painel::tarefas);
  };
}
