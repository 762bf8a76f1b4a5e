// Worker-side helpers of Db: binding row values and reading rows back.
#include "data/banco/db.h"

#include <QCoroFuture>

namespace {

// True when the statement now points into the caller's value: it must drop
// the binding before the value goes.
bool ligar(SQLite::Statement &s, int i, const ValorDaColuna &v) {
  if (const auto *n = std::get_if<qint64>(&v))
    s.bind(i, static_cast<int64_t>(*n));
  else if (const auto *d = std::get_if<double>(&v))
    s.bind(i, *d);
  else if (const auto *t = std::get_if<QString>(&v))
    s.bind(i, json::u8(*t));
  else if (const auto *u = std::get_if<std::string>(&v)) {
    s.bindNoCopy(i, *u);
    return true;
  } else
    s.bind(i);
  return false;
}

// Resets the statement however the caller leaves, so no read stays open and
// no binding outlives the value it points into.
struct Reiniciar {
  SQLite::Statement &s;
  bool emprestado = false;
  ~Reiniciar() {
    try {
      s.reset();
      if (emprestado) s.clearBindings();
    } catch (...) {
    }
  }
};

// Runs a statement over values the caller keeps (a long answer's JSON is
// neither copied into the parameters nor by SQLite).
int executarCom(SQLite::Statement &s, const std::vector<const ValorDaColuna *> &p) {
  Reiniciar r{s};
  for (std::size_t i = 0; i < p.size(); ++i) r.emprestado = ligar(s, int(i + 1), *p[i]) || r.emprestado;
  return s.exec();
}

} // namespace

std::vector<Linha> Db::consultar(const std::string &sql, const std::vector<ValorDaColuna> &p) {
  std::vector<Linha> linhas;
  percorrer(sql, p, [&linhas](const Linha &l) { linhas.push_back(l); });
  return linhas;
}

void Db::percorrer(const std::string &sql, const std::vector<ValorDaColuna> &p,
                   const std::function<void(const Linha &)> &cada) {
  SQLite::Statement &s = stmt(sql);
  Reiniciar r{s};
  for (std::size_t i = 0; i < p.size(); ++i) r.emprestado = ligar(s, int(i + 1), p[i]) || r.emprestado;
  QStringList nomes;
  // JSON columns stay UTF-8: their reader parses them as they are.
  std::vector<bool> deJson;
  while (s.executeStep()) {
    const int n = s.getColumnCount();
    if (nomes.isEmpty())
      for (int i = 0; i < n; ++i) {
        nomes << QString::fromUtf8(s.getColumnName(i));
        deJson.push_back(nomes.back().endsWith(u"_json"));
      }
    Linha l;
    l.reservar(std::size_t(n));
    for (int i = 0; i < n; ++i) {
      SQLite::Column c = s.getColumn(i);
      ValorDaColuna v;
      if (c.isInteger())
        v = qint64(c.getInt64());
      else if (c.isFloat())
        v = c.getDouble();
      else if (!c.isNull()) {
        const char *bytes = static_cast<const char *>(c.getBlob());
        if (deJson[std::size_t(i)])
          v = std::string(bytes, std::size_t(c.getBytes()));
        else
          v = QString::fromUtf8(bytes, c.getBytes());
      }
      l.acrescentar(nomes[i], std::move(v));
    }
    cada(l);
  }
}

int Db::executar(const std::string &sql, const std::vector<ValorDaColuna> &p) {
  std::vector<const ValorDaColuna *> ps;
  ps.reserve(p.size());
  for (const ValorDaColuna &v : p) ps.push_back(&v);
  return executarCom(stmt(sql), ps);
}

void Db::inserir(const char *tabela, const Linha &linha, bool substituir) {
  std::string sql = substituir ? "INSERT OR REPLACE INTO " : "INSERT INTO ";
  sql += tabela;
  sql += " (";
  std::string valores;
  std::vector<const ValorDaColuna *> p;
  p.reserve(linha.size());
  for (const auto &[nome, v] : linha) {
    if (!p.empty()) {
      sql += ", ";
      valores += ", ";
    }
    sql += nome.toStdString();
    valores += "?";
    p.push_back(&v);
  }
  sql += ") VALUES (" + valores + ")";
  executarCom(stmt(sql), p);
}

void Db::atualizarConversa(const Linha &linha) {
  // Never INSERT OR REPLACE: the replace would delete the row first and its
  // messages with it through the cascade.
  std::string sql = "UPDATE conversations SET ";
  std::vector<const ValorDaColuna *> p;
  const ValorDaColuna *id = nullptr;
  for (const auto &[nome, v] : linha) {
    if (nome == u"id") {
      id = &v;
      continue;
    }
    if (!p.empty()) sql += ", ";
    sql += nome.toStdString() + " = ?";
    p.push_back(&v);
  }
  sql += " WHERE id = ?";
  const ValorDaColuna nulo;
  p.push_back(id ? id : &nulo);
  if (executarCom(stmt(sql), p) == 0) inserir("conversations", linha, false);
}

QCoro::Task<Json> Db::encaminhar(const char *acao, Json dados) {
  auto envio = _escritor(QString::fromLatin1(acao), std::move(dados));
  co_return co_await std::move(envio);
}
