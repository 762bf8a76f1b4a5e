#pragma once

#include <QString>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

// Every stored or wire document keeps its key order and its exact escaping,
// hence ordered_json everywhere below the QML boundary.
using Json = nlohmann::ordered_json;

namespace json {

inline std::string u8(const QString &s) { return s.toStdString(); }
inline QString qs(const std::string &s) { return QString::fromStdString(s); }

// Compact text of a document: UTF-8 as is, invalid bytes replaced, never
// throws.
std::string texto(const Json &j);
inline QString qtexto(const Json &j) { return qs(texto(j)); }

// Parses without throwing; nullopt for anything that is not JSON.
std::optional<Json> ler(const std::string &texto);
inline std::optional<Json> ler(const QString &t) { return ler(u8(t)); }

// The integer a JSON number stands for, truncated toward zero; nullopt for
// anything else. A number the target type cannot hold (1e300, an unsigned
// above 2^63 - 1, NaN) is unreadable like a wrong type: converting it would be
// undefined behaviour.
std::optional<qint64> comoInteiro(const Json &v);
// The same, within the range of int.
std::optional<int> comoInt(const Json &v);
// A finite number as a double; nullopt for anything else.
std::optional<double> comoReal(const Json &v);

// Lenient field reads: a missing key, a value of the wrong type or a number
// out of range gives the fallback.
QString str(const Json &j, const char *chave, const QString &padrao = {});
qint64 inteiro(const Json &j, const char *chave, qint64 padrao = 0);
double numero(const Json &j, const char *chave, double padrao = 0);
bool booleano(const Json &j, const char *chave, bool padrao = false);
std::optional<QString> strOpt(const Json &j, const char *chave);
std::optional<qint64> inteiroOpt(const Json &j, const char *chave);
std::optional<int> intOpt(const Json &j, const char *chave);

// Text form of any stored value: a string as is, any other non-null value as
// its compact JSON text; nullopt when absent or null.
std::optional<QString> comoTexto(const Json &j, const char *chave);
QString comoTexto(const Json &j, const char *chave, const QString &padrao);

} // namespace json
