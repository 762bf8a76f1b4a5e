#include "app/fiacao_do_git.h"

#include "core/conversa/app_state.h"
#include "core/conversa/motor_de_turno.h"
#include "core/ferramentas/despachante.h"
#include "core/ferramentas/permissoes.h"
#include "core/git/areas_isoladas.h"
#include "core/git/executores_remotos.h"
#include "core/git/isolamento_git.h"
#include "core/git/ramos_git.h"
#include "core/git/snapshots_projeto.h"
#include "core/terminal/terminal.h"

#include "core/projetos/projetos.h"
#include "data/base/console.h"
#include "data/preferencias/store.h"

#include <QDateTime>
#include <QDesktopServices>
#include <QPointer>
#include <QUrl>

namespace {

qint64 agoraMs() { return QDateTime::currentMSecsSinceEpoch(); }

} // namespace

void agendarInspecaoDaArea(AppState &estado, const QString &conversaId, const QString &mensagemId) {
  SessaoDeConversa *s = estado.sessao(conversaId);
  const std::shared_ptr<AreaIsoladaDeTarefa> area = AreasIsoladas::instance().ativa(mensagemId);
  if (!s || !area) return;
  QPointer<AppState> eu(&estado);
  const std::weak_ptr<AreaIsoladaDeTarefa> fraca = area;
  s->inspecaoDaArea.encadear([eu, conversaId, mensagemId, fraca]() -> QCoro::Task<void> {
    std::shared_ptr<AreaIsoladaDeTarefa> a = fraca.lock();
    if (!eu || !a || AreasIsoladas::instance().ativa(mensagemId) != a) co_return;
    try {
      const InspecaoDaAreaIsolada i = co_await a->inspecionar(false);
      if (!eu) co_return;
      SessaoDeConversa *sessao = eu->sessao(conversaId);
      // A late inspection of an area let go of writes nothing.
      if (!sessao || sessao->areaIsolada != a || !sessao->viva || sessao->viva->id != mensagemId) co_return;
      if (!AreasIsoladas::registrarMudancas(*sessao->viva, i, agoraMs())) co_return;
      eu->_enfileirarPersistencia(*sessao, *sessao->viva);
      eu->_schedulePaint(*sessao);
    } catch (const std::exception &e) {
      console::escrever(QStringLiteral("area-isolada"),
                        QStringLiteral("inspeção ao vivo indisponível: ") + QString::fromUtf8(e.what()));
    }
  });
}

void ligarGit(AppState &estado, VizinhosDoTurno &turno, Ferramentas &ferramentas, ServicosDoTerminal &terminal) {
  registrarRamosGit(ferramentas);

  // A code task with "Editar em área isolada segura" on works in an area;
  // the answer learns of it before the turn's first change.
  QPointer<AppState> eu(&estado);
  turno.prepararArea = [eu](ProjetoConhecido conhecido,
                            std::shared_ptr<Message> resposta) -> QCoro::Task<std::shared_ptr<AreaIsolada>> {
    const std::optional<Projeto> projeto = Projetos::instance().porNome(conhecido.nome);
    if (!projeto || !resposta) co_return std::shared_ptr<AreaIsolada>();
    const Store &st = Store::instance();
    OpcoesDaArea o;
    o.buscarUpstream = st.worktreesBuscarUpstream();
    o.manterLimpas = st.worktreesLimite();
    o.limpezaAutomatica = st.worktreesLimpezaAutomatica();
    o.raizWorktrees = st.raizWorktrees();
    o.emUso = [] { return AreasIsoladas::instance().emUso(); };
    const QString tarefa = resposta->id;
    const std::shared_ptr<AreaIsoladaDeTarefa> area = co_await IsolamentoGit::preparar(*projeto, tarefa, o);
    if (!area) co_return std::shared_ptr<AreaIsolada>();
    AreasIsoladas::instance().registrar(*resposta, area, agoraMs());
    if (eu) agendarInspecaoDaArea(*eu, resposta->conversationId, resposta->id);
    co_return area;
  };
  turno.fechamento.rebasearArtefatos = [](Message &m, const AreaIsolada &area) {
    AreasIsoladas::rebasearArtefatosDaTarefa(m, area);
  };
  // A live turn's area sits in the support folder: the fence lets it in
  // while it exists, as far as its project is let in.
  Permissoes::instance().areasIsoladas = [] { return AreasIsoladas::instance().pastasVivas(); };
  AreasIsoladas::instance().abrirPasta = [](QString pasta) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(pasta));
  };
  ganchosDoGit().executorNoServidor = [](QString conversaId) {
    const std::function<QCoro::Task<void>(QString)> autorizar = [](QString linha) -> QCoro::Task<void> {
      co_await Permissoes::instance().exigirComando(Capacidade::terminalSsh, linha);
    };
    return executorNoTerminal([conversaId] { return Terminais::instance().existente(conversaId); }, autorizar);
  };

  // Every command a terminal runs in a project folder is snapshotted first;
  // a snapshot that fails stops the command.
  terminal.antesDeComandoLocal = [](QString pasta) -> QCoro::Task<void> {
    co_await SnapshotsProjeto::instance().antesDeComandoLocal(pasta);
  };
  terminal.antesDeComandoRemoto = [](ClienteSsh *ssh, QString pasta) -> QCoro::Task<void> {
    const SnapshotsProjeto::ExecutarNoServidor executar = executarPorSsh(ssh);
    co_await SnapshotsProjeto::instance().antesDeComandoRemoto(executar, pasta);
  };
  ferramentas.ganchos.comandos.semDesfazerDeComando = [](QString pasta) {
    return SnapshotsProjeto::instance().semDesfazerDeComando(pasta);
  };
}
