/*
 * Pins the UTF-16 and UTF-8 conversions and the two lower-casing functions to exact results,
 * malformed input above all.
 */
#include "runner/windows/texto.h"

#include <gtest/gtest.h>

using namespace vexora::win;

namespace {

TEST(Texto, Utf16ParaUtf8EstritoETolerante) {
  const std::wstring par = L"a\U0001F600\u00e7";
  EXPECT_EQ(utf8Estrito(par), "a😀ç");
  const std::wstring alto = std::wstring(L"a") + wchar_t(0xD83D) + L"b";
  const std::wstring baixo = std::wstring(L"a") + wchar_t(0xDE00);
  EXPECT_EQ(utf8Estrito(alto), "");
  EXPECT_EQ(utf8Estrito(baixo), "");
  // The literal is split before "b" because a hex escape swallows every hex digit that follows it.
  EXPECT_EQ(utf8Tolerante(alto), "a\xEF\xBF\xBD" "b");
  EXPECT_EQ(utf8Tolerante(baixo), "a\xEF\xBF\xBD");
}

TEST(Texto, Utf8InvalidoViraVazio) {
  EXPECT_EQ(utf16Estrito("vexora://á😀"), L"vexora://\u00e1\U0001F600");
  // Covers overlong forms, a surrogate, a cut sequence, a value above U+10FFFF and bytes that
  // cannot start a character.
  for (const char *ruim : {"\xC0\xAF", "\xE0\x80\xAF", "\xED\xA0\x80", "a\xE2\x82", "\xF4\x90\x80\x80", "\x80", "\xFF"})
    EXPECT_EQ(utf16Estrito(ruim), L"") << ruim;
}

TEST(Texto, Minusculas) {
  EXPECT_EQ(minusculas(L"ENVIAR \u00c7\u00c3O"), L"enviar \u00e7\u00e3o");
  EXPECT_EQ(minusculasAscii("PageDown \xC3\x89"), "pagedown \xC3\x89");
}

} // namespace
