/*
 * Gives the database tests a shared fixture: a Db built over the test's own folders on first use,
 * replaced or closed on demand, plus two ways to look past it, the event log and a direct SQLite
 * connection.
 */
#include "banco_apoio.h"

#include <QFileInfo>

TemposDoBanco ComBanco::temposCurtos() {
  TemposDoBanco t;
  using std::chrono::milliseconds;
  // Six entries, hence six attempts at opening; the opening tests look for messages such as "nova
  // tentativa 2/6".
  t.atrasos = {milliseconds(0), milliseconds(20), milliseconds(20),
               milliseconds(20), milliseconds(20), milliseconds(20)};
  t.busyTimeoutMs = 50;
  t.primeiroBackup = std::chrono::hours(1);
  t.periodoBackup = std::chrono::hours(6);
  return t;
}

Db &ComBanco::banco() {
  if (!_db) novoBanco();
  return *_db;
}

void ComBanco::novoBanco(TemposDoBanco tempos) {
  // Waits for the old Db to close, so that two instances never work on one file here.
  if (_db) rodar(_db->fechar());
  _db = std::make_unique<Db>(pastas.suporte, tempos);
}

void ComBanco::TearDown() {
  if (_db) {
    // A failing close must not keep ComPastas::TearDown from running.
    try {
      rodar(_db->fechar());
    } catch (...) {
    }
    _db.reset();
  }
  ComPastas::TearDown();
}

std::vector<Json> ComBanco::eventos(const QString &evento) const {
  // Flushes queued log lines first, or recent events would be absent from the file.
  LogLocal::instance().esvaziar();
  std::vector<Json> r;
  QFile f(QDir(LogLocal::pasta()).filePath(QStringLiteral("vexora.jsonl")));
  if (!f.open(QIODevice::ReadOnly)) return r;
  for (const QByteArray &l : f.readAll().split('\n')) {
    auto j = json::ler(l.toStdString());
    if (j && j->is_object() && json::str(*j, "evento") == evento) r.push_back(*j);
  }
  return r;
}

std::unique_ptr<SQLite::Database> ComBanco::abrirDireto(bool escrita) const {
  return std::make_unique<SQLite::Database>(
      u8(arquivo()), escrita ? (SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE) : SQLite::OPEN_READONLY);
}

std::string u8(const QString &s) { return QFile::encodeName(s).toStdString(); }

QStringList colunasDe(SQLite::Database &c, const std::string &tabela) {
  SQLite::Statement q(c, "PRAGMA table_info(" + tabela + ")");
  QStringList r;
  while (q.executeStep()) r << QString::fromStdString(q.getColumn("name").getString());
  return r;
}
