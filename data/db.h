#pragma once

#include "data/erros.h"
#include "data/json.h"
#include "data/trabalhador_sql.h"

#include <QCoroFuture>
#include <QCoroTask>
#include <QFuture>
#include <QObject>
#include <QPointer>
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

protected:
  template <typename F> auto naConexao(F f) {
    return _trabalhador.rodar([this, f = std::move(f)]() mutable {
      if (!_con) throw ErroDeEstado(QStringLiteral("O banco está fechado."));
      return f(*_con);
    });
  }
  // A prepared statement kept for the connection's life, reset and unbound.
  SQLite::Statement &stmt(const std::string &sql);

private:
  QCoro::Task<void> _openAcompanhado(std::shared_ptr<QPromise<void>> promessa, quint64 geracao);
  QCoro::Task<void> _open();
  QCoro::Task<void> _prepararArquivo(QString caminho);
  QCoro::Task<void> _abrir(QString caminho);
  QCoro::Task<bool> _restaurarUltimoBackup(QString caminho, std::exception_ptr falha);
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
// Escapes "\", "%" and "_" for LIKE … ESCAPE '\'.
QString escaparLike(const QString &s);
} // namespace banco
