#pragma once

#include "data/base/json.h"

#include <QString>
#include <QStringView>
#include <stdexcept>
#include <utility>
#include <variant>
#include <vector>

// One value of a database column, by SQLite storage class: NULL, INTEGER,
// REAL or TEXT. Booleans are stored as the integers 0 and 1; JSON columns as
// their UTF-8 text. TEXT is a QString, except JSON, kept as UTF-8
// (std::string): records write their JSON columns that way and columns named
// "*_json" are read back that way, so a long answer is never turned into
// UTF-16 and back on its way to and from the file.
using ValorDaColuna = std::variant<std::monostate, qint64, double, QString, std::string>;

// A database row as its records write and read it: column names with their
// values, in the table's column order. The database layer binds and reads
// it column by column; the window channel carries it as a JSON object.
class Linha {
public:
  using Coluna = std::pair<QString, ValorDaColuna>;

  Linha() = default;
  Linha(std::initializer_list<Coluna> colunas) : _colunas(colunas) {}

  // Replaces the value of a column already present, else appends it.
  void por(const QString &coluna, ValorDaColuna valor);
  // Appends a column the row does not have yet (a query's result columns),
  // without looking for it first.
  void acrescentar(const QString &coluna, ValorDaColuna valor) {
    _colunas.emplace_back(coluna, std::move(valor));
  }
  void reservar(std::size_t n) { _colunas.reserve(n); }
  // nullptr when the column is absent.
  const ValorDaColuna *valor(QStringView coluna) const;
  bool tem(QStringView coluna) const { return valor(coluna) != nullptr; }

  const std::vector<Coluna> &colunas() const { return _colunas; }
  QStringList nomes() const;
  std::size_t size() const { return _colunas.size(); }
  auto begin() const { return _colunas.begin(); }
  auto end() const { return _colunas.end(); }

  bool operator==(const Linha &) const = default;

  // JSON object in column order: null, integer, real or string. Reading a
  // JSON object back turns booleans into 1/0 and nested values into their
  // compact JSON text.
  Json paraJson() const;
  static Linha deJson(const Json &objeto);

private:
  std::vector<Coluna> _colunas;
};

inline bool ehNulo(const ValorDaColuna &v) { return std::holds_alternative<std::monostate>(v); }

// A row value of a kind its record cannot take (text where an integer is
// expected, for instance).
class ErroDeTipo : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};
