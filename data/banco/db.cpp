#include "data/banco/db.h"

#include "data/arquivos/arquivo_atomico.h"
#include "data/banco/db_esquema.h"
#include "data/arquivos/log_local.h"
#include "data/base/guarda.h"
#include "data/base/pastas.h"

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
  const QString v = valorDoQuickCheck(con);
  if (v.toLower() != QLatin1String("ok"))
    throw ErroDeIntegridade(QStringLiteral("quick_check: ") + v);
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

// The end of an opening whose database went away: its waiters must fail.
void descartado() { throw ErroDeEstado(QString::fromUtf8("O banco foi descartado.")); }

QStringList listarBackups(const QString &pasta) {
  QDir d(pasta);
  QStringList nomes;
  const auto infos = d.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
  for (const QFileInfo &i : infos)
    if (i.fileName().startsWith(QLatin1String("velorin_qb-"))) nomes << i.absoluteFilePath();
  std::sort(nomes.begin(), nomes.end(), std::greater<QString>());
  return nomes;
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
    _abertura = promessa->future();
    _openAcompanhado(promessa, ++_geracaoAbertura);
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
  const std::string nome = banco::u8(arquivo);
  for (int tentativa = 1; tentativa <= 6; ++tentativa) {
    GUARDADO(eu, co_await QCoro::sleepFor(_tempos.atrasos[tentativa - 1]));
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
    GUARDADO(eu, co_await QCoro::sleepFor(_tempos.atrasos[tentativa - 1]));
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
      qInfo().noquote() << QStringLiteral("[banco] arquivo ocupado no arranque; nova tentativa %1/6")
                               .arg(tentativa + 1);
      continue;
    }
    std::rethrow_exception(falha);
  }
}

void Db::_abrirUmaVez(const std::string &nome) {
  _stmts.clear();
  _con.reset();
  if (leitora()) {
    _con = std::make_unique<SQLite::Database>(nome, SQLite::OPEN_READONLY);
    return;
  }
  auto con = std::make_unique<SQLite::Database>(nome, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
  con->exec("PRAGMA busy_timeout = " + std::to_string(_tempos.busyTimeoutMs));
  {
    SQLite::Statement q(*con, "PRAGMA journal_mode");
    const std::string modo = q.executeStep() ? q.getColumn("journal_mode").getString() : "";
    q.reset();
    if (QString::fromStdString(modo).toLower() != QLatin1String("wal"))
      con->exec("PRAGMA journal_mode = WAL");
  }
  con->exec("PRAGMA foreign_keys = ON");
  esquema::instalar(*con);
  _con = std::move(con);
}

QCoro::Task<bool> Db::_restaurarUltimoBackup(QString arquivo, std::exception_ptr falha) {
  Guarda eu(this, []() -> bool {
    descartado();
    return false;
  });
  const QString textoFalha = banco::textoDoErro(falha);
  const QString pasta = pastaDeBackups();
  auto busca = _trabalhador.rodar([pasta] {
    for (const QString &candidato : listarBackups(pasta)) {
      try {
        SQLite::Database c(banco::u8(candidato), SQLite::OPEN_READONLY);
        banco::verificarAberto(c);
        return candidato;
      } catch (...) {
      }
    }
    return QString();
  });
  GUARDADO(eu, const QString escolhido = co_await busca);
  if (escolhido.isEmpty()) {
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
    const QStringList existentes = listarBackups(pasta);
    const QDateTime agora = QDateTime::currentDateTimeUtc();
    if (!existentes.isEmpty() &&
        QFileInfo(existentes.first()).lastModified().toUTC().msecsTo(agora) < 6LL * 3600 * 1000)
      return {};
    const QString destino = QDir(pasta).filePath(
        QStringLiteral("velorin_qb-") + agora.toString(QStringLiteral("yyyyMMdd-HHmmss")) +
        QStringLiteral(".db"));
    const bool jaExistia = QFileInfo::exists(destino);
    try {
      QString literal = destino;
      literal.replace(u'\'', QStringLiteral("''"));
      c.exec("VACUUM INTO '" + literal.toStdString() + "'");
      if (gancho) gancho(destino);
      SQLite::Database copia(banco::u8(destino), SQLite::OPEN_READONLY);
      banco::verificarAberto(copia);
    } catch (...) {
      // A copy that did not verify must never count as the newest good one.
      if (!jaExistia) QFile::remove(destino);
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
