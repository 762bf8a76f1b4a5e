#include "data/base/json.h"

#include <cmath>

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

std::optional<qint64> inteiroOpt(const Json &j, const char *chave) {
  const Json *v = campo(j, chave);
  if (!v) return std::nullopt;
  if (v->is_number_integer()) return v->get<qint64>();
  if (v->is_number_float()) {
    double d = v->get<double>();
    if (std::isfinite(d)) return static_cast<qint64>(d);
  }
  return std::nullopt;
}

qint64 inteiro(const Json &j, const char *chave, qint64 padrao) {
  return inteiroOpt(j, chave).value_or(padrao);
}

double numero(const Json &j, const char *chave, double padrao) {
  const Json *v = campo(j, chave);
  if (!v || !v->is_number()) return padrao;
  return v->get<double>();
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
