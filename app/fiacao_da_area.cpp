#include "app/fiacao_da_area.h"

#include "app/aplicativo.h"
#include "core/conversa/app_state.h"
#include "core/tarefas/tarefas.h"
#include "core/terminal/terminal.h"
#include "ui/area/area_trabalho.h"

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
