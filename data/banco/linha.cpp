/*
 * Keeps a row's columns in the order they were added and finds them by a linear scan with exact,
 * case-sensitive names. The JSON conversions walk that same order.
 */
#include "data/banco/linha.h"

void Linha::por(const QString &coluna, ValorDaColuna v) {
  for (auto &c : _colunas) {
    if (c.first == coluna) {
      c.second = std::move(v);
      return;
    }
  }
  _colunas.emplace_back(coluna, std::move(v));
}

// The pointer leads into the vector, so appending a column may leave it dangling.
const ValorDaColuna *Linha::valor(QStringView coluna) const {
  for (const auto &c : _colunas)
    if (c.first == coluna) return &c.second;
  return nullptr;
}

QStringList Linha::nomes() const {
  QStringList r;
  r.reserve(qsizetype(_colunas.size()));
  for (const auto &c : _colunas) r << c.first;
  return r;
}

Json Linha::paraJson() const {
  Json o = Json::object();
  for (const auto &[nome, v] : _colunas) {
    const std::string k = json::u8(nome);
    if (const auto *i = std::get_if<qint64>(&v))
      o[k] = *i;
    else if (const auto *d = std::get_if<double>(&v))
      o[k] = *d;
    else if (const auto *s = std::get_if<QString>(&v))
      o[k] = json::u8(*s);
    else if (const auto *u = std::get_if<std::string>(&v))
      o[k] = *u;
    else
      o[k] = nullptr;
  }
  return o;
}

// Text always comes back as QString, so a row holding std::string text does not compare equal
// after a round trip through paraJson.
Linha Linha::deJson(const Json &objeto) {
  Linha l;
  if (!objeto.is_object()) return l;
  for (auto it = objeto.begin(); it != objeto.end(); ++it) {
    const Json &v = it.value();
    // Starts as monostate, which is what a JSON null keeps.
    ValorDaColuna valor;
    if (v.is_boolean())
      valor = qint64(v.get<bool>() ? 1 : 0);
    else if (v.is_number_integer())
      valor = v.get<qint64>();
    else if (v.is_number_float())
      valor = v.get<double>();
    else if (v.is_string())
      valor = json::qs(v.get<std::string>());
    else if (!v.is_null())
      valor = json::qtexto(v);
    l._colunas.emplace_back(json::qs(it.key()), std::move(valor));
  }
  return l;
}
