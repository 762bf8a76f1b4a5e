#pragma once

#include <QColor>
#include <algorithm>
#include <cmath>

// The contrast ratio of two colours as accessibility guidelines measure it:
// 1 for the same colour, 21 for black on white; body text needs 4.5.
inline double contraste(const QColor &a, const QColor &b) {
  const auto canal = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
  const auto luz = [&](const QColor &c) {
    return 0.2126 * canal(c.redF()) + 0.7152 * canal(c.greenF()) + 0.0722 * canal(c.blueF());
  };
  const double x = luz(a), y = luz(b);
  return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}
