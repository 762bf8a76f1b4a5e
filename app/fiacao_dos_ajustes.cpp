/*
 * Connects the settings hub and the extensions pages to the process's singletons. The hooks are
 * lambdas that look up their service when called, so they keep no copy of its state. Those that
 * open a page return the address of its QML resource for the hub to load, and folder and file
 * choices go through the root view that is current at that time. ligarAjustes fills both tables,
 * which belong to the two service singletons.
 */
#include "app/fiacao_dos_ajustes.h"

#include "core/codigo/comandos_salvos.h"
#include "core/config/perfis_agente.h"
#include "core/conversa/app_state.h"
#include "core/extensoes/automacoes.h"
#include "core/extensoes/catalogo_hooks_vexora.h"
#include "core/extensoes/catalogo_plugins_vexora.h"
#include "core/extensoes/mcp.h"
#include "core/ferramentas/pesquisa_web.h"
#include "core/projetos/projetos.h"
#include "core/shell/ambiente.h"
#include "core/shell/bandeja.h"
#include "core/shell/idioma.h"
#include "ui/config/servicos_dos_ajustes.h"
#include "app/fiacao_da_administracao.h"
#include "ui/raiz/controle_da_tela.h"
#include "ui/extensoes/servicos_das_extensoes.h"

#include <QDateTime>
#include <QDesktopServices>
#include <chrono>

void ligarGanchosDosAjustes(GanchosDosAjustes &g) {
  // The written return type matters: without it the lambda would deduce AppState by value and not
  // hand out the one shared instance. The other hooks that return a service follow the same rule.
  g.estado = []() -> AppState & { return AppState::instance(); };
  g.ambiente = []() -> Ambiente & { return Ambiente::instance(); };
  ligarAdministracaoNosAjustes(g, []() -> AppState & { return AppState::instance(); });
  // A floating chat window has no tray, and so no window section.
  g.janela.bandejaSuportada = [] { return Bandeja::suportado(); };
  g.janela.abrirEndereco = [](const QUrl &u) { return QDesktopServices::openUrl(u); };
  // This is wall-clock time in milliseconds since 1970, fit for comparing with stored dates. It
  // can jump when the system clock is set.
  g.janela.agoraMs = [] { return QDateTime::currentMSecsSinceEpoch(); };
  g.configuracao.perfis = []() -> PerfisAgente & { return PerfisAgente::instance(); };
  // Makes one row per tool, pairing the server's name with the tool's full name. A server with
  // three tools gives three rows, and one without tools does not appear.
  g.configuracao.ferramentasMcp = [] {
    QList<QPair<QString, QString>> r;
    const Mcp &mcp = Mcp::instance();
    for (const ServidorMcp &s : mcp.externos())
      for (const FerramentaMcp &f : mcp.ferramentasDe(s)) r << qMakePair(s.nome, f.nomeCompleto());
    return r;
  };
  g.configuracao.comandos = []() -> ComandosSalvos & { return ComandosSalvos::instance(); };
  // Commands of a project on another machine are not read from here.
  g.configuracao.pastaDoProjetoAberto = [] {
    const std::optional<Projeto> &p = Projetos::instance().atual;
    return p && p->onde != OndeMora::rede && p->onde != OndeMora::ssh ? p->caminho : QString();
  };
  g.configuracao.pesquisa = []() -> PesquisaWeb & { return PesquisaWeb::instance(); };
  // The page addresses are plain strings, so the build does not check them. Renaming or moving a
  // QML page means changing its address here too, or it fails only when opened.
  g.paginas.permissoes = [] { return QStringLiteral("qrc:/qt/qml/Vexora/Permissoes/PermissoesPage.qml"); };
  g.paginas.diagnostico = [] { return QStringLiteral("qrc:/qt/qml/Vexora/Codigo/DiagnosticoCodingPage.qml"); };
  // The root view's folder dialog; the system's file manager on a folder.
  g.worktrees.escolherPasta = [](QString inicial, QString confirmar) -> QCoro::Task<std::optional<QString>> {
    co_return co_await ControleDaTela::atual().escolherPasta(t(QStringLiteral("Raiz das worktrees")), inicial, confirmar);
  };
  g.worktrees.abrirPasta = [](QString pasta) { return QDesktopServices::openUrl(QUrl::fromLocalFile(pasta)); };
  g.paginas.habilidades = [] { return QStringLiteral("qrc:/qt/qml/Vexora/Extensoes/HabilidadesPage.qml"); };
  g.paginas.automacoes = [] { return QStringLiteral("qrc:/qt/qml/Vexora/Extensoes/AutomacoesVexoraPage.qml"); };
  g.paginas.relatar = [] { return QStringLiteral("qrc:/qt/qml/Vexora/Conta/RelatarPage.qml"); };
  // Passing a provider with its key to another device.
  g.paginas.pareamento = [] { return QStringLiteral("qrc:/qt/qml/Vexora/Conta/PareamentoPage.qml"); };
  g.paginas.uso = [] { return QStringLiteral("qrc:/qt/qml/Vexora/Conta/UsoPage.qml"); };
  g.paginas.faturas = [] { return QStringLiteral("qrc:/qt/qml/Vexora/Conta/FaturasPage.qml"); };
  g.paginas.avisos = [] { return QStringLiteral("qrc:/qt/qml/Vexora/Conta/InboxPage.qml"); };
  g.paginas.tarefasLongas = [] { return QStringLiteral("qrc:/qt/qml/Vexora/Tarefas/TarefasLongasPage.qml"); };
}

void ligarGanchosDasExtensoes(GanchosDasExtensoes &g) {
  g.estado = []() -> AppState & { return AppState::instance(); };
  g.mcp = []() -> Mcp & { return Mcp::instance(); };
  g.hooks = []() -> CatalogoHooksVexora & { return CatalogoHooksVexora::instance(); };
  g.plugins = []() -> CatalogoPluginsVexora & { return CatalogoPluginsVexora::instance(); };
  g.automacoes = []() -> Automacoes & { return Automacoes::instance(); };
  // Hands over ids and names as copies, so the page does not hold on to the profiles themselves.
  g.perfis = [] {
    QList<std::pair<QString, QString>> r;
    for (const PerfilAgente &p : PerfisAgente::instance().todos()) r.append({p.id, p.nome});
    return r;
  };
  g.escolherArquivos = [](QString titulo) -> QCoro::Task<QStringList> {
    co_return co_await ControleDaTela::atual().escolherArquivos(titulo);
  };
  g.abrirEndereco = [](const QUrl &u) { return QDesktopServices::openUrl(u); };
  // This clock is steady: it never goes back, but its zero point is arbitrary. Values serve only
  // for differences, such as 5200 - 5000 = 200 ms elapsed, and must not be mixed with the settings
  // hub's agoraMs or shown as a date.
  g.agoraMs = [] {
    return qint64(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count());
  };
  // Unlike the lambdas around it, this value is made once, during the wiring.
  g.pausa = pausaDoQt();
  // The official connectors live on the account: shown only while one is
  // signed in.
  g.vizinhos.conectoresOficiais = [] {
    return AppState::instance().syncProvider() ? QStringLiteral("qrc:/qt/qml/Vexora/Extensoes/ConectoresOficiais.qml")
                                               : QString();
  };
}

void ligarAjustes() {
  ligarGanchosDosAjustes(ServicosDosAjustes::instance().ganchos);
  ligarGanchosDasExtensoes(ServicosDasExtensoes::instance().ganchos);
}
