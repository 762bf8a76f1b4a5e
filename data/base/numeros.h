#pragma once

// Whole-number arithmetic on figures that come from outside (file headers,
// probe outputs): rounding and sums that saturate instead of overflowing.

#include <QtGlobal>
#include <QtNumeric>
#include <cmath>
#include <limits>

namespace numeros {

// Half away from zero; beyond what a qint64 holds it stays at the edge, and
// a value that is not a number is 0.
inline qint64 arredondar(double v) {
  if (std::isnan(v)) return 0;
  const double r = std::round(v);
  // 2^63 is exact as a double; anything at or above it does not fit.
  if (r >= 9223372036854775808.0) return std::numeric_limits<qint64>::max();
  if (r <= -9223372036854775808.0) return std::numeric_limits<qint64>::min();
  return static_cast<qint64>(r);
}

// Toward zero, with the same edges: a real read from a file as a count.
inline qint64 truncar(double v) {
  if (std::isnan(v)) return 0;
  const double r = std::trunc(v);
  if (r >= 9223372036854775808.0) return std::numeric_limits<qint64>::max();
  if (r <= -9223372036854775808.0) return std::numeric_limits<qint64>::min();
  return static_cast<qint64>(r);
}

inline qint64 somar(qint64 a, qint64 b) {
  qint64 r;
  if (!qAddOverflow(a, b, &r)) return r;
  return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
}

inline qint64 multiplicar(qint64 a, qint64 b) {
  qint64 r;
  if (!qMulOverflow(a, b, &r)) return r;
  return (a < 0) != (b < 0) ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
}

} // namespace numeros
