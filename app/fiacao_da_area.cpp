/*
 * Connects the work area, the project selector, the project panel and the file viewer to the
 * application state, the tasks, the terminals and the code services. ligarArea is the entry point:
 * panels, activity and the selector are wired at once, while the conversation hooks wait for the
 * start-up step that loads the area. After that, change signals from the state, the tasks and the
 * terminals make the area announce activity, and its hooks read the current values again.
 */
#include "app/fiacao_da_area.h"

#include "app/aplicativo.h"
#include "core/conversa/app_state.h"
#include "core/tarefas/tarefas.h"
#include "core/terminal/terminal.h"
#include "ui/area/area_trabalho.h"
#include "ui/area/estado_do_projeto_painel.h"
#include "core/codigo/inteligencia_projeto.h"
#include "core/codigo/lsp.h"
#include "ui/mensagem/visualizadores_de_arquivo.h"
#include "ui/terminal/painel_do_terminal.h"
#include "ui/area/pasta_no_sistema.h"
#include "ui/area/seletor_de_projeto.h"
#include "core/conversa/traducao.h"
#include "core/projetos/projetos.h"
#include "ui/raiz/controle_da_tela.h"
#include "ui/zade/servicos_do_zade.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>

namespace {

void ligarEstadoDaArea(GanchosDaAreaTrabalho::Estado &e) {
  // No open conversation is nullopt here, so it cannot be mistaken for a conversation with an
  // empty id.
  e.idDaConversaAtual = []() -> std::optional<QString> {
    const auto &c = AppState::instance().current;
    return c ? std::optional<QString>(c->id) : std::nullopt;
  };
  e.modoQbAtual = [] { return AppState::instance().qb(); };
  e.codigoAtual = [] {
    const auto &c = AppState::instance().current;
    // With no conversation open this is false, the same as for a conversation outside code mode.
    return c && c->codigo;
  };
}

void ligarPaineis(GanchosDaAreaTrabalho::Paineis &p) {
  // Each panel is named by its QML file inside the program's resources, so a path here must match
  // the module and file name the build registers.
  p.projeto = [] { return QUrl(QStringLiteral("qrc:/qt/qml/Vexora/Area/ProjetoPainel.qml")); };
  p.arquivo = [] { return QUrl(QStringLiteral("qrc:/qt/qml/Vexora/Area/PainelDoVisualizador.qml")); };
  p.biblioteca = [] { return QUrl(QStringLiteral("qrc:/qt/qml/Vexora/Documentos/BibliotecaNoPainel.qml")); };
  p.resumo = [] { return QUrl(QStringLiteral("qrc:/qt/qml/Vexora/Zade/ResumoPainel.qml")); };
  p.terminal = [] { return QUrl(QStringLiteral("qrc:/qt/qml/Vexora/Terminal/TerminalView.qml")); };
}

void ligarAtividade(GanchosDaAreaTrabalho::Atividade &a) {
  a.ferramentasEmCurso = [](QString id) { return AppState::instance().nomesDeFerramentasEmCursoDe(id); };
  a.tarefas = [](QString id) {
    TarefasNaBancada t;
    for (const Tarefa &x : Tarefas::instance().daConversa(id)) {
      // Only running tasks count, and processos is a part of rodando: three running tasks of which
      // two are commands give rodando 3 and processos 2. Finished tasks add to neither.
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
    // The hook runs many times for one terminal, and UniqueConnection keeps the connection above
    // from piling up; Qt supports that flag for member-function slots, not for lambdas. A failure
    // text made only of spaces is not reported as a failure.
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
    // The terminal may be destroyed while its closing is awaited, so a guarded pointer tells
    // whether there is still one to open. Opening waits for the close to end, so the two never
    // overlap.
    QPointer<Terminal> t = &Terminal::instance();
    co_await t->fechar();
    if (t) co_await t->abrir();
  };
}

// The project panel over the application state, the conversation's
// terminal, the tasks, the index and the language servers. Previews, other
// devices' folders and the SSH folder dialog come with their services.
void ligarProjetoPainel(GanchosDoProjetoPainel &g) {
  g.estado.nomeDoProjeto = [](QString id) -> QString {
    const AppState &e = AppState::instance();
    // The open conversation is tried first, then the list. An unknown id and a conversation
    // without a project both give an empty name.
    if (e.current && e.current->id == id) return e.current->projeto.trimmed();
    for (const Conversation &c : e.conversations)
      if (c.id == id) return c.projeto.trimmed();
    return {};
  };
  g.estado.mensagens = [] { return AppState::instance().messages; };
  g.estado.ouvir = [](QObject *receptor, std::function<void()> aoMudar) {
    // The connection is returned so the listener can end it early. It is also bound to the
    // receiver, so Qt removes it when the receiver is destroyed.
    return QObject::connect(&AppState::instance(), &AppState::mudou, receptor, std::move(aoMudar));
  };
  g.conexoes.ouvirTerminal = [](QString id, QObject *receptor, std::function<void()> aoMudar) {
    // Uses de, which gives a reference, and not existente, whose result may be null, so there is
    // an object to connect to.
    return QObject::connect(&Terminais::instance().de(id), &Terminal::mudou, receptor, std::move(aoMudar));
  };
  g.conexoes.terminalConectado = [](QString id) {
    const Terminal *t = Terminais::instance().existente(id);
    return t && t->conectado();
  };
  // The conversation's own terminal when it is on the project's server,
  // else any terminal connected there.
  g.conexoes.sftp = [](Projeto p, QString id) -> QCoro::Task<ClienteDeArquivos *> {
    // A terminal serves the project only if it is connected and host, user and port all agree: a
    // session on port 22 does not serve a project on port 2222 of the same host. A null terminal
    // is accepted and simply does not match, so both lookups below can be passed in unchecked.
    const auto serve = [&p](const Terminal *t) {
      return t && t->conectado() && t->servidor && t->servidor->host == p.host && t->servidor->usuario == p.usuario &&
             t->servidor->porta == p.porta;
    };
    Terminal *t = id.isEmpty() ? nullptr : Terminais::instance().existente(id);
    if (!serve(t)) t = Terminais::instance().conectadoEm(p.host, p.usuario, p.porta);
    // Tested again because the second lookup may have found nothing. The caller must expect
    // nullptr, which means no connected terminal reaches the project's server.
    co_return serve(t) ? t->ssh()->arquivos() : nullptr;
  };
  g.telas.abrirPastaLocal = [] { return SeletorDeProjeto::instance().abrirNovoProjetoLocal(); };
  g.telas.copiar = [](QString texto) {
    if (QClipboard *c = QGuiApplication::clipboard()) c->setText(texto);
  };
  g.telas.abrirPastaNoSistema = [](QString pasta) { return abrirPastaNoSistema(pasta); };
  g.tarefas.iniciar = [](QString comando, QString id, QString titulo, QString pasta) -> QCoro::Task<QString> {
    OpcoesDeInicio o;
    // The folder is given both as the place the command runs in and as the task's scope. porIA is
    // false because the request comes from the panel, not from the model.
    o.pasta = pasta;
    o.escopo = pasta;
    o.porIA = false;
    const Tarefa t = co_await Tarefas::instance().iniciar(comando, id, titulo, o);
    co_return t.id;
  };
  g.tarefas.daConversa = [](QString id) { return Tarefas::instance().daConversa(id); };
  g.codigo.mapear = [](QString raiz) { return InteligenciaProjeto::instance().mapear(raiz); };
  g.codigo.diagnosticar = [](QString arquivo, QString raiz) -> QCoro::Task<Json> {
    const ResultadoLsp r = co_await Lsp::instance().diagnosticar(arquivo, raiz);
    // Only the data part of the language server's result is passed on to the panel.
    co_return r.dados;
  };
}

// The file viewer opens in its side panel, and so do the terminal's file
// references.
void ligarVisualizador() {
  // The argument is not used: this hook only brings the file panel forward.
  VisualizadoresDeArquivo::instance().mostrarNoPainel = [](QString) {
    AreaTrabalho::instance().mostrarPainelEm(Painel::arquivo);
  };
  PainelDoTerminal::aoAbrirArquivo = [](QString id, QString caminho, int linha, std::optional<QString> conteudo) {
    ArquivoVisualizavel a;
    a.caminho = caminho;
    // Backslashes become slashes first, so the last section is the file name in either style: both
    // "C:\proj\main.cpp" and "/proj/main.cpp" give "main.cpp". Only this copy is changed; caminho
    // keeps the path as it came.
    a.nome = QString(caminho).replace(u'\\', u'/').section(u'/', -1);
    // The path doubles as the id, so one file opened at two different lines keeps a single id.
    a.id = caminho;
    a.linha = linha;
    a.texto = conteudo;
    VisualizadoresDeArquivo::instance().mostrar(a, id);
  };
}

} // namespace

void ligarArea(Aplicativo &a) {
  AreaTrabalho &area = AreaTrabalho::instance();
  a.ganchos().areaDeTrabalho.carregar = []() -> QCoro::Task<void> {
    AreaTrabalho &area = AreaTrabalho::instance();
    // The conversation hooks go in before the load, so the load and the check after it can already
    // ask which conversation is open.
    ligarEstadoDaArea(area.ganchos.estado);
    area.carregar();
    area.conversaPodeTerMudado();
    co_return;
  };
  ligarPaineis(area.ganchos.paineis);
  ligarAtividade(area.ganchos.atividade);
  ligarSeletor(SeletorDeProjeto::instance().ganchos);
  ligarProjetoPainel(EstadoDoProjetoPainel::ganchos());
  ligarVisualizador();
  // Picking a project on the work strip shows it in the side panel.
  ServicosDoZade::instance().ganchos.faixa.mostrarPainelDoProjeto = [] {
    AreaTrabalho::instance().mostrarPainelEm(Painel::projeto);
  };
  // The work strip's project picker is the selector; the chosen project
  // becomes the conversation's there.
  ServicosDoZade::instance().ganchos.faixa.escolherProjeto = [] {
    return SeletorDeProjeto::instance().escolherProjeto();
  };
  AppState &s = AppState::instance();
  // The conversation is checked before the activity is announced, so the counts that follow belong
  // to the conversation now open. The area is the receiver, which ends the connection along with
  // it.
  QObject::connect(&s, &AppState::mudou, &area, [] {
    AreaTrabalho &area = AreaTrabalho::instance();
    area.conversaPodeTerMudado();
    area.avisarAtividade();
  });
  QObject::connect(&Tarefas::instance(), &Tarefas::mudou, &area, [] { AreaTrabalho::instance().avisarAtividade(); });
  // This is the signal of the terminal collection. Changes inside a single terminal arrive through
  // the connection made in the activity hook.
  QObject::connect(&Terminais::instance(), &Terminais::mudou, &area,
                   [] { AreaTrabalho::instance().avisarAtividade(); });
}
