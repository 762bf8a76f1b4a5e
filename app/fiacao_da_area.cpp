#include "app/fiacao_da_area.h"

#include "app/aplicativo.h"
#include "core/conversa/app_state.h"
#include "core/tarefas/tarefas.h"
#include "core/terminal/terminal.h"
#include "ui/area/area_trabalho.h"
#include "ui/area/seletor_de_projeto.h"
#include "core/conversa/traducao.h"
#include "core/projetos/projetos.h"
#include "ui/raiz/controle_da_tela.h"
#include "ui/zade/servicos_do_zade.h"

#include <QPointer>

namespace {

void ligarEstadoDaArea(GanchosDaAreaTrabalho::Estado &e) {
  e.idDaConversaAtual = []() -> std::optional<QString> {
    const auto &c = AppState::instance().current;
    return c ? std::optional<QString>(c->id) : std::nullopt;
  };
  e.modoQbAtual = [] { return AppState::instance().qb(); };
  e.codigoAtual = [] {
    const auto &c = AppState::instance().current;
    return c && c->codigo;
  };
}

void ligarPaineis(GanchosDaAreaTrabalho::Paineis &p) {
  p.biblioteca = [] { return QUrl(QStringLiteral("qrc:/qt/qml/Vexora/Documentos/BibliotecaNoPainel.qml")); };
  p.resumo = [] { return QUrl(QStringLiteral("qrc:/qt/qml/Vexora/Zade/ResumoPainel.qml")); };
  p.terminal = [] { return QUrl(QStringLiteral("qrc:/qt/qml/Vexora/Terminal/TerminalView.qml")); };
}

void ligarAtividade(GanchosDaAreaTrabalho::Atividade &a) {
  a.ferramentasEmCurso = [](QString id) { return AppState::instance().nomesDeFerramentasEmCursoDe(id); };
  a.tarefas = [](QString id) {
    TarefasNaBancada t;
    for (const Tarefa &x : Tarefas::instance().daConversa(id)) {
      if (x.estado != EstadoTarefa::rodando) continue;
      ++t.rodando;
      if (x.tipo == TipoTarefa::comando) ++t.processos;
    }
    return t;
  };
  a.terminal = [](QString id) -> std::optional<EstadoDoTerminalNaBancada> {
    Terminal *t = Terminais::instance().existente(id);
    if (!t) return std::nullopt;
    // The button follows the shell as it starts, connects and fails.
    QObject::connect(t, &Terminal::mudou, &AreaTrabalho::instance(), &AreaTrabalho::avisarAtividade,
                     Qt::UniqueConnection);
    return EstadoDoTerminalNaBancada{t->aberto, t->conectando, t->falha && !t->falha->trimmed().isEmpty()};
  };
}

// The selector over the projects service, the window's folder picker and
// the conversation's terminal. The SSH connection screen and the shared
// folders of other devices come with their services.
void ligarSeletor(GanchosDoSeletorDeProjeto &s) {
  s.projetos.recentes = [] { return Projetos::instance().recentes; };
  s.projetos.atual = [] { return Projetos::instance().atual; };
  s.projetos.daquiMesmo = [](const Projeto &p) { return Projetos::instance().daquiMesmo(p); };
  s.projetos.abrir = [](Projeto p) { return Projetos::instance().abrir(std::move(p)); };
  s.projetos.fechar = [] { return Projetos::instance().fechar(); };
  s.telas.escolherPasta = []() -> QCoro::Task<std::optional<QString>> {
    const std::optional<QString> pasta =
        co_await ControleDaTela::atual().escolherPasta(traduzir("Escolha a pasta do projeto"));
    co_return pasta;
  };
  s.telas.reiniciarTerminal = []() -> QCoro::Task<void> {
    QPointer<Terminal> t = &Terminal::instance();
    co_await t->fechar();
    if (t) co_await t->abrir();
  };
}

} // namespace

void ligarArea(Aplicativo &a) {
  AreaTrabalho &area = AreaTrabalho::instance();
  a.ganchos().areaDeTrabalho.carregar = []() -> QCoro::Task<void> {
    AreaTrabalho &area = AreaTrabalho::instance();
    ligarEstadoDaArea(area.ganchos.estado);
    area.carregar();
    area.conversaPodeTerMudado();
    co_return;
  };
  ligarPaineis(area.ganchos.paineis);
  ligarAtividade(area.ganchos.atividade);
  ligarSeletor(SeletorDeProjeto::instance().ganchos);
  // The work strip's project picker is the selector; the chosen project
  // becomes the conversation's there.
  ServicosDoZade::instance().ganchos.faixa.escolherProjeto = [] {
    return SeletorDeProjeto::instance().escolherProjeto();
  };
  AppState &s = AppState::instance();
  QObject::connect(&s, &AppState::mudou, &area, [] {
    AreaTrabalho &area = AreaTrabalho::instance();
    area.conversaPodeTerMudado();
    area.avisarAtividade();
  });
  QObject::connect(&Tarefas::instance(), &Tarefas::mudou, &area, [] { AreaTrabalho::instance().avisarAtividade(); });
  QObject::connect(&Terminais::instance(), &Terminais::mudou, &area,
                   [] { AreaTrabalho::instance().avisarAtividade(); });
}
