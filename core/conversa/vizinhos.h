#pragma once

// What the application state calls of services that live in other areas.

#include "core/conversa/regras.h"
#include "core/conversa/trabalhadores.h"
#include "core/conversa/vizinhos_do_canal.h"
#include "core/shell/bandeja.h"

#include "data/base/json.h"
#include "data/registros/conversation.h"
#include "data/registros/message.h"
#include "data/registros/provider_profile.h"

#include "data/registros/content_part.h"
#include "data/registros/execucao_da_tarefa.h"
#include "llm/llm_event.h"
#include "sync/push.h"
#include "sync/qb_sync.h"

#include <QCoroTask>
#include <chrono>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class AppState;

// What became of a sent message.
enum class ResultadoEnvio {
  enviado,
  enfileirado,
  enfileiradoEmPausa,
  filaCheia,
  indisponivel,
  internetDesligada,
  internetIndisponivel,
  vazio,
};

// Which conversation and which of its turns sent a message into another.
struct OrigemDoRecado {
  QString conversaId;
  QString turnoId;
};
QCoro::Task<ResultadoEnvio> recadoSemFila(QString conversaId, QString texto, OrigemDoRecado origem);
QCoro::Task<RespostaFerramenta> semDespachante(PedidoFerramenta p,
                                               std::function<QCoro::Task<void>(CheckpointDoTurno)>,
                                               std::optional<CheckpointDoTurno>, QString, QString,
                                               QString, QString);
// The record a task starts with: its stage and its request, blanks
// collapsed and cut to 217 characters plus "…".
ExecucaoDaTarefa execucaoInicial(bool porAlteracao, qint64 agora, QString pedido);
// The send of an engine that does not exist yet: `indisponivel`.
QCoro::Task<ResultadoEnvio> envioIndisponivel(QString texto, QList<ContentPart> anexos,
                                              bool aguardarConclusao);

// What a restore of a turn checkpoint did: paths written back or removed,
// paths refused because they changed after the turn, and failures ("path:
// error").
struct ResultadoDeRestauracao {
  QStringList restaurados;
  QStringList conflitos;
  QStringList falhas;
  bool concluiu() const { return conflitos.isEmpty() && falhas.isEmpty(); }
};
// One file of a turn checkpoint prepared for review (the projects area
// defines it).
struct ArquivoParaRevisao;

// A project as the engine needs to know it.
enum class OndeMora { local, ssh, rede };
struct ProjetoConhecido {
  QString nome;
  OndeMora ondeMora = OndeMora::local;
  QString usuario;
  QString host;
  QString dono;  // owner name of a shared folder
  QString identidade;  // the stable identity
};

// A conversation's terminal connected over SSH: where it is, and a runner
// of one POSIX command there within a limit (the environment probe's).
struct LugarSsh {
  QString usuario;
  QString host;
  int porta = 22;
  std::function<QCoro::Task<QByteArray>(QString comando, std::chrono::milliseconds limite)> executar;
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

// The failure of a review action while the undo store is not there.
std::runtime_error semRevisao();

// The provider's transport (`transportFor`) lists its models.
QCoro::Task<QStringList> modelosPeloTransporte(ProviderProfile &perfil, QString chave);

// Neighbours of the application state, one group per subsystem; app/ fills
// a group when its service exists. Until then each hook keeps a harmless
// default, so the engine runs before its neighbour does; tests assign fakes.
struct Vizinhos {
  using Passo = std::function<QCoro::Task<void>()>;
  static Passo nada() {
    return []() -> QCoro::Task<void> { co_return; };
  }

  // Terminals, SSH, folder sharing and dictation.
  struct Terminais {
    std::function<void(AppState &)> ligarTerminais = [](AppState &) {};
    std::function<void(AppState &)> ligarChavesConhecidas = [](AppState &) {};
    std::function<void(QString)> carregarChavesConhecidas = [](QString) {};
    std::function<void(QString conversaId, QString projeto)> conectarEReligar = [](QString,
                                                                                   QString) {};
    std::function<void()> pararReligador = [] {};
    std::function<std::optional<EstadoDoTerminal>(QString conversaId)> terminalDe =
        [](QString) -> std::optional<EstadoDoTerminal> { return std::nullopt; };
    // Appends a text to a file of "~/.vexora/chats" over the conversation's
    // SSH connection; nothing without one.
    std::function<QCoro::Task<void>(QString conversaId, QString nome, QString texto)> arquivarNoServidor =
        [](QString, QString, QString) -> QCoro::Task<void> { co_return; };
    // The conversation's existing terminal when it is connected over SSH.
    std::function<std::optional<LugarSsh>(QString conversaId)> sshDe = [](QString) -> std::optional<LugarSsh> {
      return std::nullopt;
    };
    Passo fecharTerminais = nada();
    // A deleted conversation's terminal is closed and forgotten.
    std::function<QCoro::Task<void>(QString conversaId)> descartarTerminal = [](QString) -> QCoro::Task<void> {
      co_return;
    };
    // And its in-app browser session with its tabs.
    std::function<void(QString conversaId)> descartarNavegador = [](QString) {};
    // Dropped SSH terminals try again when the program comes back to the
    // foreground.
    Passo religarCaidos = nada();
    // Whether a shared-folder project has a client (it holds an access code).
    std::function<bool(QString projeto)> clienteDePastaEmRede = [](QString) { return false; };
    Passo conferirDitado = nada();
  } terminais;

  // Projects, checkpoints and Git.
  struct Projetos {
    std::function<void(AppState &)> ligarProjetos = [](AppState &) {};
    Passo carregarProjetos = nada();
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
    // The workspace's side of the projects: the recent ones in their
    // account-sync form and order (a legacy local one without owner first
    // becomes this device's), the recent list replaced by such forms (one
    // this device holds by name keeps its own), one forgotten and one
    // renamed by name.
    std::function<QCoro::Task<QList<Json>>()> projetosDoEspaco = []() -> QCoro::Task<QList<Json>> {
      co_return QList<Json>();
    };
    std::function<QCoro::Task<void>(QList<Json> projetos)> substituirProjetosDoEspaco =
        [](QList<Json>) -> QCoro::Task<void> { co_return; };
    std::function<QCoro::Task<void>(QString nome)> esquecerProjeto = [](QString) -> QCoro::Task<void> { co_return; };
    std::function<QCoro::Task<void>(QString de, QString para)> renomearProjeto =
        [](QString, QString) -> QCoro::Task<void> { co_return; };
    // The person's review of an answer's turn checkpoint, by conversation and
    // answer message; until the undo store exists each one fails.
    std::function<QCoro::Task<ResultadoDeRestauracao>(QString conversationId, QString messageId)> desfazerTurno =
        [](QString, QString) -> QCoro::Task<ResultadoDeRestauracao> { throw semRevisao(); };
    std::function<QCoro::Task<ResultadoDeRestauracao>(QString conversationId, QString messageId)>
        preverDesfazerTurno = [](QString, QString) -> QCoro::Task<ResultadoDeRestauracao> { throw semRevisao(); };
    std::function<QCoro::Task<ResultadoDeRestauracao>(QString conversationId, QString messageId, QString caminho)>
        desfazerArquivo = [](QString, QString, QString) -> QCoro::Task<ResultadoDeRestauracao> {
      throw semRevisao();
    };
    std::function<QCoro::Task<ResultadoDeRestauracao>(QString conversationId, QString messageId, QString caminho,
                                                      int id)>
        desfazerHunk = [](QString, QString, QString, int) -> QCoro::Task<ResultadoDeRestauracao> {
      throw semRevisao();
    };
    std::function<QCoro::Task<void>(QString conversationId, QString messageId, QString caminho)> aceitarArquivo =
        [](QString, QString, QString) -> QCoro::Task<void> { throw semRevisao(); };
    std::function<QCoro::Task<std::shared_ptr<ArquivoParaRevisao>>(QString conversationId, QString messageId,
                                                                   QString caminho)>
        revisarArquivo = [](QString, QString, QString) -> QCoro::Task<std::shared_ptr<ArquivoParaRevisao>> {
      throw semRevisao();
    };
    std::function<QCoro::Task<std::optional<QString>>(QString conversationId)> pastaGitDaRevisao =
        [](QString) -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; };
    std::function<QCoro::Task<std::optional<QString>>(QString conversationId)> contextoGitDaRevisao =
        [](QString) -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; };
  } projetos;

  // Agent tools, web search and external executors.
  struct Ferramentas {
    std::function<void(AppState &)> ligarExecucoesExternas = [](AppState &) {};
    Passo carregarExecutoresExternos = nada();
    Passo carregarExecucoesExternas = nada();
    Passo reconciliarExecucoesExternas = nada();
    Passo carregarPesquisaWeb = nada();
    std::function<void(std::function<void()>)> observarPesquisaWeb = [](std::function<void()>) {};
    std::function<bool()> temServidorDePesquisaAtivo = [] { return false; };
    // The dispatcher: runs one call (checkpoint callback, the turn's
    // checkpoint, conversation id, project, the conversation's project name,
    // the answer's id). Until it exists no tool runs.
    std::function<QCoro::Task<RespostaFerramenta>(
        PedidoFerramenta, std::function<QCoro::Task<void>(CheckpointDoTurno)>,
        std::optional<CheckpointDoTurno>, QString conversaId, QString projeto, QString nomeDoProjeto,
        QString mensagemId)>
        atender = semDespachante;
    // Whether a tool changes something; unknown tools do.
    std::function<bool(QString ferramenta)> ferramentaTemEfeito = [](QString) { return true; };
    // Whether a tool changes the project's files (the catalogue's effect):
    // such a call opens the turn's execution record, whose checkpoint then
    // gathers every change of the turn.
    std::function<bool(QString ferramenta)> ferramentaMudaArquivos = [](QString) { return false; };
    // The in-progress label of a call.
    std::function<QString(PedidoFerramenta)> rotuloEmCurso = [](PedidoFerramenta p) { return p.nome; };
    // The permission gate's "ask" for a message one conversation sends into
    // another (target, text, sending conversation); refused until the gates exist.
    std::function<QCoro::Task<bool>(QString alvoId, QString texto, QString origemId)> perguntarEntrega =
        [](QString, QString, QString) -> QCoro::Task<bool> { co_return false; };
  } ferramentas;

  // Settings: agent profiles, saved commands, the home folder.
  struct Configuracao {
    Passo carregarPerfisAgente = nada();
    Passo carregarComandos = nada();
    Passo prepararCasaVexora = nada();
  } configuracao;

  // Background tasks, agent workers and missions.
  struct Tarefas {
    std::function<void(AppState &)> ligarTrabalhadores = [](AppState &) {};
    Passo carregarMissoesLongas = nada();
    std::function<void(std::function<void()>)> observarMissoesLongas = [](std::function<void()>) {};
    // Every long mission, in the fields its notice reads.
    std::function<QList<MissaoDoAviso>()> missoesLongas = [] { return QList<MissaoDoAviso>(); };
    std::function<void()> esquecerMissoesLongas = [] {};
    // The command tasks, recovered from their files after a restart.
    Passo carregarComandos = nada();
    Passo carregarAgentes = nada();
    Passo recuperarMissoesLongas = nada();
    std::function<void(AppState &)> ligarFimDeTarefa = [](AppState &) {};
    std::function<void(QString conversaId, QString motivo)> pararMissao = [](QString, QString) {};
    std::function<QCoro::Task<void>(TarefaTerminada)> aoTerminarTarefaDaMissao =
        [](TarefaTerminada) -> QCoro::Task<void> { co_return; };
    Passo pararTarefas = nada();
    Passo aguardarGravacaoDasMissoes = nada();
    // A rated answer, for the regression review of long missions.
    std::function<QCoro::Task<void>(qint64 agora, QString avaliacao, QString conversaId,
                                    QString status, QString mensagemId, QString motivo)>
        registrarFeedbackParaRegressao = [](qint64, QString, QString, QString, QString,
                                            QString) -> QCoro::Task<void> { co_return; };
    // The background task whose child conversation this is, by its id.
    std::function<std::optional<QString>(QString conversaId)> tarefaDaConversaFilha =
        [](QString) -> std::optional<QString> { return std::nullopt; };
    std::function<bool(QString tarefaId, QString ferramenta)> permiteFerramenta = [](QString, QString) {
      return true;
    };
    // An event of the task of a child conversation; nothing without a task.
    std::function<QCoro::Task<void>(QString conversaId, QString tipo, QString texto, QString detalhe)>
        registrarEventoDaConversaFilha = [](QString, QString, QString, QString) -> QCoro::Task<void> {
      co_return;
    };
    // The worker's side of the task store, for the application state's
    // follower: the isolation texts, the binding to its child conversation,
    // its end (state name, result, model), its state now, and the tokens a
    // child conversation used (true when the budget is reached).
    std::function<void(QString tarefaId, IsolamentoDoTrabalhador)> isolarTrabalhador =
        [](QString, IsolamentoDoTrabalhador) {};
    std::function<QCoro::Task<void>(QString tarefaId, QString filhaId, QString modelo)> vincularAgente =
        [](QString, QString, QString) -> QCoro::Task<void> { co_return; };
    std::function<QCoro::Task<void>(QString tarefaId, QString estado, QString resultado, QString modelo)>
        concluirAgente = [](QString, QString, QString, QString) -> QCoro::Task<void> { co_return; };
    std::function<std::optional<QString>(QString tarefaId)> estadoDaTarefa =
        [](QString) -> std::optional<QString> { return std::nullopt; };
    std::function<QCoro::Task<bool>(QString filhaId, qint64 tokens)> registrarUsoAgente =
        [](QString, qint64) -> QCoro::Task<bool> { co_return false; };
    std::function<bool(QString conversaId)> temMissaoLonga = [](QString) { return false; };
    // What a durable resume asks of the conversation's long mission: whether
    // it is finished; whether it is still in progress at this cycle, with
    // this message as its last (false while closing or without a mission);
    // whether its project and executor are still the conversation's (true
    // without a mission); its pause at a safe point.
    std::function<bool(QString conversaId)> missaoConcluida = [](QString) { return false; };
    std::function<bool(QString conversaId, QString mensagemId, qint64 ciclo, QString missaoId)>
        missaoAindaEAMesma = [](QString, QString, qint64, QString) { return false; };
    std::function<bool(Conversation)> vinculoDaMissaoContinuaIgual = [](Conversation) { return true; };
    // A turn of this conversation waits in its queue for a free mission slot.
    std::function<bool(Conversation)> deveAguardarVagaDaMissao = [](Conversation) { return false; };
    std::function<QCoro::Task<void>(QString conversaId, QString motivo)> pausarMissao =
        [](QString, QString) -> QCoro::Task<void> { co_return; };
    // Whether a tool is material to a long mission.
    std::function<bool(QString ferramenta)> materialDaMissao = [](QString) { return false; };
    // A new execution record, for a file-changing tool or a mission's action.
    std::function<ExecucaoDaTarefa(bool porAlteracao, qint64 agora, QString pedido)> iniciarExecucao =
        execucaoInicial;
  } tarefas;

  // Automations, hooks, plugins and MCP.
  struct Extensoes {
    std::function<void(AppState &, QString idAparelho)> ligarAutomacoes = [](AppState &, QString) {};
    Passo carregarPlugins = nada();
    std::function<void()> registrarExecutoresDeHook = [] {};
    Passo carregarHooks = nada();
    Passo carregarAutomacoes = nada();
    std::function<void(QString tarefaId, QString estado)> registrarConclusaoDeAutomacao =
        [](QString, QString) {};
    Passo encerrarAutomacoes = nada();
    std::function<void(AppState &)> ligarMcp = [](AppState &) {};
    Passo carregarMcp = nada();
    std::function<void(std::function<void()>)> observarMcp = [](std::function<void()>) {};
    std::function<void()> acordarMcp = [] {};
    std::function<QList<regras::FichaMcp>()> mcpExternos = [] { return QList<regras::FichaMcp>(); };
    std::function<void(QString slug)> conectarMcp = [](QString) {};
    Passo fecharMcp = nada();
    // A work event on the event bus: its kind, the conversation, its data,
    // the conversation's project and the background task's id (or empty).
    std::function<QCoro::Task<void>(QString tipo, QString conversaId, Json dados, QString projeto,
                                    QString tarefaId)>
        emitirEvento = [](QString, QString, Json, QString, QString) -> QCoro::Task<void> { co_return; };
  } extensoes;

  // The agent-team coordinator: its front starter, its plans, a task's end
  // moving its front on, and its pending writes at shut-down.
  struct Equipe {
    std::function<void(AppState &)> ligarEquipes = [](AppState &) {};
    Passo carregarEquipes = nada();
    std::function<void(TarefaTerminada)> sincronizarTarefaDaEquipe = [](TarefaTerminada) {};
    Passo aguardarEquipes = nada();
  } equipe;

  // Account, sync and the maker's service client.
  struct Conta {
    std::function<QCoro::Task<QString>()> garantirIdAparelho = []() -> QCoro::Task<QString> {
      co_return QString();
    };
    std::function<std::optional<QbAccount>(QString contaLocal, std::optional<Json> retrato,
                                           bool temSyncProvider)>
        contaDoRetratoLocal = [](QString, std::optional<Json>, bool) -> std::optional<QbAccount> {
      return std::nullopt;
    };
    std::function<QByteArray(QString avatarUrl)> lerAvatar = [](QString) { return QByteArray(); };
    std::function<bool()> souAdmin = [] { return false; };
    std::function<int(qint64 conversas)> paginasParaSincronizarConta = [](qint64) { return 0; };
    Passo registrarAparelho = nada();
    // Opens a conversation named by a link (local or remote id), fetching
    // it from the account when it is not here.
    std::function<QCoro::Task<bool>(QString conversaId)> abrirConversaPorLink = [](QString) -> QCoro::Task<bool> {
      co_return false;
    };
    Passo ligarServidorDaCasa = nada();
    // One merge of the memories with the account's: the count of changes;
    // a failure part-way is a MesclaInterrompida carrying the count so far.
    std::function<QCoro::Task<int>()> sincronizarMemorias = []() -> QCoro::Task<int> { co_return 0; };
    // Deletes a memory the account knows by that id; fails when it could
    // not.
    std::function<QCoro::Task<void>(QString remoteId)> apagarMemoriaNaConta = [](QString) -> QCoro::Task<void> {
      co_return;
    };
    Passo atualizarNaoLidas = nada();
    std::function<bool()> podeQb = [] { return false; };
    Passo sincronizarEspaco = nada();
    Passo refreshConversations = nada();
    std::function<QCoro::Task<void>(bool forcar)> carregarConta = [](bool) -> QCoro::Task<void> {
      co_return;
    };
    Passo sincronizarMcps = nada();
    // At sign-out: the account's MCP servers and the house server leave
    // this device (its local processes stay).
    Passo esquecerMcpsDaConta = nada();
    // The automations' exchange with the account.
    Passo sincronizarAutomacoes = nada();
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
    std::function<void(AppState &)> ligarPesquisaDaCasa = [](AppState &) {};
    // Cancels the service's live event stream.
    Passo cancelarEventos = nada();
    std::function<void()> ligarPush = [] {};
    // Aggregate evidence of a rated answer to the synced service.
    std::function<QCoro::Task<void>(QString baseUrl, QString chave, Json evento,
                                    std::chrono::milliseconds prazo)>
        enviarEvidenciaCoding = [](QString, QString, Json,
                                   std::chrono::milliseconds) -> QCoro::Task<void> { co_return; };
  } conta;

  // The paired executor channel's cipher, projects, tasks and missions.
  VizinhosDoCanal canal;

  // Vendor coding tools and official runtimes.
  struct Provedores {
    // Models of a provider through its transport; may update the profile's
    // model information.
    std::function<QCoro::Task<QStringList>(ProviderProfile &, QString chave)> modelosDoProvedor =
        modelosPeloTransporte;
    std::function<QString(QString modelo)> nomeLegivelDeModeloOficial = [](QString) {
      return QString();
    };
    // Whether a vendor tool ran the model asked (an alias and its dated id).
    std::function<bool(QString pedido, QString rodou)> modeloRodouComoPedido = [](QString, QString) {
      return true;
    };
    // Records, for an official runtime's alias, the readable name of the
    // model that ran; true when the profile changed (the caller saves).
    std::function<bool(ProviderProfile &, QString pedido, QString rodou)> registrarModeloQueRodou =
        [](ProviderProfile &, QString, QString) { return false; };
    // Reasoning levels of an official runtime; none lets the generic rules apply.
    std::function<std::optional<QStringList>(QString runtimeId, QString modelo)>
        niveisDoRuntimeOficial = [](QString, QString) -> std::optional<QStringList> {
      return std::nullopt;
    };
  } provedores;

  // Documents, importers and the notes vault.
  struct Documentos {
    Passo carregarCofreObsidian = nada();
    Passo sincronizarImportacoesExternas = nada();
    // Readable local archive of a conversation.
    std::function<QCoro::Task<void>(QString conversaId)> arquivarLocalmente =
        [](QString) -> QCoro::Task<void> { co_return; };
  } documentos;

  // The turn engine and the send queues.
  struct Motor {
    // The turn, once its engine exists: answers the last user message.
    std::function<QCoro::Task<void>(QString conversaId)> gerar = [](QString) -> QCoro::Task<void> {
      co_return;
    };
    // Provisional title of a new conversation from its first text.
    std::function<QCoro::Task<void>(QString conversaId, QString texto)> tituloProvisorio =
        [](QString, QString) -> QCoro::Task<void> { co_return; };
    // Send queues: some queue is not empty and not paused; restores the queue of
    // an opened conversation.
    std::function<bool()> temFilaAndando = [] { return false; };
    std::function<void(QString conversaId)> restaurarFila = [](QString) {};
    // Drops a deleted conversation's queue and its pause.
    std::function<void(QString conversaId)> esquecerFila = [](QString) {};
    // Every queue and its pause, as an owner switch leaves them.
    std::function<void()> esquecerFilas = [] {};
    std::function<void()> agendarFila = [] {};
    std::function<void(AppState &)> ligarEntregaEntreZades = [](AppState &) {};
    // `send` into the current conversation, waiting for its turn when asked.
    // Until the engine exists nothing can be sent.
    std::function<QCoro::Task<ResultadoEnvio>(QString texto, QList<ContentPart> anexos,
                                              bool aguardarConclusao)>
        enviar = envioIndisponivel;
    // Into a conversation's send queue, without attachments; the message
    // says which conversation and turn sent it.
    std::function<QCoro::Task<ResultadoEnvio>(QString conversaId, QString texto, OrigemDoRecado origem)>
        enfileirarRecado = recadoSemFila;
    // Messages waiting in a conversation's send queue.
    std::function<int(QString conversaId)> tamanhoDaFila = [](QString) { return 0; };
    // The send road: a turn for a stored request, the queue of a busy
    // conversation, whether a conversation has waiting messages.
    std::function<QCoro::Task<void>(Conversation, std::optional<Message> pedido)> gerarTurno =
        [](Conversation, std::optional<Message>) -> QCoro::Task<void> { co_return; };
    std::function<QCoro::Task<ResultadoEnvio>(Conversation, QString texto, QList<ContentPart> anexos)>
        enfileirar = [](Conversation, QString, QList<ContentPart>) -> QCoro::Task<ResultadoEnvio> {
      co_return ResultadoEnvio::filaCheia;
    };
    std::function<bool(QString conversaId)> temFila = [](QString) { return false; };
    // The conversations whose queue holds messages and is not paused; a
    // queue set going again; a queue emptied, its messages deleted.
    std::function<QStringList()> conversasComFilaAndando = [] { return QStringList(); };
    std::function<void(QString conversaId)> soltarFila = [](QString) {};
    std::function<QCoro::Task<void>(QString conversaId)> descartarFila = [](QString) -> QCoro::Task<void> {
      co_return;
    };
    // The names of the tools the engine offers a conversation now.
    std::function<QStringList(Conversation)> ferramentasDe = [](Conversation) { return QStringList(); };
    // Titles, summaries and memories of finished answers still being made;
    // shut-down waits for them before the database closes.
    std::function<int()> acompanhamentosAndando = [] { return 0; };
  } motor;

  // Desktop notices.
  struct Shell {
    std::function<void(QString titulo, QString texto)> avisar = [](QString, QString) {};
    // The account's lines in the tray, where there is one.
    std::function<void(InformacoesDaBandeja)> mostrarNaBandeja = [](InformacoesDaBandeja) {};
  } shell;
};
