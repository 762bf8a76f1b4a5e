#pragma once

// Text conversions at the Windows boundary. Windows speaks UTF-16; the
// application and the channel maps speak UTF-8.

#include <string>
#include <string_view>

namespace vexora::win {

// Strict: a text with an unpaired surrogate converts to the empty string.
std::string utf8Estrito(std::wstring_view texto);
// Lenient: code units that are not valid UTF-16 become U+FFFD.
std::string utf8Tolerante(std::wstring_view texto);
// Strict: invalid UTF-8 (overlong forms, surrogates, cut sequences) gives
// the empty text.
std::wstring utf16Estrito(std::string_view texto);

// Unicode lower case, one UTF-16 code unit at a time.
std::wstring minusculas(std::wstring texto);
// Lower case of the ASCII letters only.
std::string minusculasAscii(std::string texto);

inline bool comecaCom(std::string_view texto, std::string_view prefixo) {
  return texto.size() >= prefixo.size() && texto.compare(0, prefixo.size(), prefixo) == 0;
}

} // namespace vexora::win
