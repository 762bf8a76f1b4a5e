/*
 * Creates the local AI coordinator and connects it to start-up, the turn engine, the rail and the
 * settings. Start-up begins and ends it through hooks, and the engine offers it the profile and
 * model of a generation so that it can reroute them. Its change signal makes the rail read its
 * state again.
 */
#include "app/fiacao_da_ia_local.h"

#include "app/aplicativo.h"
#include "core/conversa/app_state.h"
#include "core/conversa/motor_de_turno.h"
#include "core/conversa/traducao.h"
#include "equipe/equipe_estado.h"
#include "ia_local/catalogo_ia_local.h"
#include "ia_local/ia_local.h"
#include "ui/config/servicos_dos_ajustes.h"
#include "ui/ia_local/computador_da_ia_local.h"
#include "ui/ia_local/pagina_da_ia_local.h"
#include "ui/lista/trilho_do_app.h"
#include "ui/raiz/controle_da_tela.h"

void ligarIaLocal(Aplicativo &a) {
  // The addresses from the environment are applied before the coordinator is built just below.
  aplicarEnderecosDaIaLocal(QProcessEnvironment::systemEnvironment());
  // Built and installed once, however often this function runs. Being static, it is usable in the
  // lambdas without a capture and outlives them.
  static IaLocal *ia = [] {
    auto *i = new IaLocal(AppState::instance());
    IaLocal::instalar(i);
    return i;
  }();
  GanchosDoArranque::IaLocal &g = a.ganchos().iaLocal;
  g.iniciar = [] { return ia->iniciar(); };
  g.encerrar = [] { return ia->encerrar(); };
  MotorDeTurno::instance().vizinhos.desvio = [](ProviderProfile perfil, QString modelo) {
    return ia->_desvioNaGeracao(std::move(perfil), std::move(modelo));
  };
  // Without a rail at this moment its local AI hooks stay unset, so the rail has to be installed
  // first, which ligarLista does.
  if (TrilhoDoApp *t = TrilhoDoApp::atual()) {
    t->ganchos().vizinhos.iaLocal = [] { return estadoParaOTrilho(*ia); };
    // The page inside the layout, on its overview, loading as it opens.
    t->ganchos().destinos.iaLocal = [] {
      ControleDaTela::atual().abrirPagina(QStringLiteral("ia-local"));
      return true;
    };
    // UniqueConnection keeps a repeated call from linking the same pair twice, which would update
    // the rail twice per change.
    QObject::connect(ia, &IaLocal::mudou, t, &TrilhoDoApp::atualizar, Qt::UniqueConnection);
  }
  // The settings tab's models folder, through the root view's folder dialog.
  GanchosDaTelaDaIaLocal::instance().escolherPasta = [](QString inicial,
                                                        QString confirmar) -> QCoro::Task<std::optional<QString>> {
    co_return co_await ControleDaTela::atual().escolherPasta(traduzir("Pasta de modelos"), inicial, confirmar);
  };
  // The phone card's teams, from the team space.
  GanchosDaTelaDaIaLocal::instance().equipes = [] {
    // Built anew at each call as pairs of id and name, in the order the team state holds them.
    QList<std::pair<QString, QString>> r;
    for (const ResumoEquipe &e : EquipeEstado::instance().equipes) r << std::pair{e.id, e.nome};
    return r;
  };
  ServicosDosAjustes::instance().ganchos.paginas.iaLocal = [] {
    return QStringLiteral("qrc:/qt/qml/Vexora/IaLocal/IaLocalPage.qml");
  };
}
