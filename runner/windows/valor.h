#pragma once

// A value of the native channels' maps: what the toolkit's standard method
// codec carries (null, booleans, 32- and 64-bit integers, reals, UTF-8
// strings, lists and maps with string keys), without the toolkit.

#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

namespace vexora::win {

struct Valor;
using Lista = std::vector<Valor>;
using Mapa = std::map<std::string, Valor>;

struct Valor {
  std::variant<std::monostate, bool, int32_t, int64_t, double, std::string, Lista, Mapa> v;

  Valor() = default;
  Valor(bool b) : v(b) {}
  Valor(int32_t i) : v(i) {}
  Valor(int64_t i) : v(i) {}
  Valor(double d) : v(d) {}
  Valor(std::string s) : v(std::move(s)) {}
  Valor(const char *s) : v(std::string(s)) {}
  Valor(Lista l) : v(std::move(l)) {}
  Valor(Mapa m) : v(std::move(m)) {}

  bool nulo() const { return std::holds_alternative<std::monostate>(v); }
  template <class T> const T *como() const { return std::get_if<T>(&v); }
  bool operator==(const Valor &o) const { return v == o.v; }
};

} // namespace vexora::win
