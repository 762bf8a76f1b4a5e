#include "data/base/json.h"

#include <cmath>
#include <limits>

namespace json {

std::string texto(const Json &j) {
  return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::optional<Json> ler(const std::string &t) {
  Json j = Json::parse(t, nullptr, false);
  if (j.is_discarded()) return std::nullopt;
  return j;
}

static const Json *campo(const Json &j, const char *chave) {
  if (!j.is_object()) return nullptr;
  auto it = j.find(chave);
  if (it == j.end() || it->is_null()) return nullptr;
  return &*it;
}

QString str(const Json &j, const char *chave, const QString &padrao) {
  auto v = strOpt(j, chave);
  return v ? *v : padrao;
}

std::optional<QString> strOpt(const Json &j, const char *chave) {
  const Json *v = campo(j, chave);
  if (!v || !v->is_string()) return std::nullopt;
  return qs(v->get<std::string>());
}

std::optional<qint64> comoInteiro(const Json &v) {
  if (v.is_number_unsigned()) {
    const auto u = v.get<Json::number_unsigned_t>();
    if (u > static_cast<Json::number_unsigned_t>(std::numeric_limits<qint64>::max())) return std::nullopt;
    return static_cast<qint64>(u);
  }
  if (v.is_number_integer()) return static_cast<qint64>(v.get<Json::number_integer_t>());
  if (v.is_number_float()) {
    const double d = std::trunc(v.get<double>());
    // 2^63 is exactly representable; every double below it fits.
    if (!std::isfinite(d) || d < -9223372036854775808.0 || d >= 9223372036854775808.0) return std::nullopt;
    return static_cast<qint64>(d);
  }
  return std::nullopt;
}

std::optional<int> comoInt(const Json &v) {
  const auto i = comoInteiro(v);
  if (!i || *i < std::numeric_limits<int>::min() || *i > std::numeric_limits<int>::max()) return std::nullopt;
  return static_cast<int>(*i);
}

std::optional<double> comoReal(const Json &v) {
  if (!v.is_number()) return std::nullopt;
  const double d = v.get<double>();
  if (!std::isfinite(d)) return std::nullopt;
  return d;
}

std::optional<qint64> inteiroOpt(const Json &j, const char *chave) {
  const Json *v = campo(j, chave);
  return v ? comoInteiro(*v) : std::nullopt;
}

std::optional<int> intOpt(const Json &j, const char *chave) {
  const Json *v = campo(j, chave);
  return v ? comoInt(*v) : std::nullopt;
}

qint64 inteiro(const Json &j, const char *chave, qint64 padrao) {
  return inteiroOpt(j, chave).value_or(padrao);
}

double numero(const Json &j, const char *chave, double padrao) {
  const Json *v = campo(j, chave);
  if (!v) return padrao;
  return comoReal(*v).value_or(padrao);
}

bool booleano(const Json &j, const char *chave, bool padrao) {
  const Json *v = campo(j, chave);
  if (!v || !v->is_boolean()) return padrao;
  return v->get<bool>();
}

std::optional<QString> comoTexto(const Json &j, const char *chave) {
  const Json *v = campo(j, chave);
  if (!v) return std::nullopt;
  if (v->is_string()) return qs(v->get<std::string>());
  return qtexto(*v);
}

QString comoTexto(const Json &j, const char *chave, const QString &padrao) {
  auto v = comoTexto(j, chave);
  return v ? *v : padrao;
}

} // namespace json
