#pragma once

#include "core/conversa/execucao_coalescida.h"
#include "core/conversa/fechamento_de_tarefa.h"
#include "core/conversa/regras.h"
#include "core/conversa/sessao_de_conversa.h"
#include "core/conversa/sinal.h"
#include "core/conversa/temporizador.h"
#include "core/conversa/vizinhos.h"
#include "core/documentos/importador.h"

#include "data/registros/conversation.h"
#include "data/banco/db.h"
#include "data/registros/message.h"
#include "data/registros/provider_profile.h"
#include "data/preferencias/store.h"
#include "data/registros/sugestoes_de_zade.h"
#include "core/conversa/retorno_de_ferramenta.h"
#include "llm/ciclo_de_ferramentas.h"
#include "llm/fallback_de_motor.h"
#include "llm/freio_de_recusa.h"
#include "llm/imagens.h"
#include "sync/qb_sync.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <chrono>
#include <map>
#include <memory>
#include <optional>


// Why the engine cannot answer in the current conversation; texts already
// translated for display.
struct MotivoSemConversa {
  QString titulo;
  QString detalhe;
  std::optional<QString> acao;
  bool operator==(const MotivoSemConversa &) const = default;
};


// Durable resume, by conversation and in memory only: the continuation the
// next turn takes as its record, and the last refusal of a resume (already
// translated; a transient one may work when tried again later).
struct RetomadaPendente {
  ExecucaoDaTarefa execucao;
  QString mensagemId;
};
struct RecusaDeRetomada {
  QString motivo;
  bool transitoria = false;
};
struct OpcoesDeRetomada {
  bool aguardarConclusao = true;
  // Given by an automatic mission continuation: the resume goes on only
  // while the mission is still at that cycle.
  std::optional<qint64> cicloEsperado;
  std::optional<QString> missaoEsperadaId;
};

// The bounds of shut-down and of the waits for a turn to end; tests shorten them.
struct TemposDoEstado {
  std::chrono::milliseconds pintura{60};
  std::chrono::milliseconds persistenciaParcial{250};
  std::chrono::milliseconds reconciliacao{10000};
  // The paired executor channel's poll, and how long one of its operations
  // on an SSH project may take.
  std::chrono::milliseconds canalExecutor{2000};
  std::chrono::milliseconds operacaoRemotaDoCanal{20000};
  std::chrono::milliseconds prazoDosStreams{10000};
  std::chrono::milliseconds prazoDaDrenagem{10000};
  std::chrono::milliseconds prazoDosAcompanhamentos{10000};
  std::chrono::milliseconds intervaloDoEncerramento{50};
  int esperasDaResposta = 500;
  std::chrono::milliseconds intervaloDaResposta{20};
  // How often a delegated worker's follower looks whether its child is idle.
  std::chrono::milliseconds acompanhamentoDoTrabalhador{60};
  // The clock the deadlines are measured on, in milliseconds; a test moves
  // it from its pause.
  std::function<qint64()> agoraMs = [] {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
  };
};

QString newId();
qint64 nowMs();

// Bounds of downloading an image the service announced by link.
struct LimitesDaImagemGerada {
  qint64 maximo = imagens::kLimiteGerada;
  std::chrono::milliseconds prazo{60000};
  // Plain http only to this computer, for a loopback stand-in.
  bool aceitarLoopback = false;
};
// Downloads an announced image into the library ("imagens/geradas"), stored
// once by content; none when the address is not https, the answer is not a
// 200 image, the body is larger than the bound or does not decode as an
// image, or the time is up.
QCoro::Task<std::optional<ImagemSalva>> baixarImagemDoServico(QUrl endereco, LimitesDaImagemGerada limites = {});

class Cerebro;
struct InscricaoDosEventos;
class PushVexora;
class VigiaDeTarefasLongas;
struct EventoDeTarefaLonga;
class Ambiente;
class QbSync;

// How full the model's context is, with what fills it.
struct UsoDoContextoDetalhado {
  QStringList anexos;
  QStringList rotulosDeAcoes;
  double fracao = 0;
  qint64 janela = 0;
  qint64 tokensLivres = 0;
  bool medido = false;
  qint64 tokensDoHistorico = 0;
  qint64 totalAnexos = 0;
  qint64 totalAcoes = 0;
  qint64 totalMcps = 0;
  qint64 totalMensagens = 0;
  qint64 totalCompactadas = 0;
  qint64 tokensDoResumo = 0;
  qint64 tokensDasInstrucoes = 0;
  qint64 tokensUsados = 0;
};

struct UsoDoContexto {
  double fracao = 0;
  qint64 janela = 0;
  qint64 tokensUsados = 0;
};

// The title generator of `gerarTituloDaConversaIsolada`: first user text and
// last answer text in, title out.
using GeradorDeTitulo = std::function<QCoro::Task<QString>(QString primeiro, QString ultimo)>;

// A title for the conversation from its first and last texts, without the
// state object; empty (and no generator call) with fewer than 2 texts.
QCoro::Task<QString> gerarTituloDaConversaIsolada(
    std::function<QCoro::Task<QList<Message>>(QString)> listMessages, QString conversationId,
    GeradorDeTitulo gerar);

// The single application state: providers, conversation list, the open
// conversation with its messages, the run sessions. Screens rebuild on
// `mudou`.
class AppState : public QObject {
  Q_OBJECT
public:
  AppState(Store &store, Db &db, Vizinhos vizinhos = {}, Temporizacao temporizacao = temporizacaoDoQt(),
           Pausa pausa = pausaDoQt(), TemposDoEstado tempos = {}, QObject *parent = nullptr);
  ~AppState() override;

  static AppState &instance();

  // Failure sentences the turn showed as they are (see erroParaTela).
  static QStringList frasesJaLegiveis;
  // Keys kept in memory only, by provider id (the local engine's).
  static QHash<QString, QString> chavesDaSessao;
  // Providers that may disappear while the program runs.
  static QSet<QString> provedoresQueSaemDoAr;

  Store &store;
  Db &db;
  Vizinhos vizinhos;

  QList<ProviderProfile> providers;
  QList<Conversation> conversations;
  std::optional<Conversation> current;
  QList<Message> messages;

  int limiteDaFila = 5;
  ThemeMode themeMode = ThemeMode::system;
  // The account on this device (app_state_conta.cpp): the account in
  // memory, its picture (empty: none), whether a load runs or is expected,
  // the generation that lets only the latest load apply, and a sign-out
  // under way.
  std::optional<QbAccount> conta;
  QByteArray avatarDaConta;
  bool carregandoConta = false;
  qint64 geracaoDaConta = 0;
  bool saindoDaConta = false;
  // The tray's last usage refresh (epoch ms), the menu's usage label, the
  // unread notices and the last network failure towards the service.
  std::optional<qint64> ultimaBandeja;
  std::optional<QString> rotuloDeUso;
  int naoLidas = 0;
  std::optional<qint64> ultimaFalhaDeRede;
  // The live event stream delivered an event since it last connected.
  bool tempoRealConectado = false;
  bool sincronizando = false;
  bool emPrimeiroPlano = true;
  int tamanhoDaPagina = 50;
  QStringList gruposRecolhidos;
  QString agrupamento = QStringLiteral("nenhum");
  qint64 memorias = 0;
  // What the memory page tells after a synchronisation or a "forget all"
  // that could not delete everything on the account; empty when nothing.
  QString avisoDaMemoria;
  QHash<QString, QString> _resumos;
  QSet<QString> _religando;
  QString _conversaReligando;
  bool _religadorAgendado = false;
  bool _sincronizandoImportacoes = false;
  QSet<QString> _modoEscolhido;
  QHash<QString, QString> _avisosDoMotor;
  bool encerrando = false;
  // The database was closed by `encerrar`; work that outlived the shut-down's
  // waits writes nothing after it.
  bool fechado = false;
  // The memory service; start-up assigns the process's. Unassigned, the
  // state makes one of its own over its store and database.
  Cerebro *cerebro = nullptr;
  QSet<QString> _resumindo;
  std::map<QString, std::shared_ptr<ExecucaoCoalescida>> _resumidores;
  bool compactando = false;
  // Conversations with a send between its busy test and the start of its
  // turn: a second send meanwhile waits in the queue, so the two keep their order.
  QSet<QString> _enviandoEm;

  bool configured() const { return !providers.isEmpty(); }
  void notifyListeners() { Q_EMIT mudou(); }
  // Shows the theme at once, keeps it as "theme" and tells the screens.
  QCoro::Task<void> setTheme(ThemeMode modo);

  // Start-up and shut-down.
  QCoro::Task<void> boot();
  QCoro::Task<void> encerrar();

  // Sessions.
  SessaoDeConversa &_sessaoDe(const QString &conversaId);
  SessaoDeConversa *_sessaoAtual();
  SessaoDeConversa *sessao(const QString &conversaId);
  bool streaming();
  std::optional<QString> streamingMessageId();
  bool conversaGerando(const QString &conversaId);
  std::optional<QString> mensagemEmStreamingDe(const QString &conversaId);
  std::shared_ptr<Message> mensagemViva(const QString &conversaId);
  std::optional<ArquivoEmEscrita> escrevendoAgora();
  std::optional<ArquivoEmEscrita> escrevendoAgoraDe(const QString &conversaId);
  QList<std::pair<qint64, QString>> ferramentasIntercaladas();
  QList<std::pair<qint64, QString>> ferramentasIntercaladasDe(const QString &conversaId);
  QStringList nomesDeFerramentasEmCursoDe(const QString &conversaId);
  bool _conversaOcupada(const QString &conversaId);
  bool _algoAndando();
  void stop();
  void stopEm(const QString &conversaId, bool pararMissao = true);
  QCoro::Task<bool> _esperarRespostaEncerrar(QString conversaId);
  void _cancelarTemporizadoresDaSessao(SessaoDeConversa &s);
  void _encerrarEstadoVisual(SessaoDeConversa &s);
  QCoro::Task<void> _failLast(Conversation conversa, QString erro);
  // Stops a deleted conversation's session and waits for its saves; the
  // session itself goes once no turn holds it (`_soltarSessao`).
  QCoro::Task<void> _esquecerSessao(QString conversaId);
  void _soltarSessao(const QString &conversaId);

  // Saves and repaint.
  void _schedulePaint(SessaoDeConversa &s);
  void _agendarPersistenciaParcial(SessaoDeConversa &s, std::shared_ptr<Message> m);
  void _enfileirarPersistencia(SessaoDeConversa &s, const Message &m);
  QCoro::Task<void> _persistirMensagemAgora(SessaoDeConversa &s, std::shared_ptr<Message> m);
  QCoro::Task<void> drenarPersistenciaPendente();

  // Providers and engines.
  QCoro::Task<QString> keyOf(QString providerId);
  std::optional<ProviderProfile> activeProvider();
  std::optional<ProviderProfile> provedorDaConversa(const std::optional<Conversation> &c);
  QCoro::Task<void> setActiveProvider(QString id);
  QCoro::Task<void> salvarProvedores();
  QCoro::Task<void> saveProvider(ProviderProfile p, std::optional<QString> apiKey = std::nullopt);
  QCoro::Task<void> removeProvider(QString id);
  QCoro::Task<QStringList> fetchModels(ProviderProfile p);
  QCoro::Task<void> detectarCapacidades(ProviderProfile &p, QString chave);
  QCoro::Task<void> revisarCapacidades();
  QCoro::Task<QString> identidadeDaChave(ProviderProfile p);
  bool ehDaCasa(const ProviderProfile &p);
  std::optional<ProviderProfile> provedorDaCasa();
  std::optional<ProviderProfile> motorDeReserva();
  bool conversaSemMotor(const std::optional<Conversation> &c);
  QCoro::Task<int> realocarConversasDoProvedor(QString aviso, QString recusa);
  QCoro::Task<bool> _realocarConversa(Conversation &c, QString aviso, QString recusa);
  // The stable identity of the conversation's project; "legado:<name>" for a
  // name no known project has, empty without a project.
  QString _projetoIdDaConversa(const Conversation &c) const;
  std::optional<QString> avisoDoMotor(const std::optional<QString> &conversaId);
  void dispensarAvisoDoMotor(const std::optional<QString> &conversaId);
  QCoro::Task<void> _acertarMotorDe(Conversation &c, std::optional<bool> modoCodigo = std::nullopt);
  QCoro::Task<void> updateConversationModel(QString conversaId, QString model, QString providerId);
  QCoro::Task<void> _registrarTrocaDeMotor(RotaDeMotor anterior, std::shared_ptr<Message> resposta,
                                           QString motivo, RotaDeMotor nova, SessaoDeConversa &s);
  std::optional<std::pair<QString, QString>> statusDoModelo(const ProviderProfile &p,
                                                            const QString &model);
  QString rotuloDoModelo(const QString &model,
                         const std::optional<QString> &provedorPreset = std::nullopt);
  QStringList motoresDoModo(const QStringList &motores, bool daCasa, bool modoCodigo) {
    return regras::motoresDoModo(motores, daCasa, modoCodigo);
  }
  std::optional<ProviderProfile> syncProvider();
  // False only when the model's info says the capability is missing.
  bool capacidadeDoModeloEm(const std::optional<Conversation> &c, const QString &capacidade);

  // The account's service: its administrator, the house managing usage,
  // the plan's usage (through `freioDoUso` by its callers) and the link of
  // the current conversation.
  bool souAdmin();
  bool usoGerenciadoPeloVexora();
  FreioDeRecusa freioDoUso;
  FreioDeRecusa freioDosEventos;

  // Who the person is towards the service: the device id, the account
  // loaded and restored, signing in, up and out, the guest start, and the
  // owner of the local conversations.
  static inline const QString &kSufixoDoConvidado = Store::kSufixoDoConvidado;
  static bool ehConvidado(const QString &dono) { return Store::ehConvidado(dono); }
  QCoro::Task<QString> garantirIdAparelho();
  QCoro::Task<std::optional<QbAccount>> carregarConta(bool forcar = false);
  QCoro::Task<void> entrarNaConta(QString email, QString indicacao, QString nome, QString modo, QString senha);
  QCoro::Task<void> entrarComSessao(QbSessao sessao);
  QCoro::Task<void> comecarComoConvidado();
  QCoro::Task<void> sairDaConta();
  QCoro::Task<void> _sairDaConta();
  QCoro::Task<void> _trocarDonoLocal(QString dono);
  void limparFilasDaMemoria();
  QCoro::Task<void> _esquecerDadosDaConta();
  static std::optional<QbAccount> contaDoRetratoLocal(const QString &contaLocal, const std::optional<Json> &retrato,
                                                      bool temSyncProvider);
  // A "data:image" URL's picture: at most kMaiorAvatarBase64 characters of
  // Base64 that decode to an image the reader accepts within its limit.
  static QByteArray _lerAvatar(const QString &url);
  static constexpr qsizetype kMaiorAvatarBase64 = qsizetype(2) << 20;
  QString idDaContaAtual() const { return conta ? conta->id : QString(); }
  static int paginasParaSincronizarConta(qint64 conversas);
  // The house profile made or taken for an identity: the first "vexora"
  // profile, or a new one from the preset.
  ProviderProfile _perfilDaCasa(bool conta);

  // The device's session on the account, every 45 s while signed in.
  QCoro::Task<void> registrarAparelho(bool sincronizarAutomacoes = true);
  bool registroPeriodicoLigado() const { return static_cast<bool>(_timerAparelho); }

  // Usage, notices and contact with the service.
  QCoro::Task<void> atualizarBandeja(bool forcar);
  QCoro::Task<void> atualizarNaoLidas();
  // The inbox answer last read (by the count or by the notices screen), so
  // that the screen draws it the moment it opens; its rows point into it.
  // None when signed out, when read under another profile or key, or while
  // nothing was read.
  std::shared_ptr<const Json> avisosGuardados();
  // A read of the inbox takes a number before it asks; its answer is kept
  // only when no newer read's was and the account did not change since.
  // Gives the copy to hold: the one kept already when the read found the
  // same answer.
  quint64 novaLeituraDosAvisos() { return ++_leiturasDosAvisos; }
  std::shared_ptr<const Json> guardarAvisos(quint64 leitura, const ProviderProfile &perfil, std::shared_ptr<const Json> resposta);
  void esquecerAvisos();
  bool semContato();
  void marcarFalhaDeRede();
  void marcarRedeOk();
  QCoro::Task<void> contarUsoDeRecurso();
  // The service profile for usage: the account's, else the house one.
  std::optional<ProviderProfile> _perfilDoUso();
  QCoro::Task<Json> usoDaConta();
  QCoro::Task<Json> compartilharConversa();
  QCoro::Task<void> descompartilharConversa();

  // The library's files on the account: deleting media everywhere, and a
  // file's copy in the account's cloud storage added or removed. A false
  // answer leaves the sentence to show in `erroSync` (none when it left
  // none); a success clears it. Files are removed from disk only inside the
  // library folder (`pastaDaBiblioteca`), links resolved.
  std::optional<QString> erroSync;
  QCoro::Task<bool> excluirMidiasDaBiblioteca(QList<ItemDaBiblioteca> itens);
  QCoro::Task<bool> adicionarArquivoNaNuvem(ItemDaBiblioteca item);
  QCoro::Task<bool> removerArquivoDaNuvem(ItemDaBiblioteca item);

  // Per-conversation options.
  bool qb();
  bool podeQb() { return vizinhos.conta.podeQb(); }
  bool modoCodigoDe(const std::optional<Conversation> &c);
  bool modoCodigo() { return modoCodigoDe(current); }
  bool web() { return pesquisaLigadaEm(current); }
  QStringList thinkingLevelsDe(const std::optional<Conversation> &c);
  QString nivelRaciocinioPadraoDe(const std::optional<Conversation> &c);
  QString nivelRaciocinioDe(const std::optional<Conversation> &c);
  QCoro::Task<void> updateCurrent(std::optional<QString> providerId = std::nullopt,
                                  std::optional<QString> model = std::nullopt,
                                  std::optional<QString> thinking = std::nullopt,
                                  std::optional<QString> webMode = std::nullopt,
                                  std::optional<bool> qb = std::nullopt);
  QCoro::Task<void> setThinking(QString nivel);
  QCoro::Task<void> setWebMode(QString modo);
  QCoro::Task<void> setWeb() { return setWebMode(QStringLiteral("off")); }
  QCoro::Task<void> setQb();
  QCoro::Task<void> escolherQb();
  void escolherSoConversar();
  QCoro::Task<void> escolherCodar();
  // Attaches a folder (a project's name; empty for none) to the open
  // conversation; one that already talked starts a new conversation there.
  QCoro::Task<void> definirProjetoDaConversa(QString projeto);
  // A project just opened becomes the project of the current conversation
  // when that one is still fresh (no project, no messages, idle, not qb).
  QCoro::Task<void> adotarProjetoAberto(QString nome);
  bool reconectandoProjetoAtual();
  // The system prompt's text on where the model's commands run; empty after
  // a logged failure, never a failure.
  QCoro::Task<QString> _ondeRoda(QString conversaId, std::optional<ProjetoConhecido> projeto);
  // A completed turn's question and answer appended to the archive on the
  // conversation's SSH server. Never fails.
  QCoro::Task<void> _arquivarNoServidorSsh(Conversation conversa, Message resposta);
  // The environment probe the text reads; unassigned, the process's.
  Ambiente *ambiente = nullptr;
  std::chrono::milliseconds limiteDaSondagem{3000};
  QCoro::Task<std::optional<QString>> escolherMcp(QString slug);
  QCoro::Task<std::optional<QString>> abrirNovaConversaComMcp(QString slug);
  QCoro::Task<std::optional<QString>> alternarMcpNaConversa(QString slug, bool ligar,
                                                            std::optional<Conversation> conversa = std::nullopt);
  QCoro::Task<void> limparMcpsDaConversa(std::optional<Conversation> c);
  void _cravarMcpsDe(const Conversation &c);
  QList<regras::FichaMcp> servidoresMcpExternos() { return vizinhos.extensoes.mcpExternos(); }
  bool temMcpParaEscolher() { return !vizinhos.extensoes.mcpExternos().isEmpty(); }
  regras::ContextoMcp contextoMcpDe(const std::optional<Conversation> &c);
  QStringList mcpsSelecionadosDe(const std::optional<Conversation> &c);
  QList<regras::FichaMcp> mcpsAtivosDe(const std::optional<Conversation> &c);
  QStringList mcpsOferecidosEm(const std::optional<Conversation> &c);
  QCoro::Task<std::optional<QStringList>> escopoMcpDaConversa(QString id);
  bool _mcpLegado(const QString &id);
  QSet<QString> mcpsCravadosDe(const std::optional<Conversation> &c);
  bool mcpCravadoNaConversa(const std::optional<Conversation> &c);
  std::optional<regras::FichaMcp> mcpSistemaFixoDe(const std::optional<Conversation> &c);
  QString _instrucaoMcpDe(const std::optional<Conversation> &c);

  // Sending a message.
  QCoro::Task<ResultadoEnvio> send(QString texto, QList<ContentPart> anexos = {},
                                   bool aguardarConclusao = true);
  QCoro::Task<ResultadoEnvio> sendEm(QString conversaId, QString texto, QList<ContentPart> anexos = {});
  QCoro::Task<void> _tituloProvisorio(Conversation c, QString texto);
  // The send road once the conversation is known: the web-search block, the
  // queue of a busy conversation, or the stored message and its turn.
  QCoro::Task<ResultadoEnvio> _enviarNaConversa(Conversation c, QString texto, QList<ContentPart> anexos,
                                                bool aguardarConclusao);

  // Why the conversation cannot run, and web search.
  std::optional<MotivoSemConversa> porQueNaoDaParaConversar();
  std::optional<ResultadoEnvio> _bloqueioDePesquisa(const Conversation &c, const QString &texto);
  QCoro::Task<void> _registrarBloqueioDePesquisa(Conversation c, QString texto,
                                                 QList<ContentPart> anexos, ResultadoEnvio r);
  bool webPermitidaEm(const std::optional<Conversation> &c);
  bool pesquisaDisponivelEm(const std::optional<Conversation> &c);
  QString modoPesquisaDe(const std::optional<Conversation> &c);
  bool pesquisaLigadaEm(const std::optional<Conversation> &c) {
    return modoPesquisaDe(c) != QStringLiteral("off");
  }
  QCoro::Task<bool> ativarWebEm(QString conversaId);
  QCoro::Task<bool> ativarInternetEContinuarEm(QString conversaId, QString avisoId);
  QCoro::Task<QList<ResultadoPesquisa>> _pesquisarInternetNaCasa(QString consulta, int limite = 6);

  // Error texts for screens.
  QString erroParaTela(const std::optional<QString> &erro);

  // The account's workspace (app_state_espaco.cpp): folders, projects and
  // each conversation's folder and mode merged with the account's document.
  // Bursts share one running merge and one rerun; a failure is one console
  // line. What the last merge left: the folder and the qb mode of every
  // conversation the account marks, by workspace key.
  QCoro::Task<void> sincronizarEspaco();
  QCoro::Task<void> _sincronizarEspacoUmaVez();
  QCoro::Task<QList<Conversation>> conversasParaSincronizarEspaco();
  QHash<QString, QString> pastasDaConta;
  QSet<QString> qbDaConta;
  // Folder and conversation actions (app_state_pastas.cpp). A folder's
  // actions act on every stored conversation of it, not only the listed ones.
  QCoro::Task<void> criarPasta(QString nome);
  QCoro::Task<void> renomearPasta(QString de, QString para);
  QCoro::Task<void> reordenarPastas(QStringList nomes);
  QCoro::Task<std::optional<QString>> excluirPasta(QString nome, bool levandoAsConversas = false);
  QCoro::Task<std::optional<QString>> porQueNaoExcluir(QString nome);
  QCoro::Task<int> conversasNaPasta(QString nome);
  // False when the conversation is not there or keeps its place (a folder
  // or the house mode it already talks in).
  QCoro::Task<bool> moverParaProjeto(QString conversaId, QString pasta);
  QCoro::Task<void> togglePin(QString id);
  QCoro::Task<void> renameConversation(QString id, QString titulo);
  QCoro::Task<void> alternarSincronia(QString id);
  // Conditional writes of a conversation's fields to the account: a 404
  // puts the remote id on the absent list, a 409 is tried once more with
  // the account's revision; never throws.
  using EscritaComRevisao = std::function<QCoro::Task<QbConversation>(std::optional<qint64> revisao)>;
  QCoro::Task<std::optional<QbConversation>> _patchComRevisao(QString remoteId, EscritaComRevisao escrever,
                                                              qint64 revisaoLocal,
                                                              std::function<QCoro::Task<qint64>()> lerRevisao,
                                                              QString rotulo,
                                                              std::function<void()> aoDesistirDoConflito = {});
  QCoro::Task<void> _guardarRevisao(QString conversaId, qint64 revisao);
  QCoro::Task<void> _marcarRemotaAusente(QString remoteId);
  QCoro::Task<void> _desmarcarRemotaAusente(QString remoteId);
  bool remotaAusenteNoServidor(const QString &remoteId);
  qint64 _agoraSeg() const;
  // Deleted synced conversations' tombstones ("conversas_apagadas").
  QCoro::Task<bool> aplicarExclusaoRemota(QbDeletedConversation apagada);
  QCoro::Task<void> _marcarConversaApagada(Conversation c, QString remoteTombstone);
  QCoro::Task<void> _guardarLapides(QString localId, QString remoteId, qint64 deletedAt = 0);
  bool _conversaRemotaFoiApagada(const QbConversation &c);
  bool _idRemotoFoiApagado(const QString &remoteId);

  // Deleting a conversation: its turn stops, its queue goes, its saves end,
  // then its rows go; nothing of the state writes it again. False when it
  // was not stored, or when `noServidor` asked the account first and the
  // account did not confirm (`erroSync` says why).
  QCoro::Task<bool> deleteConversation(QString id, bool noServidor = false, QString remoteTombstone = {});
  QCoro::Task<std::optional<QString>> _apagarNaConta(Conversation c);
  // Every stored conversation of the folder leaves it; each is written from
  // its newest form (the open one from memory), never from an older read.
  QCoro::Task<int> tirarConversasDaPasta(QString pasta);
  bool apagada(const QString &conversaId) const { return _apagadas.contains(conversaId); }
  // The writes of conversations and messages of the state and its engine:
  // one of a deleted conversation is dropped, since a row written back
  // would bring the conversation back without its earlier messages.
  QCoro::Task<void> gravarConversa(Conversation c);
  QCoro::Task<void> gravarMensagem(Message m);

  // Opening and starting conversations.
  QCoro::Task<void> openConversation(QString id, bool notify = true, bool persistirComoAtiva = true);
  QCoro::Task<Conversation> newConversation(std::optional<QString> projeto = std::nullopt,
                                            std::optional<ProviderProfile> provider = std::nullopt,
                                            bool reaproveitarVazia = true);
  QCoro::Task<void> novoZade();
  // The current conversation as another window may have written it: reread
  // while no turn runs in it, notifying only when something changed.
  QCoro::Task<void> recarregarConversaExterna(QString conversaId);
  QCoro::Task<Conversation> abrirSugestaoDeZade(SugestaoDeZade sugestao);
  bool precisaEscolherModo();
  bool lugarTravado(const std::optional<Conversation> &c);
  QCoro::Task<void> _adotarMcpsDaTelaLimpa(QString conversaId);
  QString contaDasConversas();

  // Conversations from other tools' histories. A re-import writes only the
  // messages that came from the file and keeps what the person added.
  QCoro::Task<bool> importarConversa(ConversaDeFora c);
  struct OpcoesDeImportacao {
    bool atualizarTela = true;
    std::function<void(int feitas, int total)> progresso;
    bool registrarFontes = true;
  };
  QCoro::Task<int> importarVarias(QList<ConversaDeFora> lista, OpcoesDeImportacao opcoes);
  QCoro::Task<int> importarVarias(QList<ConversaDeFora> lista) { return importarVarias(std::move(lista), OpcoesDeImportacao{}); }
  QCoro::Task<bool> conversaJaImportada(ConversaDeFora c);
  QCoro::Task<std::optional<QString>> _idDaImportacaoExistente(ConversaDeFora c);
  QCoro::Task<int> sincronizarImportacoesExternas(const Importador *importador = nullptr);

  // Titles, summaries, memory and ratings after an answer.
  Cerebro &_cerebro();
  QCoro::Task<void> _titular(ProviderProfile perfil, QString modelo, Conversation conversa);
  QCoro::Task<void> atualizarResumoAutomatico(QString conversaId, bool forcar = false);
  QString resumoDaConversa(const QString &conversaId) const;
  bool resumoEmCurso(const QString &conversaId) const { return _resumindo.contains(conversaId); }
  QCoro::Task<void> _talvezLembrar(ProviderProfile perfil, QString modelo, Conversation conversa);
  QCoro::Task<bool> avaliarResposta(Message mensagem, QString avaliacao, QString motivo = {});
  QCoro::Task<void> _sincronizarAvaliacaoResposta(Message mensagem, QString avaliacao,
                                                  QString anterior, QString motivo,
                                                  QString motivoAnterior);
  // With the person's consent, the counts of a finished agentic turn (no
  // text, code or path) go to the account's service.
  QCoro::Task<void> _sincronizarEvidenciaCoding(Message mensagem, QString modelo, ProviderProfile perfil,
                                                int rodadas, AuditoriaDaTarefa auditoria);
  // How the evidence names the provider that served a turn.
  static QString _rotuloDoProvedor(const ProviderProfile &perfil);

  // Editing, regenerating and deleting messages.
  QCoro::Task<void> editAndResend(Message editada, QString novoTexto);
  QCoro::Task<void> regenerate();
  QCoro::Task<void> deleteMessage(QString id);
  QCoro::Task<bool> editarBlocoDeTextoDaMensagem(QString textoAntigo, QString conversaId,
                                                 QString mensagemId, QString textoNovo, int posicao);

  // Compaction and context usage.
  UsoDoContextoDetalhado usoContextoDetalhadoDe(const QList<Message> &lista,
                                                std::optional<Conversation> conversa = std::nullopt,
                                                std::optional<QString> modelo = std::nullopt);
  UsoDoContexto usoContextoDe(const QList<Message> &lista);
  UsoDoContexto usoContexto() { return usoContextoDe(messages); }
  std::optional<qint64> janelaContextoDoModelo(std::optional<QString> modelo = std::nullopt);
  bool modeloGerenciaOProprioContexto(std::optional<QString> modelo = std::nullopt);
  qint64 _tokensDasFerramentas(const QList<Message> &lista);
  QCoro::Task<void> _compactarSePreciso(Conversation conversa, ProviderProfile perfil, QString modelo);
  QCoro::Task<bool> compactarAgora();

  // The memories of the account key: recounted into `memorias`; one or all
  // forgotten (on the account first when it knows them and one is linked,
  // then here); merged with the account's (0 signed out).
  QCoro::Task<void> contarMemorias();
  QCoro::Task<void> esquecerMemoria(Memoria m);
  QCoro::Task<void> esquecerTudo();
  QCoro::Task<int> sincronizarMemorias();

  // The tool-call callback of a turn, its checkpoint callback, and delivery
  // into another conversation.
  ExecutarFerramenta _retornoDeFerramenta(std::shared_ptr<EstadoDaChamada> e);
  QCoro::Task<RespostaFerramenta> _atenderFerramenta(std::shared_ptr<EstadoDaChamada> e, PedidoFerramenta p);
  QCoro::Task<RespostaFerramenta> _gerarImagemDaFerramenta(std::shared_ptr<EstadoDaChamada> e,
                                                           PedidoFerramenta p);
  QCoro::Task<void> _aoGuardarCheckpoint(std::shared_ptr<EstadoDaChamada> e, QString ferramenta,
                                         CheckpointDoTurno c);
  QCoro::Task<QString> _entregarEmOutroZade(QString alvo, QString texto, QString conversaId);

  // Images the service announced by link, attached to the answer.
  QCoro::Task<void> _anexarImagensGeradas(SessaoDeConversa &s, std::shared_ptr<Message> resposta);
  // Downloads one announced image into the library; none on any failure. A
  // test may point it elsewhere.
  std::function<QCoro::Task<std::optional<ImagemSalva>>(QUrl endereco)> baixarImagemGerada =
      [](QUrl u) { return baixarImagemDoServico(u); };

  // The person's review of an answer's turn checkpoint: undo of the turn,
  // of one file and of one hunk, accepting a file, reviewing one, and the
  // review's Git folder and status. Each change is written into the answer's
  // execution record, saved and notified.
  QCoro::Task<ResultadoDeRestauracao> desfazerTurno(QString conversationId, QString messageId);
  // What `desfazerTurno` would restore now, asked before the person decides.
  QCoro::Task<ResultadoDeRestauracao> preverDesfazerTurno(QString conversationId, QString messageId);
  QCoro::Task<ResultadoDeRestauracao> desfazerArquivo(QString conversationId, QString messageId, QString caminho);
  QCoro::Task<ResultadoDeRestauracao> desfazerHunk(QString conversationId, QString messageId, QString caminho,
                                                   int id);
  QCoro::Task<void> aceitarArquivo(QString conversationId, QString messageId, QString caminho);
  QCoro::Task<std::shared_ptr<ArquivoParaRevisao>> revisarArquivo(QString conversationId, QString messageId,
                                                                  QString caminho);
  QCoro::Task<std::optional<QString>> pastaGitDaRevisao(QString conversationId);
  QCoro::Task<std::optional<QString>> contextoGitDaRevisao(QString conversationId);

  // Durable resume of interrupted work.
  std::map<QString, RetomadaPendente> retomadasPendentes;
  std::map<QString, RecusaDeRetomada> recusasDeRetomada;
  // Marks every answer a program left streaming as interrupted; the count.
  QCoro::Task<int> recuperarExecucoesInterrompidas();
  // True when the resumed turn started; a refusal is kept for
  // `recusaDaRetomada`.
  QCoro::Task<bool> retomarTarefa(QString conversaId, QString mensagemId, OpcoesDeRetomada opcoes = {});
  bool _recusarRetomada(const QString &conversaId, const QString &motivo, bool transitoria = false);
  std::optional<RecusaDeRetomada> recusaDaRetomada(const QString &conversaId) const;
  QCoro::Task<bool> cancelarRetomada(QString conversaId, QString mensagemId);
  void _frearRetomadaRepetida(ExecucaoDaTarefa &e);
  // A record left in a live stage by a turn that no longer runs becomes
  // "interrompida".
  QCoro::Task<void> _encerrarEtapaViva(QString conversaId, QString mensagemId);
  // The open conversation's copy when it is open, else the stored one.
  QCoro::Task<QList<Message>> _mensagensDe(QString conversaId);
  // The open conversation shows the saved message in its place.
  void _colocarNoLugar(const Message &m);

  // Task-finished hook of the task layer.
  QCoro::Task<void> _aoTerminarTarefa(TarefaTerminada t);

  // Push: the push service's callbacks on the account, and the watcher of
  // long missions whose notices go to the desktop and the other devices.
  // Unassigned, `push` is the process's.
  void _ligarPush();
  // A mission's notice, its link naming the conversation by its remote id.
  void _avisarDaMissao(const EventoDeTarefaLonga &e);
  PushVexora *push = nullptr;
  std::shared_ptr<VigiaDeTarefasLongas> vigiaDeTarefasLongas;

  // Delegated workers. The task store calls the six callbacks (the executor
  // makes the child conversation, runs its first turn and follows it until
  // it is idle; the others fail with false, never a throw, for a missing
  // child or one in the wrong state).
  QCoro::Task<void> _executarTrabalhador(Trabalhador t);
  QCoro::Task<void> _acompanharTrabalhador(Trabalhador t, QString filhaId, bool iniciarTurno);
  QCoro::Task<FotografiaDelegacao> _fotografarDelegacao(QString paiId);
  QCoro::Task<bool> _orientarTrabalhador(Trabalhador t, QString texto);
  QCoro::Task<bool> _pausarTrabalhador(Trabalhador t);
  QCoro::Task<bool> _retomarTrabalhador(Trabalhador t);
  QCoro::Task<bool> _cancelarTrabalhador(Trabalhador t);
  // The child's messages, only when it is a background conversation of the
  // task's parent.
  QCoro::Task<QList<Message>> mensagensDoTrabalhador(Trabalhador t);
  // Conversations with a busy session or a queue going (the exit asks).
  int quantidadeConversasComTrabalhoAtivo();
  // The last step of the tool list: a worker keeps only what its task allows.
  std::vector<FerramentaSpec> limitarAoTrabalhador(const Conversation &c, std::vector<FerramentaSpec> l);
  bool _sessaoOcupada(const QString &conversaId);
  bool _temFilaAndando(const QString &conversaId);
  QCoro::Task<std::optional<Conversation>> _conversaPorId(QString id);
  // Children being followed, so that one is never followed twice at a time.
  QSet<QString> _trabalhadoresAcompanhados;

  // Message building shared with sending.
  static qint64 _instanteDepoisDe(const QList<Message> &lista);
  // Now, or just after `maior` when the clock is behind it.
  static qint64 _instanteDepois(qint64 maior);
  static qint64 _maiorInstante(const QList<Message> &lista);
  // `ultimoInstante`: the newest creation time of the conversation's
  // messages, which the new one sorts after.
  Message _mensagemDoUsuario(const QString &conversaId, const QString &texto,
                             const QList<ContentPart> &anexos, qint64 ultimoInstante);

  // The paired executor channel: a remote panel follows and steers a Code
  // conversation of this computer through the service's mailbox, every task
  // and result sealed with the pairing's secret (app_state_canal.cpp).
  QCoro::Task<bool> aceitarPareamentoExecutor(QString conversaIdDoLink, QString pareamentoId, QString segredo);
  void _iniciarCanalExecutor();
  QCoro::Task<void> _consultarCanalExecutor();
  QCoro::Task<void> _executarTarefaDoCanal(QbSync &cliente, CanalExecutor canal, Json tarefa);
  QCoro::Task<Json> _estadoProjetoDoCanal(ProjetoDoCanal &projeto, QString conversaId);
  QCoro::Task<Json> _controlarTarefaDoCanal(QString conversaId, QString tarefaId, QString operacao);
  QCoro::Task<Json> _controlarMissaoDoCanal(QString conversaId, QString operacao, QString objetivo);
  bool _consultandoCanal = false;

  // Conversations in step with the account (app_state_sincronia*.cpp):
  // the paged pull and its retries, the end-of-turn mirror, one remote
  // conversation applied here, twins merged and the live events.
  int syncBaixadas = 0;
  int syncPaginas = 0;
  int syncPaginasTotal = 0;
  int tentativaSync = 0;
  qint64 cursorDeEventos = 0;
  std::map<QString, std::shared_ptr<Conclusao>> aplicacoesEmCurso;
  QSet<QString> juncoesAdiadas;
  // The bounds of the sync's waits; tests shorten them.
  std::chrono::milliseconds silencioDoDownload{60000};
  std::chrono::milliseconds esperaDaJuncao{5000};
  std::chrono::milliseconds esperaDaReaplicacao{5000};
  // Remote ids whose copy was set aside while their conversation here was
  // busy: applied again once it is free (no event announces them again).
  QSet<QString> reaplicacoesAdiadas;
  // Remote ids a run could not fetch: the retry asks for them besides its
  // pages, and "last_sync" waits until none is left.
  QSet<QString> syncFalhadas;
  // The desktop notice of a conversation that arrived in the background.
  std::function<void(QString titulo, QString texto, int id)> avisarConversaNova = [this](QString t, QString x, int) {
    vizinhos.shell.avisar(t, x);
  };
  QCoro::Task<int> sincronizar(int paginas = 6);
  void tentarSyncPendenteAoVoltar();
  void _agendarNovaSync();
  void _syncDeuCerto();
  void _esquecerNovaSync();
  bool retrySyncPendente() const { return static_cast<bool>(_timerSync); }
  QCoro::Task<std::optional<QString>> _vincularRemota(ProviderProfile perfil, Conversation conversa);
  QCoro::Task<void> _finalizarEspelhoRemoto(ProviderProfile perfil, Conversation conversa, Message mensagem);
  QCoro::Task<void> _subirAnexosRecentes(QbSync *cliente, Conversation conversa, QString remoto);
  QCoro::Task<void> _sincronizarModeloDaConversa(Conversation conversa);
  QCoro::Task<bool> recuperarDoServidor();
  QCoro::Task<void> aplicarConversaDaConta(ProviderProfile perfil, QbConversation remota);
  QCoro::Task<void> _gravarRemotaUmaVez(ProviderProfile perfil, QbConversation remota);
  QCoro::Task<std::optional<Conversation>> _localDaRemota(QbConversation remota);
  QCoro::Task<std::optional<Conversation>> _gemeaPendente(QbConversation remota);
  QCoro::Task<std::optional<Conversation>> _juntarDuplicadas(Conversation a, Conversation b, QString caminho,
                                                             QString criterio);
  // Until none of `ids` answers or has a turn queued, checked a `passo`
  // apart, 60 times at most.
  QCoro::Task<void> _esperarLivres(QStringList ids, std::chrono::milliseconds passo);
  void _juntarQuandoLivre(QString a, QString b, QString caminho, QString criterio);
  void _reaplicarQuandoLivre(ProviderProfile perfil, QString remoteId, QString localId);
  QCoro::Task<int> conferirDuplicadas(QbSync *cliente);
  QCoro::Task<void> ligarEventos();
  void desligarEventos();
  QCoro::Task<void> _ligarEventos(ProviderProfile perfil);
  void _religarEventos();
  QCoro::Task<void> _puxarUma(ProviderProfile perfil, QbSync *cliente, QString remoteId, qint64 revisao);
  bool eventosLigados() const { return static_cast<bool>(_inscricaoDosEventos); }
  // Pulls asked by events, at most six at a time and one per remote id
  // (later events for it fold into one more pull).
  QHash<QString, std::optional<qint64>> _puxadasEmCurso;
  QList<std::pair<QString, qint64>> _puxadasNaFila;
  // Remote ids whose change an event announced while the open conversation
  // was answering: the turn's mirror stores no revision for them (it would
  // cover the change and leave it out for good) and pulls them at its end.
  QSet<QString> _puxadasAdiadas;
  void _pedirPuxada(const QString &remoteId, qint64 revisao);

  // Timers the test may inspect.
  bool reconciliacaoLigada() const { return static_cast<bool>(_timerReconciliacao); }
  bool canalExecutorLigado() const { return static_cast<bool>(_timerCanalExecutor); }

Q_SIGNALS:
  void mudou();

private:
  QCoro::Task<void> _eventoDaTarefa(std::shared_ptr<EstadoDaChamada> e, QString tipo, QString texto,
                                    QString detalhe);
  QCoro::Task<void> _eventoDeTrabalho(std::shared_ptr<EstadoDaChamada> e, QString tipo, Json dados);
  QCoro::Task<void> _salvarRespostaDaChamada(std::shared_ptr<EstadoDaChamada> e);
  QCoro::Task<void> _contaNoBoot();
  QCoro::Task<void> _guardarMcpsPorConversa(std::map<QString, QStringList> mapa);
  QList<Conversation> _conversasComId(const QString &id);
  bool _trabalhadorAndando(const QString &conversaId);
  QCoro::Task<bool> _marcarFilha(QString filhaId, QString estado);
  QCoro::Task<bool> _enviarAoTrabalhador(Trabalhador t, QString filhaId, QString texto, QString antes);

  Temporizacao _temporizacao;
  Pausa _pausa;
  TemposDoEstado _tempos;
  int _aberturas = 0;
  std::map<QString, std::unique_ptr<SessaoDeConversa>> _sessoes;
  std::unique_ptr<Temporizador> _timerEventos;
  std::unique_ptr<Temporizador> _timerSync;
  std::shared_ptr<InscricaoDosEventos> _inscricaoDosEventos;
  bool _ligandoEventos = false;
  void _soltarPuxadas();
  std::unique_ptr<Temporizador> _timerAparelho;
  std::unique_ptr<Temporizador> _timerCanalExecutor;
  std::unique_ptr<Temporizador> _timerReconciliacao;
  std::function<void()> _aoMudarMissoesLongas;
  std::unique_ptr<Cerebro> _cerebroProprio;
  QSet<QString> _apagadas;
  std::unique_ptr<ExecucaoCoalescida> _sincroniaDoEspaco;
  std::shared_ptr<const Json> _avisos;
  QString _donoDosAvisos;
  quint64 _leiturasDosAvisos = 0, _leituraGuardada = 0;
};
