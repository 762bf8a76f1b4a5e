#include "data/base/json.h"

#include "data/base/escape_json.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <limits>

namespace json {

namespace {

// The library's own text of one value (floats, binary): the reference the
// fast path below must match byte for byte.
void daBiblioteca(const Json &j, std::string &o) { o += j.dump(-1, ' ', false, Json::error_handler_t::replace); }

// Length of the well-formed UTF-8 sequence at p (the Unicode standard's
// table, which the library's decoder also follows), 0 when it is not one.
size_t sequencia(const unsigned char *p, size_t resta) {
  const unsigned char c = p[0];
  auto cont = [&](size_t i, unsigned char lo = 0x80, unsigned char hi = 0xBF) {
    return i < resta && p[i] >= lo && p[i] <= hi;
  };
  if (c >= 0xC2 && c <= 0xDF) return cont(1) ? 2 : 0;
  if (c == 0xE0) return cont(1, 0xA0) && cont(2) ? 3 : 0;
  if ((c >= 0xE1 && c <= 0xEC) || c == 0xEE || c == 0xEF) return cont(1) && cont(2) ? 3 : 0;
  if (c == 0xED) return cont(1, 0x80, 0x9F) && cont(2) ? 3 : 0;
  if (c == 0xF0) return cont(1, 0x90) && cont(2) && cont(3) ? 4 : 0;
  if (c >= 0xF1 && c <= 0xF3) return cont(1) && cont(2) && cont(3) ? 4 : 0;
  if (c == 0xF4) return cont(1, 0x80, 0x8F) && cont(2) && cont(3) ? 4 : 0;
  return 0;
}

// A string as the library writes it (UTF-8 kept, the short escapes, \u00xx
// for the other controls), copying runs that need nothing whole; a string
// that is not well-formed UTF-8 goes to the library, which replaces what
// is broken.
void textoDe(const std::string &t, std::string &o) {
  const size_t inicio = o.size();
  o += '"';
  const auto *p = reinterpret_cast<const unsigned char *>(t.data());
  const size_t n = t.size();
  size_t corrida = 0;
  for (size_t i = 0; i < n;) {
    const unsigned char c = p[i];
    if (c >= 0x80) {
      const size_t k = sequencia(p + i, n - i);
      if (k == 0) {
        o.resize(inicio);
        daBiblioteca(Json(t), o);
        return;
      }
      i += k;
      continue;
    }
    if (c >= 0x20 && c != '"' && c != '\\') {
      ++i;
      continue;
    }
    o.append(t, corrida, i - corrida);
    escapar(c, o);
    corrida = ++i;
  }
  o.append(t, corrida, n - corrida);
  o += '"';
}

void escrever(const Json &j, std::string &o) {
  switch (j.type()) {
  case Json::value_t::object: {
    o += '{';
    bool primeiro = true;
    for (auto it = j.begin(); it != j.end(); ++it) {
      if (!primeiro) o += ',';
      primeiro = false;
      textoDe(it.key(), o);
      o += ':';
      escrever(it.value(), o);
    }
    o += '}';
    return;
  }
  case Json::value_t::array: {
    o += '[';
    bool primeiro = true;
    for (const Json &v : j) {
      if (!primeiro) o += ',';
      primeiro = false;
      escrever(v, o);
    }
    o += ']';
    return;
  }
  case Json::value_t::string: textoDe(j.get_ref<const std::string &>(), o); return;
  case Json::value_t::boolean: o += j.get<bool>() ? "true" : "false"; return;
  case Json::value_t::null: o += "null"; return;
  case Json::value_t::number_integer: o += std::to_string(j.get<std::int64_t>()); return;
  case Json::value_t::number_unsigned: o += std::to_string(j.get<std::uint64_t>()); return;
  default: daBiblioteca(j, o); return;
  }
}

} // namespace

// The library's compact text, written by hand: its serializer decodes every
// byte of every string, which made a long answer's request body and saved
// row cost milliseconds per megabyte on the thread that wrote them.
std::string texto(const Json &j) {
  std::string o;
  escrever(j, o);
  return o;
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
