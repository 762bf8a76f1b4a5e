/*
 * Turns a key into a fixed palette colour and a width into a column count; for "ab", h = 97 × 31 +
 * 98 = 3105, and 3105 % 8 picks entry 1.
 */
#include "ui/comum/cartao_personalizar.h"

#include <array>

QRgb corDoIconePersonalizar(const QString &chave) {
  static constexpr std::array<QRgb, 8> paleta = {0xFF2563EB, 0xFF7C3AED, 0xFF0D9488, 0xFFD97706,
                                                 0xFFDB2777, 0xFF16A34A, 0xFF4F46E5, 0xFFDC2626};
  quint32 h = 0;
  for (const QChar c : chave) h = ((h * 31u) + c.unicode()) & 0x7FFFFFFFu;
  return paleta[h % paleta.size()];
}

int colunasDaGradePersonalizar(double largura) { return largura >= 640 ? 2 : 1; }
