#pragma once

#include <string>

namespace json {

// How the JSON writer spells a character that cannot stand as it is inside
// a string: a quote, a backslash or a control.
inline void escapar(unsigned c, std::string &o) {
  switch (c) {
  case '"': o += "\\\""; break;
  case '\\': o += "\\\\"; break;
  case '\b': o += "\\b"; break;
  case '\t': o += "\\t"; break;
  case '\n': o += "\\n"; break;
  case '\f': o += "\\f"; break;
  case '\r': o += "\\r"; break;
  default: {
    static const char hex[] = "0123456789abcdef";
    const char u[] = {'\\', 'u', '0', '0', hex[(c >> 4) & 0xF], hex[c & 0xF]};
    o.append(u, sizeof u);
  }
  }
}

} // namespace json
