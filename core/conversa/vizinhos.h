#pragma once

// What the application state calls of services that live in other areas
// (tools, tasks, projects, terminals, MCP, account sync, ...). Each field
// starts with a harmless default, so the engine runs before its neighbour
// exists; app/ assigns the real ones at start, tests assign small fakes.

#include "core/conversa/regras.h"

#include "data/base/json.h"
#include "data/registros/provider_profile.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class AppState;

// A project as the engine needs to know it.
enum class OndeMora { local, ssh, rede };
struct ProjetoConhecido {
  QString nome;
  OndeMora ondeMora = OndeMora::local;
  QString usuario;
  QString host;
  QString dono;  // owner name of a shared folder
};

// The terminal registry's view of a conversation's terminal.
struct EstadoDoTerminal {
  bool ssh = false;
  bool conectando = false;
  bool conectado = false;
  std::optional<QString> ultimaFalha;
};

// A finished background task, as the task layer reports it.
struct TarefaTerminada {
  QString id;
  QString titulo;
  QString estado;        // name of its final state
  bool terminouNormal = false;
  QString saida;
  QString comando;
};

struct ResultadoPesquisa {
  QString titulo;
  QString url;
  QString trecho;
  QString fonte;
};

class FalhaPesquisa : public std::runtime_error {
public:
  explicit FalhaPesquisa(const QString &frase)
      : std::runtime_error(frase.toStdString()), frase(frase) {}
  QString frase;
};

// The provider's transport (`transportFor`) lists its models.
QCoro::Task<QStringList> modelosPeloTransporte(ProviderProfile &perfil, QString chave);

struct Vizinhos {
  using Passo = std::function<QCoro::Task<void>()>;
  static Passo nada() {
    return []() -> QCoro::Task<void> { co_return; };
  }

  // Wiring: each gets the state object and assigns the hooks its service
  // reads (terminal, projects, tools, tasks, teams, external executions,
  // automations, known host keys, delivery between chats, MCP).
  std::function<void(AppState &)> ligarTerminais = [](AppState &) {};
  std::function<void(AppState &)> ligarProjetos = [](AppState &) {};
  std::function<void(AppState &)> ligarPesquisaDaCasa = [](AppState &) {};
  std::function<void(AppState &)> ligarTrabalhadores = [](AppState &) {};
  std::function<void(AppState &)> ligarEquipes = [](AppState &) {};
  std::function<void(AppState &)> ligarExecucoesExternas = [](AppState &) {};
  std::function<void(AppState &, QString idAparelho)> ligarAutomacoes = [](AppState &, QString) {};
  std::function<void(AppState &)> ligarChavesConhecidas = [](AppState &) {};
  std::function<void(AppState &)> ligarEntregaEntreZades = [](AppState &) {};
  std::function<void(AppState &)> ligarFimDeTarefa = [](AppState &) {};
  std::function<void(AppState &)> ligarMcp = [](AppState &) {};

  // Boot loads, in the order the state object calls them.
  Passo carregarPerfisAgente = nada();
  Passo carregarMissoesLongas = nada();
  std::function<void(std::function<void()>)> observarMissoesLongas = [](std::function<void()>) {};
  std::function<void()> esquecerMissoesLongas = [] {};
  std::function<QCoro::Task<QString>()> garantirIdAparelho = []() -> QCoro::Task<QString> {
    co_return QString();
  };
  Passo carregarPesquisaWeb = nada();
  std::function<void(std::function<void()>)> observarPesquisaWeb = [](std::function<void()>) {};
  Passo carregarProjetos = nada();
  Passo recuperarExecucoesInterrompidas = nada();
  Passo carregarComandos = nada();
  Passo carregarAgentes = nada();
  Passo carregarEquipes = nada();
  Passo carregarPlugins = nada();
  std::function<void()> registrarExecutoresDeHook = [] {};
  Passo carregarHooks = nada();
  Passo carregarExecutoresExternos = nada();
  Passo carregarExecucoesExternas = nada();
  Passo reconciliarExecucoesExternas = nada();
  Passo carregarAutomacoes = nada();
  std::function<void(QString)> carregarChavesConhecidas = [](QString) {};
  std::function<void()> ligarPush = [] {};
  Passo prepararCasaVexora = nada();
  Passo carregarMcp = nada();
  std::function<void(std::function<void()>)> observarMcp = [](std::function<void()>) {};
  std::function<void()> acordarMcp = [] {};
  Passo carregarCofreObsidian = nada();
  Passo recuperarMissoesLongas = nada();

  // Account and sync (service client).
  std::function<std::optional<Json>(QString contaLocal, std::optional<Json> retrato,
                                    bool temSyncProvider)>
      contaDoRetratoLocal = [](QString, std::optional<Json>, bool) -> std::optional<Json> {
    return std::nullopt;
  };
  std::function<QByteArray(QString avatarUrl)> lerAvatar = [](QString) { return QByteArray(); };
  std::function<bool()> souAdmin = [] { return false; };
  std::function<int(qint64 conversas)> paginasParaSincronizarConta = [](qint64) { return 0; };
  Passo registrarAparelho = nada();
  Passo conferirDitado = nada();
  Passo ligarServidorDaCasa = nada();
  Passo sincronizarMemorias = nada();
  Passo atualizarNaoLidas = nada();
  std::function<bool()> podeQb = [] { return false; };
  Passo sincronizarEspaco = nada();
  Passo refreshConversations = nada();
  Passo sincronizarImportacoesExternas = nada();
  std::function<QCoro::Task<void>(bool forcar)> carregarConta = [](bool) -> QCoro::Task<void> {
    co_return;
  };
  Passo sincronizarMcps = nada();
  std::function<QCoro::Task<void>(int paginas)> sincronizar = [](int) -> QCoro::Task<void> {
    co_return;
  };
  Passo ligarEventos = nada();
  std::function<QCoro::Task<void>(QString conversaId)> sincronizarModeloDaConversa =
      [](QString) -> QCoro::Task<void> { co_return; };
  std::function<QCoro::Task<regras::Disponibilidade>(ProviderProfile, QString chave)> sondarConta =
      [](ProviderProfile, QString) -> QCoro::Task<regras::Disponibilidade> {
    co_return regras::Disponibilidade::indisponivel;
  };
  std::function<QCoro::Task<QList<Json>>(QString baseUrl, QString chave, QString consulta,
                                         int limite)>
      pesquisarNaCasa = [](QString, QString, QString, int) -> QCoro::Task<QList<Json>> {
    co_return QList<Json>();
  };
  // Readable local archive of a conversation.
  std::function<QCoro::Task<void>(QString conversaId)> arquivarLocalmente =
      [](QString) -> QCoro::Task<void> { co_return; };
  // Cancels the service's live event stream.
  Passo cancelarEventos = nada();

  // Models of a provider through its transport; may update the profile's
  // model information.
  std::function<QCoro::Task<QStringList>(ProviderProfile &, QString chave)> modelosDoProvedor =
      modelosPeloTransporte;
  std::function<QString(QString modelo)> nomeLegivelDeModeloOficial = [](QString) {
    return QString();
  };
  // Reasoning levels of an official runtime; none lets the generic rules apply.
  std::function<std::optional<QStringList>(QString runtimeId, QString modelo)>
      niveisDoRuntimeOficial = [](QString, QString) -> std::optional<QStringList> {
    return std::nullopt;
  };

  // Projects and terminals.
  std::function<std::optional<QString>()> projetoAtual = []() -> std::optional<QString> {
    return std::nullopt;
  };
  std::function<QList<ProjetoConhecido>()> projetosRecentes = [] {
    return QList<ProjetoConhecido>();
  };
  std::function<std::optional<ProjetoConhecido>(QString nome)> projetoPorNome =
      [](QString) -> std::optional<ProjetoConhecido> { return std::nullopt; };
  std::function<QCoro::Task<void>(QString nome)> irParaProjeto = [](QString) -> QCoro::Task<void> {
    co_return;
  };
  Passo fecharProjeto = nada();
  std::function<void(QString conversaId, QString projeto)> conectarEReligar = [](QString,
                                                                                 QString) {};
  std::function<void()> pararReligador = [] {};
  std::function<std::optional<EstadoDoTerminal>(QString conversaId)> terminalDe =
      [](QString) -> std::optional<EstadoDoTerminal> { return std::nullopt; };
  // Whether a shared-folder project has a client (it holds an access code).
  std::function<bool(QString projeto)> clienteDePastaEmRede = [](QString) { return false; };
  Passo fecharTerminais = nada();

  // MCP.
  std::function<QList<regras::FichaMcp>()> mcpExternos = [] { return QList<regras::FichaMcp>(); };
  std::function<void(QString slug)> conectarMcp = [](QString) {};
  Passo fecharMcp = nada();

  // Web search settings.
  std::function<bool()> temServidorDePesquisaAtivo = [] { return false; };

  // Send queues: some queue is not empty and not paused; restores the queue of
  // an opened conversation.
  std::function<bool()> temFilaAndando = [] { return false; };
  std::function<void(QString conversaId)> restaurarFila = [](QString) {};
  std::function<void()> agendarFila = [] {};

  // Missions, tasks, teams, automations.
  std::function<void(QString conversaId, QString motivo)> pararMissao = [](QString, QString) {};
  std::function<QCoro::Task<void>(TarefaTerminada)> aoTerminarTarefaDaMissao =
      [](TarefaTerminada) -> QCoro::Task<void> { co_return; };
  std::function<void(TarefaTerminada)> sincronizarTarefaDaEquipe = [](TarefaTerminada) {};
  std::function<void(QString tarefaId, QString estado)> registrarConclusaoDeAutomacao =
      [](QString, QString) {};
  std::function<void(QString titulo, QString texto)> avisar = [](QString, QString) {};
  Passo encerrarAutomacoes = nada();
  Passo aguardarEquipes = nada();
  Passo pararTarefas = nada();
  Passo aguardarGravacaoDasMissoes = nada();

  // The turn, once its engine exists: answers the last user message.
  std::function<QCoro::Task<void>(QString conversaId)> gerar = [](QString) -> QCoro::Task<void> {
    co_return;
  };
  // Provisional title of a new conversation from its first text.
  std::function<QCoro::Task<void>(QString conversaId, QString texto)> tituloProvisorio =
      [](QString, QString) -> QCoro::Task<void> { co_return; };
};
