#pragma once

#include <SQLiteCpp/Database.h>
#include <string>

// Schema of "velorin_qb.db": creation, the upgrade steps from every older
// version and the column check that runs on each read-write open.
namespace esquema {

inline constexpr int versao = 15;

// Adds the column unless the table already has it; a duplicate column added
// meanwhile by another connection is not an error.
void addColuna(SQLite::Database &db, const std::string &tabela, const std::string &coluna,
               const std::string &definicao);

void criar(SQLite::Database &db);
void atualizar(SQLite::Database &db, int de);

// Creation or upgrade inside one exclusive transaction, then the column check.
// A stored version above the current one is set back to it.
void instalar(SQLite::Database &db);

// `_garantirEsquema`: adds every expected column that is missing.
void garantir(SQLite::Database &db);

// The indexes that keep the lists and lookups from reading whole tables.
// Created when missing on every read-write open, outside the versioned
// schema: files keep their version and a later upgrade needs no step. Files
// upgraded from old versions lack the two indexes only a fresh file gets;
// they receive stand-ins of their own name.
void garantirIndices(SQLite::Database &db);

// Whether a message's stored parts hold a library item, as the library's
// query writes it (for the table aliased "m"): the partial index over these
// rows serves the query only when both read the same text.
std::string temMidia(const char *tabela);

bool temColuna(SQLite::Database &db, const std::string &tabela, const std::string &coluna);

} // namespace esquema
