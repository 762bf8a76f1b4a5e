#include "data/banco/db.h"

#include "data/arquivos/arquivo_atomico.h"
#include "data/banco/db_esquema.h"
#include "data/arquivos/log_local.h"
#include "data/base/guarda.h"
#include "data/base/pastas.h"
#include "data/base/console.h"

#include <QCoroTimer>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace banco {

namespace {
std::string u8(const QString &s) { return QFile::encodeName(s).toStdString(); }

template <typename F> bool comoSqlite(const std::exception_ptr &e, F teste) {
  if (!e) return false;
  try {
    std::rethrow_exception(e);
  } catch (const SQLite::Exception &x) {
    return teste(x);
  } catch (...) {
    return false;
  }
}
} // namespace

bool bloqueioTemporario(const std::exception_ptr &e) {
  return comoSqlite(e, [](const SQLite::Exception &x) {
    const int codigo = x.getExtendedErrorCode() >= 0 ? (x.getExtendedErrorCode() & 0xff)
                                                     : (x.getErrorCode() & 0xff);
    if (codigo == 5 || codigo == 6 || (x.getErrorCode() & 0xff) == 5 ||
        (x.getErrorCode() & 0xff) == 6)
      return true;
    const QString t = QString::fromUtf8(x.what()).toLower();
    return t.contains(QLatin1String("database is locked")) ||
           t.contains(QLatin1String("database is busy"));
  });
}

bool danificado(const std::exception_ptr &e) {
  if (!e) return false;
  try {
    std::rethrow_exception(e);
  } catch (const ErroDeIntegridade &) {
    return true;
  } catch (const SQLite::Exception &x) {
    const int primario = x.getErrorCode() & 0xff;
    const int estendido = x.getExtendedErrorCode() & 0xff;
    return primario == 11 || primario == 26 || estendido == 11 || estendido == 26;
  } catch (...) {
    return false;
  }
}

QString textoDoErro(const std::exception_ptr &e) {
  if (!e) return {};
  try {
    std::rethrow_exception(e);
  } catch (const std::exception &x) {
    return QString::fromUtf8(x.what());
  } catch (...) {
    return QStringLiteral("erro desconhecido");
  }
}

static QString valorDoQuickCheck(SQLite::Database &con) {
  SQLite::Statement q(con, "PRAGMA quick_check(1)");
  if (!q.executeStep()) return {};
  return QString::fromStdString(q.getColumn(0).getString());
}

void verificarAberto(SQLite::Database &con) {
  const QString v = valorDoQuickCheck(con);
  if (v.toLower() != QLatin1String("ok"))
    throw ErroDeIntegridade(QStringLiteral("Falha de integridade SQLite: ") + v);
}

void verificarArquivoUmaVez(const std::string &caminho) {
  SQLite::Database con(caminho, SQLite::OPEN_READONLY);
  // The check reads every page once: a full page cache (2 MB) only stays
  // behind in the worker's heap after the connection closes, and the check
  // runs no slower with a small one.
  con.exec("PRAGMA cache_size = -256");
  const QString v = valorDoQuickCheck(con);
  if (v.toLower() != QLatin1String("ok"))
    throw ErroDeIntegridade(QStringLiteral("quick_check: ") + v);
}

Conteudo conteudoDe(SQLite::Database &con) {
  Conteudo c;
  c.versao = con.execAndGet("PRAGMA user_version").getInt();
  SQLite::Statement tabelas(con, "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name IN "
                                 "('conversations', 'messages', 'memories')");
  if (!tabelas.executeStep() || tabelas.getColumn(0).getInt() != 3)
    throw ErroDeIntegridade(QStringLiteral("cópia sem as tabelas do banco"));
  c.conversas = con.execAndGet("SELECT COUNT(*) FROM conversations").getInt64();
  c.mensagens = con.execAndGet("SELECT COUNT(*) FROM messages").getInt64();
  c.memorias = con.execAndGet("SELECT COUNT(*) FROM memories").getInt64();
  return c;
}

void verificarCopia(const std::string &caminho, const std::optional<Conteudo> &esperado) {
  // An empty file is a valid empty database to SQLite; as a copy it is
  // nothing.
  if (QFileInfo(QFile::decodeName(QByteArray::fromStdString(caminho))).size() == 0)
    throw ErroDeIntegridade(QStringLiteral("cópia vazia"));
  SQLite::Database con(caminho, SQLite::OPEN_READONLY);
  verificarAberto(con);
  const Conteudo c = conteudoDe(con);
  if (c.versao <= 0) throw ErroDeIntegridade(QStringLiteral("cópia sem versão do esquema"));
  if (esperado && !(c == *esperado))
    throw ErroDeIntegridade(QStringLiteral("cópia incompleta: %1 conversas, %2 mensagens, %3 memórias")
                                .arg(c.conversas)
                                .arg(c.mensagens)
                                .arg(c.memorias));
}

QString escaparLike(const QString &s) {
  QString r;
  r.reserve(s.size() + 8);
  for (const QChar c : s) {
    if (c == u'\\' || c == u'%' || c == u'_') r += u'\\';
    r += c;
  }
  return r;
}

} // namespace banco

using namespace std::chrono_literals;

namespace {

const QString kPrefixo = QStringLiteral("velorin_qb-");
// A copy is written under this prefix and takes its final name only once it
// is verified, so a copy cut short never looks like a backup.
const QString kParcial = QStringLiteral("parcial-");

// The end of an opening whose database went away: its waiters must fail.
void descartado() { throw ErroDeEstado(QString::fromUtf8("O banco foi descartado.")); }

QStringList listarBackups(const QString &pasta) {
  QDir d(pasta);
  QStringList nomes;
  const auto infos = d.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
  for (const QFileInfo &i : infos)
    if (i.fileName().startsWith(kPrefixo)) nomes << i.absoluteFilePath();
  std::sort(nomes.begin(), nomes.end(), std::greater<QString>());
  return nomes;
}

// Worker side: deletes the copies left half-written by a process that died,
// then, from the newest down, every backup that cannot stand in for the
// database (an empty file, a copy cut short before this naming existed),
// and answers the newest that can, if any. A broken copy must neither be
// restored nor count as the newest one.
QString podarEAcharOMaisNovo(const QString &pasta) {
  const auto parciais = QDir(pasta).entryInfoList({kParcial + kPrefixo + QLatin1Char('*')},
                                                  QDir::Files | QDir::Hidden);
  for (const QFileInfo &i : parciais) QFile::remove(i.absoluteFilePath());
  for (const QString &b : listarBackups(pasta)) {
    try {
      banco::verificarCopia(banco::u8(b), std::nullopt);
      return b;
    } catch (...) {
      QFile::remove(b);
    }
  }
  return {};
}

// A main file of zero bytes with no journal holding pages: nothing of the
// history is in it.
bool arquivoVazio(const QString &arquivo) {
  const QFileInfo i(arquivo);
  return i.exists() && i.size() == 0 && QFileInfo(arquivo + QStringLiteral("-wal")).size() <= 0;
}

} // namespace

Db::Db(QString pasta, TemposDoBanco tempos, QObject *parent)
    : QObject(parent), _pasta(std::move(pasta)), _tempos(tempos),
      _trabalhador(QStringLiteral("banco")) {}

Db::~Db() {
  _pararTimers();
  _trabalhador.rodarAgora([this] {
    _stmts.clear();
    _con.reset();
  });
}

Db &Db::instance() {
  static Db *unico = new Db(Pastas::atuais().suporte);
  return *unico;
}

QString Db::caminho() const { return QDir(_pasta).filePath(nomeDoArquivo); }

QString Db::pastaDeBackups() const {
  const QString p = QDir(QFileInfo(caminho()).absolutePath()).filePath(QStringLiteral("db-backups"));
  QDir().mkpath(p);
  return p;
}

QStringList Db::backups() const {
  QStringList r;
  for (const QString &p : listarBackups(pastaDeBackups())) r << QFileInfo(p).fileName();
  return r;
}

void Db::usarEscritorRemoto(EscritorRemoto escritor) {
  if (_comecouAAbrir)
    throw ErroDeEstado(QStringLiteral("O escritor IPC precisa ser definido antes do banco."));
  _escritor = std::move(escritor);
}

SQLite::Statement &Db::stmt(const std::string &sql) {
  auto &s = _stmts[sql];
  if (!s) {
    s = std::make_unique<SQLite::Statement>(*_con, sql);
  } else {
    s->reset();
    s->clearBindings();
  }
  return *s;
}

QFuture<void> Db::db() {
  if (!_abertura) {
    _comecouAAbrir = true;
    auto promessa = std::make_shared<QPromise<void>>();
    promessa->start();
    QFuture<void> futuro = promessa->future();
    _abertura = futuro;
    // The open may end before this returns (the worker answers within the
    // caller's short wait), and a failed one empties `_abertura` on its way.
    _openAcompanhado(promessa, ++_geracaoAbertura);
    return futuro;
  }
  return *_abertura;
}

QCoro::Task<void> Db::_openAcompanhado(std::shared_ptr<QPromise<void>> promessa,
                                       quint64 geracao) {
  Guarda eu(this);
  std::exception_ptr falha;
  try {
    co_await _open();
  } catch (...) {
    falha = std::current_exception();
  }
  if (falha) {
    // A failed open leaves nothing shared behind, so the next call retries.
    if (eu && eu->_geracaoAbertura == geracao) eu->_abertura.reset();
    promessa->setException(falha);
  }
  promessa->finish();
}

QCoro::Task<void> Db::_open() {
  Guarda eu(this, descartado);
  QDir().mkpath(_pasta);
  const QString arquivo = caminho();
  const bool existia = QFileInfo::exists(arquivo);
  if (!leitora()) {
    GUARDADO(eu, co_await _prepararArquivo(arquivo));
  }
  GUARDADO(eu, co_await _abrir(arquivo));
  if (!leitora() && !existia) {
    auto verificado = naConexao([](SQLite::Database &c) { banco::verificarAberto(c); });
    GUARDADO(eu, co_await verificado);
  }
  if (!leitora()) _iniciarTimers();
}

QCoro::Task<void> Db::_prepararArquivo(QString arquivo) {
  Guarda eu(this, descartado);
  if (arquivo == QLatin1String(":memory:") || !QFileInfo::exists(arquivo)) co_return;
  if (arquivoVazio(arquivo)) {
    // Empty while a good backup exists is damage (the file was cut), not a
    // new installation; without one it opens as new.
    GUARDADO(eu, co_await _restaurarUltimoBackup(
                     arquivo, std::make_exception_ptr(ErroDeIntegridade(QStringLiteral("arquivo do banco vazio"))),
                     false));
    co_return;
  }
  const std::string nome = banco::u8(arquivo);
  for (int tentativa = 1; tentativa <= 6; ++tentativa) {
    // No timer for the first attempt: the check starts on the worker at
    // once, while the window's first screen is still being built.
    if (_tempos.atrasos[tentativa - 1].count() > 0) {
      GUARDADO(eu, co_await QCoro::sleepFor(_tempos.atrasos[tentativa - 1]));
    }
    std::exception_ptr falha;
    try {
      auto verificado = _trabalhador.rodar([nome] { banco::verificarArquivoUmaVez(nome); });
      co_await verificado;
    } catch (...) {
      falha = std::current_exception();
    }
    if (!falha) break;
    if (!eu) co_return eu.fim();
    if (banco::bloqueioTemporario(falha)) {
      if (tentativa == 6) std::rethrow_exception(falha);
      continue;
    }
    // Only a file that is really damaged is replaced; a failure to reach a
    // healthy file (permissions, I/O, cannot open) must not cost its data.
    if (!banco::danificado(falha)) std::rethrow_exception(falha);
    GUARDADO(eu, const bool restaurado = co_await _restaurarUltimoBackup(arquivo, falha));
    if (restaurado) break;
    std::rethrow_exception(falha);
  }
}

QCoro::Task<void> Db::_abrir(QString arquivo) {
  Guarda eu(this, descartado);
  const std::string nome = banco::u8(arquivo);
  for (int tentativa = 1; tentativa <= 6; ++tentativa) {
    if (_tempos.atrasos[tentativa - 1].count() > 0) {
      GUARDADO(eu, co_await QCoro::sleepFor(_tempos.atrasos[tentativa - 1]));
    }
    std::exception_ptr falha;
    try {
      auto aberto = _trabalhador.rodar([this, nome] { _abrirUmaVez(nome); });
      co_await aberto;
    } catch (...) {
      falha = std::current_exception();
    }
    if (!falha) break;
    if (!eu) co_return eu.fim();
    if (tentativa < 6 && banco::bloqueioTemporario(falha)) {
      console::escrever(QStringLiteral("banco"),
                        QStringLiteral("arquivo ocupado no arranque; nova tentativa %1/6").arg(tentativa + 1));
      continue;
    }
    std::rethrow_exception(falha);
  }
}

// The start's folder counts walk most of the message index once; a full
// 2 MB cache kept those pages for the program's life, while a re-read from
// the system's file cache costs the counts no measurable time.
constexpr const char *kCacheDaConexao = "PRAGMA cache_size = -512";

void Db::_abrirUmaVez(const std::string &nome) {
  // The connection and its statements live on the worker alone: SQLite's
  // own lock around every call (three per column read) bought nothing.
  const int soNoTrabalhador = SQLite::OPEN_NOMUTEX;
  _stmts.clear();
  _con.reset();
  if (leitora()) {
    _con = std::make_unique<SQLite::Database>(nome, SQLite::OPEN_READONLY | soNoTrabalhador);
    _con->exec(kCacheDaConexao);
    return;
  }
  auto con = std::make_unique<SQLite::Database>(nome, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE | soNoTrabalhador);
  con->exec("PRAGMA busy_timeout = " + std::to_string(_tempos.busyTimeoutMs));
  {
    SQLite::Statement q(*con, "PRAGMA journal_mode");
    const std::string modo = q.executeStep() ? q.getColumn("journal_mode").getString() : "";
    q.reset();
    if (QString::fromStdString(modo).toLower() != QLatin1String("wal"))
      con->exec("PRAGMA journal_mode = WAL");
  }
  con->exec("PRAGMA foreign_keys = ON");
  con->exec(kCacheDaConexao);
  esquema::instalar(*con);
  _con = std::move(con);
}

QCoro::Task<bool> Db::_restaurarUltimoBackup(QString arquivo, std::exception_ptr falha,
                                             bool registrarSemBackup) {
  Guarda eu(this, []() -> bool {
    descartado();
    return false;
  });
  const QString textoFalha = banco::textoDoErro(falha);
  const QString pasta = pastaDeBackups();
  auto busca = _trabalhador.rodar([pasta] { return podarEAcharOMaisNovo(pasta); });
  GUARDADO(eu, const QString escolhido = co_await busca);
  if (escolhido.isEmpty()) {
    if (registrarSemBackup)
      LogLocal::instance().registrar(QStringLiteral("banco_corrompido_sem_backup"),
                                     QStringLiteral("erro"), Json{{"erro", json::u8(textoFalha)}});
    co_return false;
  }
  // The damaged file and its journal go aside first; nothing is replaced
  // unless that copy exists.
  const QString problema =
      arquivo + QStringLiteral(".problem-") + QString::number(QDateTime::currentMSecsSinceEpoch());
  auto troca = _trabalhador.rodar([arquivo, problema, escolhido] {
    auto copiar = [](const QString &de, const QString &para) {
      QFile::remove(para);
      if (!QFile::copy(de, para))
        throw ErroDeArquivo(QStringLiteral("não consegui guardar a cópia do banco danificado em ") +
                                para,
                            para);
    };
    copiar(arquivo, problema);
    for (const char *sufixo : {"-wal", "-shm"}) {
      const QString extra = arquivo + QLatin1String(sufixo);
      if (!QFileInfo::exists(extra)) continue;
      copiar(extra, problema + QLatin1String(sufixo));
      if (!QFile::remove(extra))
        throw ErroDeArquivo(QStringLiteral("não consegui remover ") + extra, extra);
    }
    QFile f(escolhido);
    if (!f.open(QIODevice::ReadOnly))
      throw ErroDeArquivo(QStringLiteral("não consegui ler ") + escolhido, escolhido);
    ArquivoAtomico::gravarBytesAgora(arquivo, f.readAll());
  });
  co_await troca;
  LogLocal::instance().registrar(QStringLiteral("banco_restaurado"), QStringLiteral("aviso"),
                                 Json{{"backup", json::u8(QFileInfo(escolhido).fileName())},
                                      {"preservado", json::u8(QFileInfo(problema).fileName())},
                                      {"erro", json::u8(textoFalha)}});
  co_return true;
}

void Db::_iniciarTimers() {
  if (!_timerPrimeiro) {
    _timerPrimeiro = new QTimer(this);
    _timerPrimeiro->setSingleShot(true);
    connect(_timerPrimeiro, &QTimer::timeout, this,
            [this] { executarBackupSeguro(QStringLiteral("banco_backup_inicial_falhou")); });
    _timerPrimeiro->start(_tempos.primeiroBackup);
  }
  if (!_timerPeriodico) {
    _timerPeriodico = new QTimer(this);
    connect(_timerPeriodico, &QTimer::timeout, this,
            [this] { executarBackupSeguro(QStringLiteral("banco_backup_periodico_falhou")); });
    _timerPeriodico->start(_tempos.periodoBackup);
  }
}

void Db::_pararTimers() {
  for (QPointer<QTimer> *t : {&_timerPrimeiro, &_timerPeriodico}) {
    if (*t) {
      (*t)->stop();
      delete t->data();
    }
    *t = nullptr;
  }
}

QCoro::Task<void> Db::backupOnline() {
  const QString pasta = pastaDeBackups();
  auto copia = naConexao([pasta, gancho = depoisDaCopia](SQLite::Database &c) -> QString {
    const QString arquivo = QString::fromStdString(c.getFilename());
    if (arquivo.isEmpty() || arquivo == QLatin1String(":memory:")) return {};
    const QString maisNovo = podarEAcharOMaisNovo(pasta);
    const QDateTime agora = QDateTime::currentDateTimeUtc();
    if (!maisNovo.isEmpty() &&
        QFileInfo(maisNovo).lastModified().toUTC().msecsTo(agora) < 6LL * 3600 * 1000)
      return {};
    const QString nome = kPrefixo + agora.toString(QStringLiteral("yyyyMMdd-HHmmss")) + QStringLiteral(".db");
    const QString destino = QDir(pasta).filePath(nome);
    const QString parcial = QDir(pasta).filePath(kParcial + nome);
    try {
      QFile::remove(parcial);
      QString literal = parcial;
      literal.replace(u'\'', QStringLiteral("''"));
      // What the copy must hold, read on this connection right before it:
      // nothing writes in between, the worker runs one statement at a time.
      const banco::Conteudo esperado = banco::conteudoDe(c);
      c.exec("VACUUM INTO '" + literal.toStdString() + "'");
      if (gancho) gancho(parcial);
      banco::verificarCopia(banco::u8(parcial), esperado);
      if (!QFile::rename(parcial, destino))
        throw ErroDeArquivo(QStringLiteral("não consegui dar o nome final à cópia ") + destino, destino);
    } catch (...) {
      // A copy that did not verify must never count as a backup.
      QFile::remove(parcial);
      throw;
    }
    const QStringList todos = listarBackups(pasta);
    for (qsizetype i = 5; i < todos.size(); ++i)
      if (!QFile::remove(todos[i]))
        throw ErroDeArquivo(QStringLiteral("não consegui apagar ") + todos[i], todos[i]);
    return QFileInfo(destino).fileName();
  });
  const QString criado = co_await copia;
  if (!criado.isEmpty())
    LogLocal::instance().registrar(QStringLiteral("banco_backup_ok"), QStringLiteral("info"),
                                   Json{{"arquivo", json::u8(criado)}});
}

QFuture<void> Db::executarBackupSeguro(QString evento) {
  if (_backupEmCurso) return *_backupEmCurso;
  auto promessa = std::make_shared<QPromise<void>>();
  promessa->start();
  _backupEmCurso = promessa->future();
  _backupGuardado(promessa, std::move(evento), ++_geracaoBackup);
  return promessa->future();
}

QCoro::Task<void> Db::_backupGuardado(std::shared_ptr<QPromise<void>> promessa, QString evento,
                                      quint64 geracao) {
  Guarda eu(this);
  std::exception_ptr falha;
  try {
    co_await backupOnline();
  } catch (...) {
    falha = std::current_exception();
  }
  if (falha)
    LogLocal::instance().registrar(evento, QStringLiteral("erro"),
                                   Json{{"erro", json::u8(banco::textoDoErro(falha))}});
  if (eu && eu->_geracaoBackup == geracao) eu->_backupEmCurso.reset();
  promessa->finish();
}

QCoro::Task<void> Db::fechar() {
  _pararTimers();
  if (!_abertura) co_return;
  QFuture<void> abertura = *_abertura;
  _abertura.reset();
  try {
    co_await abertura;
  } catch (...) {
    co_return;
  }
  if (!leitora()) {
    std::exception_ptr falha;
    try {
      if (_backupEmCurso) co_await *_backupEmCurso;
      co_await backupOnline();
      auto checkpoint =
          naConexao([](SQLite::Database &c) { c.exec("PRAGMA wal_checkpoint(TRUNCATE)"); });
      co_await checkpoint;
    } catch (...) {
      falha = std::current_exception();
    }
    if (falha)
      LogLocal::instance().registrar(QStringLiteral("banco_falha_ao_fechar"), QStringLiteral("erro"),
                                     Json{{"erro", json::u8(banco::textoDoErro(falha))}});
  }
  auto fim = _trabalhador.rodar([this] {
    _stmts.clear();
    _con.reset();
  });
  co_await fim;
}
