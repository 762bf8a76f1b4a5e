/*
 * Decides by code point which characters leave no visible mark, and rewrites those as escapes,
 * leaving the rest of the text as it was.
 */
#include "data/base/caracteres_invisiveis.h"

namespace texto {

bool invisivel(char32_t c) {
  if (c == U'\n' || c == U'\t') return false;
  if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return true;
  const QChar::Category cat = QChar::category(c);
  return cat == QChar::Other_Format || cat == QChar::Separator_Line || cat == QChar::Separator_Paragraph ||
         c == 0x00AD || c == 0x034F || c == 0x115F || c == 0x1160 || c == 0x3164 || (c >= 0xFE00 && c <= 0xFE0F) ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x00A0 || c == 0x202F || c == 0x205F || c == 0x3000;
}

namespace {

QString codigo(char32_t c) {
  if (c == U'\r') return QStringLiteral("\\r");
  // Upper-casing the digits also changes the prefix, which is then put back: 0x1B goes "\x1b",
  // "\X1B", "\x1B".
  if (c < 0x80) return QStringLiteral("\\x%1").arg(uint(c), 2, 16, QLatin1Char('0')).toUpper().replace(QLatin1String("\\X"), QLatin1String("\\x"));
  return QStringLiteral("\\u{%1}").arg(uint(c), 4, 16, QLatin1Char('0')).toUpper().replace(QLatin1String("\\U"), QLatin1String("\\u"));
}

} // namespace

QString invisiveisComoCodigos(const QString &s) {
  QString r;
  // UCS-4 keeps a character beyond U+FFFF whole instead of as two surrogates.
  for (char32_t c : s.toUcs4()) {
    if (invisivel(c)) r += codigo(c);
    else r += QString::fromUcs4(&c, 1);
  }
  return r;
}

} // namespace texto
