#pragma once

#include "data/base/json.h"
#include "data/registros/web_source.h"
#include "llm/http.h"

#include <QCoroAsyncGenerator>
#include <QCoroTask>
#include <QList>
#include <QNetworkAccessManager>
#include <QPair>
#include <QSslCertificate>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <chrono>
#include <optional>

// ---------------------------------------------------------------- models
// The account's answers read field by field. Every field has a default; a
// value of the wrong type fails the whole parse (LlmException, no status).

struct QbCloudFile {
  QString id;
  QString name = QStringLiteral("arquivo");
  QString mime = QStringLiteral("application/octet-stream");
  qint64 size = 0;
  qint64 index = 0;
  bool image = false;
  bool sensitive = false;
  std::optional<Json> video;

  static QbCloudFile fromJson(const Json &j);
};

struct QbMessage {
  QString id;
  QString role = QStringLiteral("user");
  QString content;
  QString model;
  qint64 createdAt = 0;
  // Three lists of one length: the inline images, their positions, their
  // sensitive flags.
  QStringList images;
  QList<qint64> imageIndexes;
  QList<bool> imageSensitive;
  QList<qint64> deletedMedia;
  QList<QbCloudFile> files;
  QList<WebSource> sources;

  static QbMessage fromJson(const Json &j);
};

struct QbConversation {
  QString id;
  QString title = QStringLiteral("Sem título");
  QString model;
  qint64 createdAt = 0;
  qint64 updatedAt = 0;
  qint64 revision = 0;
  qint64 messageCount = 0;
  bool pinned = false;
  QString origem;
  QString clientId;
  QList<QbMessage> messages;

  static QbConversation fromJson(const Json &j);
};

struct QbDeletedConversation {
  QString id;
  QString clientId;
  qint64 deletedAt = 0;

  static QbDeletedConversation fromJson(const Json &j);
};

struct QbPage {
  QList<QbConversation> conversations;
  std::optional<QString> nextCursor;
  bool hasMore = false;
  QList<QbDeletedConversation> deleted;
};

struct QbAtalho {
  QString id, titulo, descricao, icone, url;

  static QbAtalho fromJson(const Json &j);
};

struct QbAccount {
  QString id;
  QString name;
  QString email;
  QString role = QStringLiteral("user");
  QString avatarUrl;
  qint64 conversations = 0;
  QString plan;
  QString planLabel;
  bool qbMode = false;
  qint64 mensagens = 0;
  qint64 limiteMensagens = 0;
  bool ilimitado = true;
  qint64 semana = 0;
  qint64 limiteSemana = 0;
  qint64 chamadasExternas = 0;
  qint64 limiteExterno = 0;
  QList<QbAtalho> shortcuts;
  QString papel;

  static QbAccount fromJson(const Json &j);
  // The offline copy that fromJson reads back.
  Json toLocalSnapshot() const;

  static constexpr qsizetype kMaiorAvatar = 98304;
};

struct QbMemory {
  QString id;
  QString texto;
  bool ativa = true;
  bool automatica = false;
  QString origem = QStringLiteral("da sua conta");
  qint64 revisao = 0;
  qint64 createdAt = 0;
  qint64 updatedAt = 0;

  static QbMemory fromJson(const Json &j);
  // Seconds or milliseconds to milliseconds.
  static qint64 _ms(const Json &valor);
};

struct QbSessao {
  QString apiKey;
  QString userId;
  QString email;

  static QbSessao fromJson(const Json &j);
};

enum class QbContaDisponibilidade { disponivel, recusada, indisponivel };

// The local generated-video record of a synced video file.
Json infoDoVideoSincronizado(const Json &video, const QbCloudFile &arquivo);

// One event of the account's stream.
struct QbEvent {
  QString nome;
  Json dados = Json::object();

  QString id() const;
  // Fails like a model's field when "revision" is not a number.
  qint64 revision() const;
};

// ---------------------------------------------------------------- client

// A query in the order it is sent.
using Consulta = QList<QPair<QString, QString>>;

// What `_send` may add to a request besides method and address.
struct OpcoesDoEnvio {
  std::optional<Json> body;
  // A body already written as JSON text, sent as it is (an attachment's
  // tens of megabytes, kept once).
  std::optional<QByteArray> corpoEscrito;
  Cabecalhos cabecalhos;
  std::optional<QString> ifMatch;
  // What the answer may weigh.
  qint64 teto = qint64(64) << 20;
  // Decoded on a worker, and refused past 100 levels of nesting.
  bool noTrabalhador = false;
};

// The workspace as `salvarEspaco` writes it.
struct EspacoParaSalvar {
  Json pastas = Json::array();
  Json projetos = Json::array();
  std::optional<Json> chats;
  std::optional<Json> ordemPastas;
  std::optional<qint64> ordemPastasEm;
  Json pastasEm = Json::object();
  Json pastasApagadas = Json::object();
  Json projetosEm = Json::object();
  Json projetosApagados = Json::object();
};

// One SSH connection the service keeps for the account.
struct ConexaoDaNuvem {
  QString chavePem;
  QString conexaoId;
  QString host;
  int porta = 22;
  QString senhaChave;
  QString usuario;
};

// The client of the maker's account service. Built for one piece of work
// and dropped: it keeps no state between requests. The key goes only over
// https or to this computer, and only to the base's own origin; no body is
// ever logged.
class QbSync {
public:
  QbSync(QString baseUrl, QString chave, std::chrono::milliseconds prazo = std::chrono::seconds(20),
         QNetworkAccessManager *clienteCompartilhado = nullptr);

  // Authorities trusted besides the system's (a test's own).
  void confiarEm(QList<QSslCertificate> autoridades) { _autoridades = std::move(autoridades); }

  // The frame.
  QUrl _url(const QString &caminho, const std::optional<Consulta> &consulta = std::nullopt) const;
  QUrl _urlNuvem(const QString &caminho) const;
  Cabecalhos _headers(const std::optional<QString> &ifMatch = std::nullopt) const;
  QCoro::Task<Json> _send(QByteArray metodo, QUrl url, OpcoesDoEnvio opcoes = {});

  // Conversations.
  QCoro::Task<QbPage> list(QString cursor = {});
  QCoro::Task<QbConversation> get(QString id);
  // "delete" is C++'s own word.
  QCoro::Task<Json> delete_(QString id, std::optional<qint64> revisao = std::nullopt);
  QCoro::Task<QbConversation> rename(QString id, QString titulo, std::optional<qint64> revisao = std::nullopt);
  QCoro::Task<QbConversation> patchModel(QString id, QString modelo, std::optional<qint64> revisao = std::nullopt);
  QCoro::Task<QbConversation> attachImages(QString id, QStringList imagens, QList<bool> sensiveis);
  QCoro::Task<Json> attachFiles(QString id, Json arquivos, QString papel, QString messageId = {},
                                std::optional<qint64> revision = std::nullopt);
  QCoro::Task<Json> deleteMedia(QString id, Json itens, std::optional<qint64> revisao = std::nullopt);
  QCoro::Task<Json> compartilhar(QString id);
  QCoro::Task<Json> descompartilhar(QString id);
  // The service's id of the conversation this client calls `clientId`.
  QCoro::Task<std::optional<QString>> vinculo(QString clientId);
  // The same, but only a 404 counts as missing.
  QCoro::Task<std::optional<QString>> vinculoConfirmado(QString clientId);
  // The account's change events after `cursor`; nothing is sent until it is
  // iterated, and dropping it closes the connection. Fails after
  // `silencioDosEventos()` without a byte.
  // A cancel closes the connection: the reader ends at once.
  QCoro::AsyncGenerator<QbEvent> eventos(qint64 cursor, std::shared_ptr<Cancelamento> cancelamento = {});
  static std::chrono::milliseconds &silencioDosEventos();

  // Library and storage.
  // `silencio` >= 0: fails once that long passes without a byte.
  QCoro::Task<QByteArray> downloadFile(QString id, std::chrono::milliseconds silencio = std::chrono::milliseconds(-1));
  QCoro::Task<Json> storage();

  // Workspace, memories, MCP definitions, automations, push.
  QCoro::Task<Json> espaco();
  QCoro::Task<Json> salvarEspaco(EspacoParaSalvar espaco);
  QCoro::Task<QList<QbMemory>> memorias();
  QCoro::Task<QbMemory> criarMemoria(bool ativa, bool automatica, QString origem, QString texto);
  QCoro::Task<QbMemory> atualizarMemoria(bool ativa, bool automatica, QString id, QString origem, qint64 revisao,
                                         QString texto);
  QCoro::Task<Json> apagarMemoria(QString id);
  QCoro::Task<Json> mcps();
  QCoro::Task<Json> salvarMcp(QString slug, Json definicao, qint64 revisao);
  QCoro::Task<Json> apagarMcp(QString slug, qint64 revisao);
  QCoro::Task<Json> sincronizarAutomacoes(QString aparelhoId, Json automacoes);
  QCoro::Task<Json> push(QByteArray verbo, QString subcaminho, Json corpo);

  // Account and sign-in.
  QCoro::Task<QbAccount> me();
  QCoro::Task<QbContaDisponibilidade> sondarConta();
  static QCoro::Task<QbSessao> conta(QString baseUrl, Json corpo, QString acao);
  static QCoro::Task<QbSessao> dispositivo(QString baseUrl, QString aparelhoId);
  static QCoro::Task<void> esqueciSenha(QString baseUrl, QString email);
  QCoro::Task<Json> atualizarPerfil(QString nome = {}, QString foto = {});
  QCoro::Task<Json> excluirConta(QString senha);
  QCoro::Task<Json> recuperacao();
  QCoro::Task<Json> definirRecuperacao(QString email);
  QCoro::Task<Json> confirmarRecuperacao(QString codigo);
  QCoro::Task<Json> removerRecuperacao();

  // Devices, sessions, activity, usage and statements.
  QCoro::Task<Json> registrarSessao(QString aparelhoId, Json linguagens, QString nome, QString versao);
  QCoro::Task<Json> sessoes(QString aparelhoId);
  QCoro::Task<Json> esquecerSessao(QString aparelhoId);
  QCoro::Task<Json> atividade();
  QCoro::Task<Json> uso();
  QCoro::Task<Json> usarRedefinicaoUso(QString id);
  QCoro::Task<Json> creditos();
  QCoro::Task<Json> pagamentos();
  QCoro::Task<Json> comprovante(QString pagamentoId);

  // Notices.
  QCoro::Task<Json> inbox();
  QCoro::Task<Json> marcarLida(QString id);
  QCoro::Task<Json> marcarTodasLidas();

  // Connected accounts, connectors and skills.
  QCoro::Task<Json> googleEstado();
  QCoro::Task<Json> googleIniciar();
  QCoro::Task<Json> googleDesconectar();
  QCoro::Task<Json> githubEstado();
  QCoro::Task<Json> githubIniciar();
  QCoro::Task<Json> githubDesconectar();
  QCoro::Task<Json> whatsappConectar(QString numero, QString phoneNumberId, QString token);
  QCoro::Task<Json> whatsappDesconectar(QString phoneNumberId = {});
  QCoro::Task<Json> whatsappCoexistenciaIniciar();
  QCoro::Task<Json> whatsappCoexistenciaEstado(QString state);
  QCoro::Task<Json> databaseConectar(QString database, QString engine, QString host, QString label, QString password,
                                     int port, bool ssl, QString username);
  QCoro::Task<Json> databaseDesconectar();
  QCoro::Task<Json> emailConectar(QString email, QString imapHost, int imapPort, QString imapSecurity,
                                  QString password, QString smtpHost, int smtpPort, QString smtpSecurity,
                                  QString username);
  QCoro::Task<Json> emailDesconectar();
  QCoro::Task<Json> conectoresEstado();
  QCoro::Task<Json> conectorIniciar(QString id);
  QCoro::Task<Json> conectorDesconectar(QString id);
  QCoro::Task<Json> habilidades();
  QCoro::Task<Json> ligarHabilidade(QString id, bool ligar);

  // SSH connections the service keeps, and the hosted machine.
  QCoro::Task<Json> nuvemChave(QString conexaoId);
  QCoro::Task<Json> nuvemGuardarChave(ConexaoDaNuvem c);
  QCoro::Task<Json> nuvemLigar(ConexaoDaNuvem c);
  QCoro::Task<Json> nuvemDesligar(QString conexaoId);
  QCoro::Task<Json> nuvemSessoes();
  QCoro::Task<Json> nuvemDaCasa();

  // Services borrowed from the service.
  QCoro::Task<QList<Json>> pesquisarInternet(QString consulta, int limite);
  QCoro::Task<Json> previaDeLink(QString endereco);
  QCoro::Task<Json> aceitarPareamentoExecutor(QString aparelhoId, QString pareamentoId, QString segredo);
  QCoro::Task<Json> concluirTarefaExecutor(QString pareamentoId, QString tarefaId, QString nonce, QString ciphertext,
                                           QString prova, bool falhou);
  QCoro::Task<Json> revogarPareamentoExecutor(QString pareamentoId);
  QCoro::Task<void> registrarUsoIaLocal(qint64 entrada, qint64 saida);
  QCoro::Task<void> registrarUsoDeRecurso(QString recurso);
  QCoro::Task<void> enviarEvidenciaCoding(Json evidencia);

  // Team space and messenger: their own paths under fixed prefixes.
  QCoro::Task<Json> equipe(QByteArray verbo, QString subcaminho, std::optional<Json> corpo = std::nullopt,
                           std::optional<Consulta> consulta = std::nullopt);
  QCoro::Task<Json> mensagensComCorpoEscrito(QByteArray verbo, QString subcaminho, QByteArray corpo);
  QCoro::Task<Json> mensagens(QByteArray verbo, QString subcaminho, std::optional<Json> corpo = std::nullopt,
                              std::optional<Consulta> consulta = std::nullopt);

  // Administration.
  QCoro::Task<Json> painel(QString secao);
  QCoro::Task<Json> acaoPainel(QString secao, QString acao, Json dados);
  QCoro::Task<Json> relatos(QString origens);
  QCoro::Task<Json> decidirRelato(QString id, QString acao);
  QCoro::Task<Json> adminFeedback(int dias);
  QCoro::Task<Json> adminAtividade(int dias = 30);
  QCoro::Task<Json> adminRelatorioUso(QString ate, QString de, int dias, QString plano);
  QCoro::Task<Json> adminFaturas();
  QCoro::Task<Json> adminContas(QString busca);
  QCoro::Task<Json> adminConta(QString id);
  QCoro::Task<Json> adminAjustar(QString id, QString acao, Json valor, Json extra = Json::object());
  QCoro::Task<Json> adminHistoricoConta(QString id, QString busca, int limite, int pagina, QString status);
  QCoro::Task<Json> adminFaturasConta(QString id, QString busca, int limite, int pagina, QString status);
  QCoro::Task<Json> adminConversas(QString id, QString busca, int limite, int pagina, QString status);
  QCoro::Task<Json> adminComprovanteConta(QString id, QString faturaId);
  QCoro::Task<Json> adminAviso(QString texto, QString titulo);
  QCoro::Task<Json> adminAvisos();
  QCoro::Task<Json> adminApagarAviso(QString id);
  QCoro::Task<Json> adminPresentearRedefinicoesUso(QString motivo, int quantidade, QString requestId,
                                                   int validadeDias);

  // An id as one path segment: nothing in it can change the request.
  static QString segmento(const QString &id);

  static inline const QString kDemorou =
      QStringLiteral("O servidor demorou demais para responder. Tente sincronizar novamente.");
  static inline const QString kDemorouAEntrada =
      QStringLiteral("O servidor demorou demais para responder. Tente novamente.");
  static inline const QString kConflito = QStringLiteral("A conversa mudou em outro aparelho. Sincronize de novo.");
  static inline const QString kPassouDoLimite = QStringLiteral("A resposta do servidor passou do limite.");
  static constexpr qint64 kTetoDaResposta = qint64(64) << 20;
  static constexpr qint64 kTetoDoArquivo = 20971520;
  // A link's preview is a few fields: anything heavier is no preview.
  static constexpr qint64 kTetoDaPrevia = qint64(4) << 20;
  static inline const QString kSemChave = QStringLiteral("Entre na sua conta para usar o serviço.");

private:
  QCoro::Task<Json> _pedir(QByteArray metodo, QString caminho, std::optional<Json> corpo = std::nullopt,
                           std::optional<QString> ifMatch = std::nullopt);
  QCoro::Task<Json> _sendAdmin(QByteArray metodo, QUrl url, std::optional<Json> corpo = std::nullopt);
  QCoro::Task<Json> _pedirAdmin(QByteArray metodo, QString caminho, std::optional<Json> corpo = std::nullopt);
  QCoro::Task<Json> _admin3(QString conta, QString sub, QString busca, int limite, int pagina, QString status);
  QCoro::Task<std::optional<QString>> _vinculo(QString clientId, bool soO404);
  QString _base;
  QString _chave;
  std::chrono::milliseconds _prazo;
  QNetworkAccessManager *_compartilhado;
  QList<QSslCertificate> _autoridades;
};

// How one request with a body bounded in size and time went; shared by the
// service's clients that do not use the frame (sign-in, the desk).
struct TrocaHttp {
  int status = 0;
  QByteArray corpo;
};
// Sends `pedido` and reads the whole body within `prazo`, on `compartilhado`
// when given or else on a connection of its own; past `teto` bytes it fails
// with `QbSync::kPassouDoLimite`, past the time with `demorou`. A network
// failure passes on as the transport layer words it.
QCoro::Task<TrocaHttp> trocarHttp(PedidoHttp pedido, std::chrono::milliseconds prazo, qint64 teto, QString demorou,
                                  QNetworkAccessManager *compartilhado = nullptr);
// Fails with the transport's sentence when a key or private text may not go
// to `url` (not https and not this computer) or the address is unusable.
void conferirDestino(const QUrl &url);
