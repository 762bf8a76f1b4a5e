/*
 * Shortens text without splitting a character pair and computes a 32-bit hash.
 */
#include "data/texto.h"

namespace texto {

QString cortar(const QString &s, qsizetype limite) {
  if (limite <= 0) return {};
  if (s.size() <= limite) return s;
  qsizetype n = limite;
  // Cutting between the halves of a surrogate pair would leave a broken character.
  if (s.at(n - 1).isHighSurrogate() && s.at(n).isLowSurrogate()) --n;
  return s.left(n);
}

QString cortarCom(const QString &s, qsizetype limite, const QString &sufixo) {
  if (s.size() <= limite) return s;
  return cortar(s, limite) + sufixo;
}

quint32 fnv1a(const QString &s) {
  quint32 h = 2166136261u;
  for (QChar c : s) {
    // Mixes whole UTF-16 units, not bytes.
    h ^= c.unicode();
    h *= 16777619u;
  }
  return h;
}

} // namespace texto
