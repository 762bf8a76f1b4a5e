#pragma once

#include "core/codigo/comandos_salvos.h"
#include "core/codigo/mapa_do_projeto.h"
#include "core/conversa/app_state.h"
#include "core/conversa/traducao.h"
#include "core/projetos/projeto.h"
#include "data/registros/content_part.h"
#include "data/registros/conversation.h"
#include "data/registros/message.h"
#include "data/registros/sugestoes_de_zade.h"

#include <QCoroTask>
#include <QObject>
#include <QQmlEngine>
#include <QUrl>
#include <functional>
#include <optional>
#include <stdexcept>

// The preview server could not serve a page; `what()` is the person's
// sentence.
struct FalhaDaPrevia : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A configured MCP server as the conversation's picker shows it.
struct ServidorNaFolha {
  regras::FichaMcp ficha;
  // A local process (or one on another computer) rather than an address.
  bool processo = false;
  // "desligado", "incompativel", "conectando", "pronto" or "erro".
  QString estado;
  int ferramentas = 0;
  QString erro;
  bool utilidade = false;
};

// A conversation's long task as its goal bar reads it.
struct MissaoNaTela {
  QString objetivo;
  // "ativa", "aguardandoTarefa", "aguardandoRede", "aguardandoSsh",
  // "pausada", "concluida", "limiteAtingido" or "parada".
  QString estado;
  // The next step; after a pause or a stop, its reason.
  QString proximoPasso;
  qint64 duracaoMs = 0;
  qint64 ciclo = 0;
  QString modelo;
  QString ultimaMensagemId;
};

// What the chat page needs of the application state and the turn engine;
// app/ assigns these at start-up. The defaults are the answers of a program
// with no conversation and no engine: nothing to show, nothing sent.
struct GanchosDoZade {
  // Reads and choices of the application state.
  struct Estado {
    std::function<std::optional<Conversation>()> conversaAtual = [] { return std::optional<Conversation>(); };
    // The current conversation's messages in memory, queued ones included.
    std::function<QList<Message>()> mensagens = [] { return QList<Message>(); };
    std::function<std::optional<QString>()> mensagemEmStreaming = [] { return std::optional<QString>(); };
    // While the answer streams: the progress labels of the tools running
    // (each after that many characters of text), and the file being written.
    std::function<QList<std::pair<qint64, QString>>()> ferramentasEmCurso = [] {
      return QList<std::pair<qint64, QString>>();
    };
    // The file being written, and how many of its lines have arrived.
    std::function<std::optional<std::pair<QString, qint64>>()> escrevendoAgora = [] {
      return std::optional<std::pair<QString, qint64>>();
    };
    std::function<bool()> gerando = [] { return false; };
    std::function<bool()> configurado = [] { return false; };
    std::function<std::optional<MotivoSemConversa>()> porQueNaoDaParaConversar = [] {
      return std::optional<MotivoSemConversa>();
    };
    // The project of the conversation is being reconnected; the saved sign-in is being restored.
    std::function<bool()> reconectandoProjeto = [] { return false; };
    std::function<bool()> restaurandoConta = [] { return false; };
    // Connects the conversation's remote project again; `forcar` forgets an
    // earlier failed attempt. True when connected; a failure is recorded for
    // the banner's detail, or thrown as its sentence. With no remote
    // connections in this program, the project cannot be reached.
    std::function<QCoro::Task<bool>(QString conversaId, QString projeto, bool forcar)> conectarProjetoRemoto =
        [](QString, QString, bool) -> QCoro::Task<bool> {
      throw std::runtime_error(
          traduzir("Não encontrei esta pasta na sua conta; ressincronize e tente de novo.").toStdString());
      co_return false;
    };
    std::function<std::optional<QString>(const std::optional<QString> &)> avisoDoMotor =
        [](const std::optional<QString> &) { return std::optional<QString>(); };
    std::function<void(const std::optional<QString> &)> dispensarAvisoDoMotor = [](const std::optional<QString> &) {};
    // Creates the conversation an invitation proposes and opens it; false
    // when none was opened.
    std::function<QCoro::Task<bool>(SugestaoDeZade)> abrirSugestaoDeZade = [](SugestaoDeZade) -> QCoro::Task<bool> {
      co_return false;
    };
    std::function<bool()> precisaEscolherModo = [] { return false; };
    std::function<bool()> qb = [] { return false; };
    std::function<bool()> modoCodigo = [] { return false; };
    std::function<bool()> podeQb = [] { return false; };
    std::function<bool()> temMcpExterno = [] { return false; };
    // The signed-in account's name; empty without one.
    std::function<QString()> nomeDaConta = [] { return QString(); };
    std::function<QString(const QString &modelo)> rotuloDoModelo = [](const QString &m) { return m; };
    // Model of the current conversation, or of its provider; empty for none.
    std::function<QString()> modeloDaConversa = [] { return QString(); };
    // The conversation's provider, to open its page; empty for none.
    std::function<QString()> provedorDaConversa = [] { return QString(); };
    std::function<QString(const std::optional<QString> &)> erroParaTela =
        [](const std::optional<QString> &e) { return e.value_or(QString()); };
    std::function<void()> escolherSoConversar = [] {};
    std::function<QCoro::Task<void>()> escolherCodar = []() -> QCoro::Task<void> { co_return; };
    // The folder picker, then the chosen folder opened as the project and
    // attached to the open conversation; nothing when it is dismissed.
    std::function<QCoro::Task<void>()> escolherPastaDoProjeto = []() -> QCoro::Task<void> { co_return; };
    std::function<QCoro::Task<void>()> escolherQb = []() -> QCoro::Task<void> { co_return; };
    // A saved command typed as "/name" becomes its text; any other text is
    // unchanged. A use is reported to the service.
    std::function<QString(const QString &)> expandirComando = [](const QString &t) { return t; };
    std::function<void(const QString &recurso)> contarUsoDeRecurso = [](const QString &) {};
    // The account's service is out of reach (no live event since it
    // connected, or a network failure in the last 2 minutes).
    std::function<bool()> semContato = [] { return false; };
  } estado;

  // Preferences the page reads.
  struct Preferencias {
    std::function<bool()> enviarComEnter = [] { return true; };
    std::function<bool()> acompanharResposta = [] { return true; };
    std::function<QString()> densidade = [] { return QStringLiteral("normal"); };
    std::function<QString()> estiloDosLinks = [] { return QStringLiteral("inline"); };
    // "recolher_ferramentas_concluidas": finished tool cards start closed.
    std::function<bool()> recolherFerramentasConcluidas = [] { return true; };
  } preferencias;

  // The work cards' actions on an answer's execution record. Those left
  // empty are services not in this program yet: their buttons are hidden.
  struct Trabalho {
    // Restores the files the turn changed, unless they changed since.
    std::function<QCoro::Task<ResultadoDeRestauracao>(QString conversaId, QString mensagemId)> desfazerTurno =
        [](QString, QString) -> QCoro::Task<ResultadoDeRestauracao> { co_return ResultadoDeRestauracao{}; };
    // What that undo would restore now, asked before the person decides;
    // without it the undo is not offered.
    std::function<QCoro::Task<ResultadoDeRestauracao>(QString conversaId, QString mensagemId)> preverDesfazerTurno;
    // Engine switches name the models only to administrators.
    std::function<bool()> souAdmin = [] { return false; };
    // The durable resume of a paused execution from its answer: true when
    // it started; a refusal is recorded, and read back as its reason.
    std::function<QCoro::Task<bool>(QString conversaId, QString mensagemId, bool aguardarConclusao)> retomarTarefa;
    std::function<std::optional<QString>(const QString &conversaId)> recusaDaRetomada;
    std::function<QCoro::Task<void>(QString conversaId, QString mensagemId)> cancelarRetomada;
    std::function<void()> abrirPainelDeTarefas;
    // The answer's local isolated area: whether one is kept (its folder
    // exists), and opening it in the file manager; false when it could not
    // be opened.
    std::function<bool(const QString &mensagemId)> temAreaIsolada;
    std::function<QCoro::Task<bool>(QString mensagemId)> abrirAreaIsolada;
    // The known project of that name and whether it belongs to this device
    // (`Projetos.daquiMesmo`); none when there is no such project.
    std::function<std::optional<std::pair<Projeto, bool>>(const QString &nome)> projetoPorNome;
    // A folder in the desktop's file manager, started detached; false when
    // it could not be started.
    std::function<bool(QString pasta)> abrirPasta;
    // Previews of the pages a turn wrote: a file of the project served by
    // the preview server (its address; a `FalhaDaPrevia` when the server
    // cannot), an address in the in-app preview page or the default
    // browser, and a file opened in either directly. True when it opened.
    std::function<QCoro::Task<QUrl>(QString arquivo, QString pasta)> servirPrevia;
    std::function<QCoro::Task<bool>(QUrl endereco, QString titulo, QString caminho)> testarUriNoVexora;
    std::function<QCoro::Task<bool>(QUrl endereco)> testarUriNoNavegador;
    std::function<QCoro::Task<bool>(QString arquivo, QString titulo)> testarNoVexora;
    std::function<QCoro::Task<bool>(QString arquivo)> testarNoNavegador;
  } trabalho;

  // The conversation's long task (the missions' service): reading it,
  // pausing, discarding and a new goal; and the conversation's agent
  // workers (the background tasks), which pause, resume and stop with it.
  struct Missoes {
    std::function<std::optional<MissaoNaTela>(const QString &conversaId)> daConversa;
    std::function<QCoro::Task<void>(QString conversaId, QString motivo)> pausar;
    std::function<QCoro::Task<void>(QString conversaId, QString motivo)> parar;
    std::function<QCoro::Task<void>(QString conversaId, QString objetivo)> atualizarObjetivo;
    // Id and state ("rodando", "pausada", ...) of each agent worker, in order.
    std::function<QList<std::pair<QString, QString>>(const QString &conversaId)> agentes;
    std::function<QCoro::Task<bool>(QString tarefaId)> pausarAgente;
    std::function<QCoro::Task<bool>(QString tarefaId)> retomarAgente;
    std::function<QCoro::Task<bool>(QString tarefaId)> pararAgente;
    // Stops the conversation's turn; with `pararMissao` its mission too.
    std::function<void(const QString &conversaId, bool pararMissao)> pararTurno;
  } missoes;

  // The turn engine: sending, stopping, the send queue and the message actions.
  struct Motor {
    std::function<QCoro::Task<ResultadoEnvio>(QString texto, QList<ContentPart> anexos)> send =
        [](QString, QList<ContentPart>) -> QCoro::Task<ResultadoEnvio> { co_return ResultadoEnvio::indisponivel; };
    std::function<void()> stop = [] {};
    std::function<QList<Message>(const QString &conversaId)> filaDe = [](const QString &) { return QList<Message>(); };
    // The pause of a queue: the reason's name ("desativada", "interrompida",
    // "falhou", "reaberta", "saiu") and its detail.
    std::function<std::optional<std::pair<QString, QString>>(const QString &conversaId)> filaParadaDe =
        [](const QString &) { return std::optional<std::pair<QString, QString>>(); };
    std::function<void(const QString &conversaId)> retomarFilaEm = [](const QString &) {};
    std::function<void(const QString &conversaId)> desativarFilaEm = [](const QString &) {};
    std::function<QCoro::Task<bool>(QString conversaId, QString mensagemId)> redirecionarMensagemDaFila =
        [](QString, QString) -> QCoro::Task<bool> { co_return false; };
    std::function<QCoro::Task<void>(QString conversaId, QString mensagemId)> removerDaFilaEm =
        [](QString, QString) -> QCoro::Task<void> { co_return; };
    std::function<QCoro::Task<bool>(QString conversaId, QString mensagemId)> moverMensagemDaFilaParaBaixo =
        [](QString, QString) -> QCoro::Task<bool> { co_return false; };
    std::function<QCoro::Task<bool>(QString conversaId, QString mensagemId, QString texto)> editarMensagemNaFila =
        [](QString, QString, QString) -> QCoro::Task<bool> { co_return false; };
    std::function<QCoro::Task<void>()> regenerate = []() -> QCoro::Task<void> { co_return; };
    std::function<QCoro::Task<void>(QString mensagemId)> deleteMessage = [](QString) -> QCoro::Task<void> {
      co_return;
    };
    std::function<QCoro::Task<void>(Message m, QString texto)> editAndResend =
        [](Message, QString) -> QCoro::Task<void> { co_return; };
    std::function<QCoro::Task<bool>(QString conversaId, QString mensagemId)> ativarInternetEContinuarEm =
        [](QString, QString) -> QCoro::Task<bool> { co_return false; };
  } motor;

  // The composer's "/" and "@" suggestions: the saved commands and the open
  // project's map. No project, no map.
  struct Atalhos {
    // The open project's folder; empty for none, or for one on a network
    // folder or a remote host (its commands and map are not read).
    std::function<QString()> projetoAberto = [] { return QString(); };
    std::function<QCoro::Task<void>(QString projeto)> carregarComandos = [](QString) -> QCoro::Task<void> {
      co_return;
    };
    std::function<QList<ComandoSalvo>()> comandos = [] { return QList<ComandoSalvo>(); };
    std::function<QCoro::Task<std::optional<MapaDoProjeto>>(QString projeto)> mapaParaSugestoes =
        [](QString) -> QCoro::Task<std::optional<MapaDoProjeto>> { co_return std::nullopt; };
  } atalhos;

  // How much the conversation's model reasons: the levels it offers, the
  // conversation's level and the model's default, and the choice of one.
  struct Raciocinio {
    std::function<QStringList()> niveis = [] { return QStringList(); };
    std::function<QString()> nivel = [] { return QString(); };
    std::function<QString()> padrao = [] { return QString(); };
    std::function<QCoro::Task<void>(QString nivel)> escolher = [](QString) -> QCoro::Task<void> { co_return; };
  } raciocinio;

  // The agent's approval policy: the preset all gates match ("solicitar",
  // "aprovarPorMim", "acessoCompleto"), empty when they match none; and the
  // choice of a preset. Its changes rebuild the page.
  struct Politica {
    std::function<QString()> atual = [] { return QString(); };
    std::function<QCoro::Task<void>(QString preset)> aplicar = [](QString) -> QCoro::Task<void> { co_return; };
    // The terminal's gate is closed: a turn gets no command tool.
    std::function<bool()> comandosFechados = [] { return false; };
    // Opens it to asking: every command still waits for the person.
    std::function<QCoro::Task<void>()> abrirComandos = []() -> QCoro::Task<void> { co_return; };
    // The gates the permissions page shows, in order: label and value name.
    std::function<QList<std::pair<QString, QString>>()> portas = [] { return QList<std::pair<QString, QString>>(); };
  } politica;

  // The composer's sheets (models, usage, MCP, summary, share) read the
  // application state itself; none without one.
  struct Folhas {
    std::function<AppState *()> estado = [] { return static_cast<AppState *>(nullptr); };
  } folhas;

  // The MCP service: the configured external servers with their states.
  struct Mcp {
    std::function<QList<ServidorNaFolha>()> externos = [] { return QList<ServidorNaFolha>(); };
  } mcp;

  // The work strip's neighbours: the open project (its name, and whether it
  // lives on an SSH server), the terminal's SSH server (its nickname, empty
  // for none; none while the terminal is local), the project switch, and
  // the workspace's project picker and project panel (not offered without a
  // workspace).
  struct Faixa {
    std::function<std::optional<std::pair<QString, bool>>()> projetoAberto = [] {
      return std::optional<std::pair<QString, bool>>();
    };
    std::function<std::optional<QString>()> servidorDoTerminal = [] { return std::optional<QString>(); };
    // The same for the terminal of one conversation (a side panel's).
    std::function<std::optional<QString>(const QString &conversaId)> servidorDoTerminalDe =
        [](const QString &) { return std::optional<QString>(); };
    std::function<QCoro::Task<void>(QString projeto)> irPara = [](QString) -> QCoro::Task<void> { co_return; };
    std::function<QCoro::Task<void>()> escolherProjeto;
    std::function<void()> mostrarPainelDoProjeto;
  } faixa;

  // Screens of other subsystems: the settings page, the provider page for a
  // new profile ("provedor") or of a profile ("provedor-" and its id).
  struct Telas {
    std::function<void(const QString &chave)> abrirTela = [](const QString &) {};
  } telas;
};

// The process-wide hooks of the chat page, and the one signal by which the
// application state tells every page to rebuild.
class ServicosDoZade : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  explicit ServicosDoZade(QObject *parent = nullptr) : QObject(parent) {}

public:
  static ServicosDoZade &instance();
  static ServicosDoZade *create(QQmlEngine *, QJSEngine *);

  GanchosDoZade ganchos;
  void notificar() { Q_EMIT mudou(); }
  // The header menu's "Compartilhar" for a conversation: the page showing
  // it asks for the link.
  void pedirCompartilhamento(const QString &conversaId) { Q_EMIT compartilhamentoPedido(conversaId); }

Q_SIGNALS:
  void mudou();
  void compartilhamentoPedido(const QString &conversaId);
};
