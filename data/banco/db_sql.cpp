// Worker-side helpers of Db: binding row values and reading rows back.
#include "data/banco/db.h"

#include <QCoroFuture>

namespace {

void ligar(SQLite::Statement &s, int i, const ValorDaColuna &v) {
  if (const auto *n = std::get_if<qint64>(&v))
    s.bind(i, static_cast<int64_t>(*n));
  else if (const auto *d = std::get_if<double>(&v))
    s.bind(i, *d);
  else if (const auto *t = std::get_if<QString>(&v))
    s.bind(i, t->toStdString());
  else
    s.bind(i);
}

// Resets the statement however the caller leaves, so no read stays open.
struct Reiniciar {
  SQLite::Statement &s;
  ~Reiniciar() {
    try {
      s.reset();
    } catch (...) {
    }
  }
};

} // namespace

std::vector<Linha> Db::consultar(const std::string &sql, const std::vector<ValorDaColuna> &p) {
  SQLite::Statement &s = stmt(sql);
  Reiniciar r{s};
  for (std::size_t i = 0; i < p.size(); ++i) ligar(s, int(i + 1), p[i]);
  std::vector<Linha> linhas;
  QStringList nomes;
  while (s.executeStep()) {
    const int n = s.getColumnCount();
    if (nomes.isEmpty())
      for (int i = 0; i < n; ++i) nomes << QString::fromUtf8(s.getColumnName(i));
    Linha l;
    l.reservar(std::size_t(n));
    for (int i = 0; i < n; ++i) {
      SQLite::Column c = s.getColumn(i);
      ValorDaColuna v;
      if (c.isInteger())
        v = qint64(c.getInt64());
      else if (c.isFloat())
        v = c.getDouble();
      else if (!c.isNull())
        v = QString::fromUtf8(static_cast<const char *>(c.getBlob()), c.getBytes());
      l.acrescentar(nomes[i], std::move(v));
    }
    linhas.push_back(std::move(l));
  }
  return linhas;
}

int Db::executar(const std::string &sql, const std::vector<ValorDaColuna> &p) {
  SQLite::Statement &s = stmt(sql);
  Reiniciar r{s};
  for (std::size_t i = 0; i < p.size(); ++i) ligar(s, int(i + 1), p[i]);
  return s.exec();
}

void Db::inserir(const char *tabela, const Linha &linha, bool substituir) {
  std::string sql = substituir ? "INSERT OR REPLACE INTO " : "INSERT INTO ";
  sql += tabela;
  sql += " (";
  std::string valores;
  std::vector<ValorDaColuna> p;
  p.reserve(linha.size());
  for (const auto &[nome, v] : linha) {
    if (!p.empty()) {
      sql += ", ";
      valores += ", ";
    }
    sql += nome.toStdString();
    valores += "?";
    p.push_back(v);
  }
  sql += ") VALUES (" + valores + ")";
  executar(sql, p);
}

void Db::atualizarConversa(const Linha &linha) {
  // Never INSERT OR REPLACE: the replace would delete the row first and its
  // messages with it through the cascade.
  std::string sql = "UPDATE conversations SET ";
  std::vector<ValorDaColuna> p;
  const ValorDaColuna *id = nullptr;
  for (const auto &[nome, v] : linha) {
    if (nome == u"id") {
      id = &v;
      continue;
    }
    if (!p.empty()) sql += ", ";
    sql += nome.toStdString() + " = ?";
    p.push_back(v);
  }
  sql += " WHERE id = ?";
  p.push_back(id ? *id : ValorDaColuna());
  if (executar(sql, p) == 0) inserir("conversations", linha, false);
}

QCoro::Task<Json> Db::encaminhar(const char *acao, Json dados) {
  auto envio = _escritor(QString::fromLatin1(acao), std::move(dados));
  co_return co_await std::move(envio);
}
