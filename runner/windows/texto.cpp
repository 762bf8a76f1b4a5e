/*
 * Converts text between UTF-16 and UTF-8 and lower-cases it. Both conversions to UTF-8 run the
 * same loop, and a flag decides whether an unpaired surrogate ends it or is replaced. A strict
 * failure gives the same empty string as an empty input, so a caller who must tell them apart has
 * to look at the input.
 */
#include "runner/windows/texto.h"

#include <windows.h>

namespace vexora::win {

namespace {

// Writes one code point without checking it; the caller keeps surrogates out. For U+00E7, 0xE7 >>
// 6 is 3 and the low six bits are 0x27, giving the bytes C3 A7.
void anexarUtf8(std::string &s, char32_t c) {
  if (c < 0x80) {
    s += char(c);
  } else if (c < 0x800) {
    s += char(0xC0 | (c >> 6));
    s += char(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    s += char(0xE0 | (c >> 12));
    s += char(0x80 | ((c >> 6) & 0x3F));
    s += char(0x80 | (c & 0x3F));
  } else {
    s += char(0xF0 | (c >> 18));
    s += char(0x80 | ((c >> 12) & 0x3F));
    s += char(0x80 | ((c >> 6) & 0x3F));
    s += char(0x80 | (c & 0x3F));
  }
}

// nullopt-like sentinel for an invalid unit: returns false.
bool paraUtf8(std::wstring_view t, std::string &s, bool estrito) {
  s.clear();
  s.reserve(t.size());
  for (size_t i = 0; i < t.size(); ++i) {
    const char16_t u = char16_t(t[i]);
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < t.size() && char16_t(t[i + 1]) >= 0xDC00 &&
        char16_t(t[i + 1]) <= 0xDFFF) {
      // For D83D DE00: 0x3D << 10 is 0xF400, plus 0x200 and 0x10000, which makes U+1F600.
      anexarUtf8(s, 0x10000 + ((char32_t(u) - 0xD800) << 10) + (char32_t(t[i + 1]) - 0xDC00));
      ++i;
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      if (estrito) return false;
      anexarUtf8(s, 0xFFFD);
    } else {
      anexarUtf8(s, u);
    }
  }
  return true;
}

} // namespace

std::string utf8Estrito(std::wstring_view texto) {
  std::string s;
  // On failure `s` still holds the part before the bad unit, so it must not be returned.
  if (!paraUtf8(texto, s, true)) return {};
  return s;
}

std::string utf8Tolerante(std::wstring_view texto) {
  std::string s;
  paraUtf8(texto, s, false);
  return s;
}

std::wstring utf16Estrito(std::string_view t) {
  std::wstring s;
  s.reserve(t.size());
  size_t i = 0;
  while (i < t.size()) {
    const unsigned char b = static_cast<unsigned char>(t[i]);
    char32_t c;
    size_t n;
    if (b < 0x80) {
      c = b;
      n = 1;
    } else if ((b & 0xE0) == 0xC0) {
      c = b & 0x1F;
      n = 2;
    } else if ((b & 0xF0) == 0xE0) {
      c = b & 0x0F;
      n = 3;
    } else if ((b & 0xF8) == 0xF0) {
      c = b & 0x07;
      n = 4;
    } else {
      return {};
    }
    if (i + n > t.size()) return {};
    for (size_t k = 1; k < n; ++k) {
      const unsigned char seg = static_cast<unsigned char>(t[i + k]);
      if ((seg & 0xC0) != 0x80) return {};
      c = (c << 6) | (seg & 0x3F);
    }
    static constexpr char32_t minimo[] = {0, 0, 0x80, 0x800, 0x10000};
    // `minimo` is indexed by sequence length and holds the smallest value that needs it. C0 AF
    // decodes to 0x2F with n = 2, below 0x80, and is refused as overlong.
    if (c < minimo[n] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return {};
    if (c >= 0x10000) {
      s += wchar_t(0xD800 + ((c - 0x10000) >> 10));
      s += wchar_t(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      s += wchar_t(c);
    }
    i += n;
  }
  return s;
}

std::wstring minusculas(std::wstring texto) {
  if (!texto.empty()) CharLowerBuffW(texto.data(), DWORD(texto.size()));
  return texto;
}

std::string minusculasAscii(std::string texto) {
  // Bytes of multi-byte UTF-8 characters are all 0x80 or above, so the range test leaves them
  // whole.
  for (char &c : texto)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return texto;
}

} // namespace vexora::win
