/*
 * Connects the terminal registry to the application state, the tool dispatcher and the terminal
 * panel, and builds the shared object that reconnects SSH projects. ligarTerminais first gives the
 * registry its services, then fills the state's hooks, which look a conversation's terminal up by
 * id at each call. The terminal's own static hooks are set later, when the state runs its
 * ligarTerminais hook. Commands for a remote place go through executarNoLugar, which turns a lost
 * connection or a timeout into an exception.
 */
#include "app/fiacao_de_terminais.h"
#include "app/fiacao_dos_dados_da_conta.h"

#include "app/fiacao_do_ssh.h"

#include "core/conversa/app_state.h"
#include "core/ferramentas/despachante.h"
#include "core/ferramentas/permissoes.h"
#include "core/projetos/projetos.h"
#include "core/terminal/comandos_das_ferramentas.h"
#include "core/terminal/pseudo_terminal.h"
#include "core/terminal/terminal.h"
#include "core/terminal/conexao_de_projetos.h"
#include "core/conversa/motor_de_turno.h"
#include "data/base/console.h"
#include "data/preferencias/chaves_conhecidas.h"
#include "data/preferencias/store.h"
#include "ui/terminal/painel_do_terminal.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <stdexcept>

namespace {

// One command on the terminal's connection within a limit: a server that
// never answers fails the call, never holds its caller, and the command
// does not run on past it.
QCoro::Task<QByteArray> executarNoLugar(QPointer<ClienteSsh> c, QString comando, std::chrono::milliseconds limite) {
  // The client is held weakly by the caller's hook, so it may be gone by the time a command is
  // asked for; that case must be caught before the pointer is used.
  if (!c) throw std::runtime_error("Sem conexão com o servidor.");
  OpcoesDoExec opcoes;
  opcoes.limite = limite;
  const ResultadoDoExec r = co_await c->executar(comando, opcoes);
  // A timeout is thrown, not returned as partial output, so a caller never takes a cut-off answer
  // for a whole one. The remote command's own failure is not checked here.
  if (r.estourouOTempo) throw std::runtime_error("o servidor não respondeu a tempo");
  co_return r.saida;
}

} // namespace

// Built on the first call from the singletons it needs and never deleted, so references to it stay
// valid until the process ends.
ConexaoDeProjetos &conexaoDeProjetos() {
  static ConexaoDeProjetos *c = [] {
    ServicosDaConexao s;
    // The recent projects are read at each call, so the connection sees later changes to the list
    // and not a copy from start-up.
    s.recentes = [] { return Projetos::instance().recentes; };
    s.registrarSemAbrir = [](Projeto p) { return Projetos::instance().registrarSemAbrir(std::move(p)); };
    // The account's vault, through the service client while signed in.
    s.cofre = [] { return cofreDaConta(); };
    s.retomarFila = [](QString id) { MotorDeTurno::instance()._retomarFilaDepoisDeReligar(id); };
    s.guardarChaveNaNuvem = &guardarChaveNaContaSemEsperar;
    return new ConexaoDeProjetos(AppState::instance(), Terminais::instance(), std::move(s));
  }();
  return *c;
}

void ligarTerminais(Vizinhos &v, Ferramentas &f) {
  ServicosDoTerminal &s = Terminais::instance().servicos;
  s.store = &Store::instance();
  s.permissoes = &Permissoes::instance();
  s.chaves = &ChavesConhecidas::instance();
  // The open project's folder; else the person's home folder (the Windows
  // profile folder the projects service names when there is none).
  s.pastaDeTrabalho = [] {
    // The folder is checked at each call: a project whose folder was removed, or whose path names
    // a file, falls back to the home folder, so a shell is not started in a place that does not
    // exist.
    const QString p = Projetos::instance().pastaDeTrabalho();
    return QFileInfo(p).isDir() ? p : QDir::homePath();
  };
#ifdef _WIN32
  // The program name and its form must change together, since the form tells the registry which
  // kind of shell it is talking to.
  s.shell = QStringLiteral("powershell.exe");
  s.formaLocal = FormaDoShell::powershell;
#else
  s.shell = shellLocal();
  s.formaLocal = FormaDoShell::posix;
#endif

  v.terminais.ligarTerminais = [](AppState &a) {
    QPointer<AppState> estado(&a);
    // The open conversation is looked up when the terminal asks, so switching conversations needs
    // no new wiring. No state or no open conversation gives an empty answer.
    Terminal::conversaAtual = [estado]() -> std::optional<QString> {
      if (!estado || !estado->current) return std::nullopt;
      return estado->current->id;
    };
    // A connection made by hand becomes a known project; a dropped one
    // without a local credential is rebuilt as its project's.
    Terminal::aoConectarSsh = [](Terminal &t, Servidor s) { conexaoDeProjetos().adotarConexaoSsh(t, std::move(s)); };
    Terminal::religarPeloCofre = [](Terminal &t, Servidor s) {
      return conexaoDeProjetos().reconectarTerminalPeloCofre(t, std::move(s));
    };
  };
  v.terminais.conectarEReligar = [](QString id, QString projeto) { conexaoDeProjetos().conectarEReligar(id, projeto); };
  v.terminais.pararReligador = [] { conexaoDeProjetos().pararReligador(); };
  v.terminais.ligarChavesConhecidas = [](AppState &) {
    Terminais::instance().servicos.chaves = &ChavesConhecidas::instance();
  };
  v.terminais.carregarChavesConhecidas = [](QString texto) { ChavesConhecidas::instance().carregar(texto); };
  v.terminais.terminalDe = [](QString id) -> std::optional<EstadoDoTerminal> {
    Terminal *t = Terminais::instance().existente(id);
    // An empty result means the conversation has no terminal, which differs from a terminal that
    // exists but is disconnected: that one returns a state with its failure text.
    if (!t) return std::nullopt;
    return EstadoDoTerminal{t->destino == Destino::ssh, t->conectando, t->conectado(), t->falha};
  };
  v.terminais.sshDe = [](QString id) -> std::optional<LugarSsh> {
    Terminal *t = Terminais::instance().existente(id);
    // A place is given only for a live SSH terminal with a known server; a local terminal or one
    // still connecting gives nothing.
    if (!t || !t->conectado() || t->destino != Destino::ssh || !t->servidor) return std::nullopt;
    // The LugarSsh can be kept after the terminal drops its client, hence the weak pointer: a
    // later executar then throws instead of using a dead connection.
    QPointer<ClienteSsh> c(t->ssh());
    LugarSsh l{t->servidor->usuario, t->servidor->host, t->servidor->porta, {}};
    l.executar = [c](QString comando, std::chrono::milliseconds limite) { return executarNoLugar(c, comando, limite); };
    return l;
  };
  v.terminais.arquivarNoServidor = [](QString id, QString nome, QString texto) -> QCoro::Task<void> {
    Terminal *t = Terminais::instance().existente(id);
    // Archiving applies only to a connected server; otherwise the call finishes quietly and
    // nothing is written.
    if (!t || !t->conectado() || t->destino != Destino::ssh) co_return;
    co_await t->arquivarZade(nome, texto);
  };
  v.terminais.fecharTerminais = [] { return Terminais::instance().fecharTodos(); };
  v.terminais.descartarTerminal = [](QString id) { return Terminais::instance().descartar(id); };
  v.terminais.religarCaidos = [] { return Terminais::instance().religarCaidos(); };

  // The panel's project: the open one, or the project of its conversation.
  PainelDoTerminal::projetoDaConversa = [](QString id) -> std::optional<Projeto> {
    const QString chave = id.trimmed();
    if (chave.isEmpty()) return Projetos::instance().atual;
    const AppState &estado = AppState::instance();
    QString nome;
    // The open conversation takes precedence over the list. If its project is blank the list is
    // not searched, and the result is empty: "no project" is an answer, not a miss.
    if (estado.current && estado.current->id == chave) nome = estado.current->projeto.trimmed();
    else
      for (const Conversation &c : estado.conversations)
        if (c.id == chave) {
          nome = c.projeto.trimmed();
          break;
        }
    if (nome.isEmpty()) return std::nullopt;
    return Projetos::instance().porNome(nome);
  };

  // The agent's commands run in each conversation's own terminal.
  ligarComandosAoTerminal(f.ganchos.comandos, Terminais::instance());

  f.ganchos.sftpDaConversa = [](QString id) -> QCoro::Task<ClienteDeArquivos *> {
    Terminal *t = Terminais::instance().existente(id);
    // No terminal, or a disconnected one, yields nullptr, so the caller must test the session
    // before using it.
    if (!t || !t->conectado()) co_return nullptr;
    co_return t->ssh()->arquivos();
  };
}

