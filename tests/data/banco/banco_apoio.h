#pragma once

#include "data/banco/db.h"
#include "data/base/console.h"
#include "data/banco/db_esquema.h"
#include "data/arquivos/log_local.h"
#include "support/pastas_de_teste.h"
#include "support/rodar.h"

#include <QDir>
#include <QRegularExpression>
#include <QFile>
#include <QMutex>
#include <QStringList>
#include <SQLiteCpp/Database.h>
#include <memory>
#include <string>
#include <vector>

// Console lines written while a test runs (any thread).
using Console = console::Captura;

// Fresh folders plus a Db on them with short waits.
class ComBanco : public ComPastas {
protected:
  static TemposDoBanco temposCurtos();
  Db &banco();
  void novoBanco(TemposDoBanco tempos = temposCurtos());
  void TearDown() override;

  QString arquivo() const { return suporte(QStringLiteral("velorin_qb.db")); }
  QString pastaBackups() const { return suporte(QStringLiteral("db-backups")); }

  // The lines of vexora.jsonl whose "evento" is `evento`.
  std::vector<Json> eventos(const QString &evento) const;

  std::unique_ptr<SQLite::Database> abrirDireto(bool escrita = false) const;

  std::unique_ptr<Db> _db;
};

std::string u8(const QString &s);
QStringList colunasDe(SQLite::Database &c, const std::string &tabela);

inline QCoro::Task<void> aguardar(QFuture<void> f) { co_await f; }
inline QCoro::Task<void> aguardar(Pendente<void> f) { co_await f; }
inline void rodar(QFuture<void> f) { rodar(aguardar(std::move(f))); }
