#pragma once

#include "data/registros/biblioteca.h"
#include "data/registros/conversation.h"
#include "data/base/erros.h"
#include "data/base/json.h"
#include "data/banco/linha.h"
#include "data/registros/memoria.h"
#include "data/registros/message.h"
#include "data/banco/trabalhador_sql.h"

#include <QCoroFuture>
#include <QCoroTask>
#include <QFuture>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QPromise>
#include <QString>
#include <QTimer>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <array>
#include <chrono>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>

// A failed integrity check ("quick_check: …", "Falha de integridade SQLite: …").
class ErroDeIntegridade : public ErroDeEstado {
public:
  using ErroDeEstado::ErroDeEstado;
};

// An action the database channel does not know.
class OperacaoNaoSuportada : public std::runtime_error {
public:
  explicit OperacaoNaoSuportada(const QString &m) : std::runtime_error(m.toStdString()) {}
};

// The waits of the open sequence and the backup schedule; tests shorten them.
struct TemposDoBanco {
  // Waits before attempts 1 to 6 of the check and of the open.
  std::array<std::chrono::milliseconds, 6> atrasos{
      std::chrono::milliseconds(0),    std::chrono::milliseconds(250),
      std::chrono::milliseconds(750),  std::chrono::milliseconds(1500),
      std::chrono::milliseconds(2500), std::chrono::milliseconds(4000)};
  int busyTimeoutMs = 5000;
  std::chrono::milliseconds primeiroBackup{std::chrono::seconds(90)};
  std::chrono::milliseconds periodoBackup{std::chrono::hours(6)};
};

// Where a reader window's writes go instead of SQLite: the action name and
// its data; answers the main window's result.
using EscritorRemoto = std::function<QCoro::Task<Json>(QString acao, Json dados)>;

// Named arguments of `listConversations`.
struct FiltroDeConversas {
  QString conta{};
  bool incluirZadeSolto = false;
  int limit = 0;
  // Null: no project filter; empty: only loose ones when `incluirZadeSolto`.
  std::optional<QStringList> projetos{};
  QString query{};
};

struct ContagemSoltas {
  int chats = 0;
};

// Named arguments of `listarImagensDaBiblioteca`.
struct OpcoesDaBiblioteca {
  FiltroBiblioteca filtro = FiltroBiblioteca::todas;
  std::optional<qint64> inicio{};
  std::optional<qint64> fimExclusivo{};
  int offset = 0;
};

// The conversation database "velorin_qb.db". One connection, owned by one
// worker thread; every operation is a task that first awaits the shared open.
class Db : public QObject {
  Q_OBJECT
public:
  static inline const QString nomeDoArquivo = QStringLiteral("velorin_qb.db");

  // `pasta` is the application-support folder that holds the file.
  explicit Db(QString pasta, TemposDoBanco tempos = {}, QObject *parent = nullptr);
  ~Db() override;

  static Db &instance();

  QString caminho() const;
  // `_pastaDeBackups`: "db-backups" beside the file, created when missing.
  QString pastaDeBackups() const;

  // The shared open: started by the first caller, awaited by all.
  QFuture<void> db();
  bool aberto() const { return _abertura.has_value(); }

  // Final backup, WAL checkpoint and close; the next operation opens again.
  QCoro::Task<void> fechar();

  // Makes this a reader window's Db: opened read-only, writes go to `escritor`.
  // Refused once the database has begun to open.
  void usarEscritorRemoto(EscritorRemoto escritor);
  bool leitora() const { return static_cast<bool>(_escritor); }

  // One copy when the newest is at least 6 hours old.
  QCoro::Task<void> backupOnline();
  // The single-flight form of the timers; failures are logged under `evento`.
  QFuture<void> executarBackupSeguro(QString evento);

  // Base names of the backups, newest first.
  QStringList backups() const;
  // Runs on the worker right after a backup copy is written under its
  // temporary name, before it is verified (tests damage the copy here).
  std::function<void(const QString &)> depoisDaCopia;

  // Conversations.
  QCoro::Task<std::optional<Conversation>> getConversation(QString id);
  QCoro::Task<std::optional<Conversation>> byRemoteId(QString remoteId);
  QCoro::Task<bool> conversationExists(QString id);
  QCoro::Task<QList<Conversation>> listConversations(FiltroDeConversas filtro = {});
  QCoro::Task<QList<Conversation>> listConversationsDaConta(QString conta);
  QCoro::Task<QList<Conversation>> listPendentesDeVinculo(QString conta, qint64 desde);
  QCoro::Task<QList<Conversation>> listVinculadasEntre(QString conta, qint64 de, qint64 ate);
  QCoro::Task<std::optional<Conversation>> conversaVazia();
  QCoro::Task<QList<Conversation>> listConversasEmSegundoPlano();
  QCoro::Task<ContagemSoltas> contarSoltasPorModo(QString conta, QString busca);
  QCoro::Task<QMap<QString, int>> contarPorProjeto(QString conta, QString busca);

  QCoro::Task<void> upsertConversation(Conversation c);
  QCoro::Task<void> touchConversation(QString id, std::optional<qint64> em = std::nullopt);
  QCoro::Task<void> deleteConversation(QString id);
  QCoro::Task<void> deleteAllConversations();
  QCoro::Task<void> replaceConversationSnapshot(Conversation c, QList<Message> mensagens);
  QCoro::Task<void> juntarConversas(Conversation fica, QString sai, QList<Message> mensagens);

  // Messages.
  QCoro::Task<QList<Message>> listMessages(QString conversationId);
  // The newest message's creation time, 0 without messages: what a new
  // message needs to sort after them, without reading them all.
  QCoro::Task<qint64> ultimoInstanteDaConversa(QString conversationId);
  QCoro::Task<QList<Message>> listMessagesEmAndamento();
  QCoro::Task<void> upsertMessage(Message m);
  QCoro::Task<void> deleteMessage(QString id);
  QCoro::Task<void> deleteFrom(QString conversationId, qint64 desde);
  QCoro::Task<void> replaceMessages(QString conversationId, QList<Message> mensagens);
  QCoro::Task<void> marcarCompactadas(QString conversationId, qint64 ate);
  // Marks exactly these messages of the conversation (never a summary).
  QCoro::Task<void> marcarCompactadasPorId(QString conversationId, QStringList ids);

  // Library media and statistics.
  QCoro::Task<PaginaDaBiblioteca> listarImagensDaBiblioteca(QString conta,
                                                            std::optional<QString> conversaId,
                                                            int tamanhoDaPagina,
                                                            OpcoesDaBiblioteca filtro = {});
  QCoro::Task<QStringList> excluirMidiasDaBiblioteca(QList<ItemDaBiblioteca> itens);
  QCoro::Task<void> atualizarStorageDaBiblioteca(ItemDaBiblioteca item,
                                                 std::optional<qint64> indiceRemoto,
                                                 QString storage,
                                                 std::optional<QString> cloudId = std::nullopt);
  QCoro::Task<QMap<QString, int>> stats(QString conta);

  // Memories.
  QCoro::Task<int> countMemorias(QString conta);
  QCoro::Task<QList<Memoria>> listMemorias(QString conta, bool somenteAtivas = false);
  QCoro::Task<std::optional<Memoria>> memoriaPorRemoto(QString remoteId, QString conta);
  QCoro::Task<void> upsertMemoria(Memoria m);
  QCoro::Task<void> deleteMemoria(QString id);
  QCoro::Task<void> limparMemorias();
  QCoro::Task<int> adotarSemDono(QString conta);
  QCoro::Task<int> transferirMemorias(QString de, QString para);

protected:
  template <typename F> auto naConexao(F f) {
    return _trabalhador.rodar([this, f = std::move(f)]() mutable {
      if (!_con) throw ErroDeEstado(QStringLiteral("O banco está fechado."));
      return f(*_con);
    });
  }
  // A prepared statement kept for the connection's life, reset and unbound.
  SQLite::Statement &stmt(const std::string &sql);
  // Worker side: run one statement with its parameters.
  std::vector<Linha> consultar(const std::string &sql, const std::vector<ValorDaColuna> &p = {});
  // The rows as records, each converted as it is read (a long list never
  // holds its row forms and its records at once).
  template <typename T>
  QList<T> registros(const std::string &sql, const std::vector<ValorDaColuna> &p = {}) {
    QList<T> r;
    percorrer(sql, p, [&r](const Linha &l) { r << T::fromRow(l); });
    return r;
  }
  void percorrer(const std::string &sql, const std::vector<ValorDaColuna> &p,
                 const std::function<void(const Linha &)> &cada);
  int executar(const std::string &sql, const std::vector<ValorDaColuna> &p = {});
  // INSERT [OR REPLACE] of a record's row form.
  void inserir(const char *tabela, const Linha &linha, bool substituir);
  void atualizarConversa(const Linha &linha); // update-then-insert

  // A reader window's write: sent through the remote writer.
  QCoro::Task<Json> encaminhar(const char *acao, Json dados = Json::object());

private:
  QCoro::Task<void> _openAcompanhado(std::shared_ptr<QPromise<void>> promessa, quint64 geracao);
  QCoro::Task<void> _open();
  QCoro::Task<void> _prepararArquivo(QString caminho);
  QCoro::Task<void> _abrir(QString caminho);
  QCoro::Task<bool> _restaurarUltimoBackup(QString caminho, std::exception_ptr falha,
                                          bool registrarSemBackup = true);
  QCoro::Task<void> _backupGuardado(std::shared_ptr<QPromise<void>> promessa, QString evento,
                                    quint64 geracao);
  void _abrirUmaVez(const std::string &caminho);
  void _iniciarTimers();
  void _pararTimers();

  QString _pasta;
  TemposDoBanco _tempos;
  EscritorRemoto _escritor;
  bool _comecouAAbrir = false;
  std::optional<QFuture<void>> _abertura;
  quint64 _geracaoAbertura = 0;
  std::optional<QFuture<void>> _backupEmCurso;
  quint64 _geracaoBackup = 0;
  QPointer<QTimer> _timerPrimeiro;
  QPointer<QTimer> _timerPeriodico;

  // Touched only on the worker thread.
  std::unique_ptr<SQLite::Database> _con;
  std::map<std::string, std::unique_ptr<SQLite::Statement>> _stmts;

  TrabalhadorSql _trabalhador;
};

namespace banco {
// Busy (5) or locked (6), by the low byte of the result code or by its text.
bool bloqueioTemporario(const std::exception_ptr &e);
// Corrupt (11), not a database (26) or a failed integrity check.
bool danificado(const std::exception_ptr &e);
QString textoDoErro(const std::exception_ptr &e);
// `_verificarAberto`
void verificarAberto(SQLite::Database &con);
// `_verificarArquivoUmaVez`
void verificarArquivoUmaVez(const std::string &caminho);
// What a database holds: its schema version and its rows per table.
struct Conteudo {
  int versao = 0;
  qint64 conversas = 0;
  qint64 mensagens = 0;
  qint64 memorias = 0;
  bool operator==(const Conteudo &) const = default;
};
// Throws ErroDeIntegridade when the tables of the schema are missing.
Conteudo conteudoDe(SQLite::Database &con);
// A backup that can stand in for the database: not empty, passing
// quick_check, with the schema's tables and a version, and, when given,
// exactly the expected rows.
void verificarCopia(const std::string &caminho, const std::optional<Conteudo> &esperado);
// Escapes "\", "%" and "_" for LIKE … ESCAPE '\'.
QString escaparLike(const QString &s);
} // namespace banco
