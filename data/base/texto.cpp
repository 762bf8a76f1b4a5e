#include "data/base/texto.h"

#include <QRegularExpression>

namespace texto {

QString cortar(const QString &s, qsizetype limite) {
  if (limite <= 0) return {};
  if (s.size() <= limite) return s;
  qsizetype n = limite;
  if (s.at(n - 1).isHighSurrogate() && s.at(n).isLowSurrogate()) --n;
  return s.left(n);
}

QString finalDe(const QString &s, qsizetype limite) {
  if (limite <= 0) return {};
  if (s.size() <= limite) return s;
  qsizetype inicio = s.size() - limite;
  if (s.at(inicio).isLowSurrogate() && s.at(inicio - 1).isHighSurrogate()) ++inicio;
  return s.mid(inicio);
}

QString cortarCom(const QString &s, qsizetype limite, const QString &sufixo) {
  if (s.size() <= limite) return s;
  return cortar(s, limite) + sufixo;
}

namespace {

bool temControle(const QString &t) {
  for (QChar c : t) {
    const ushort u = c.unicode();
    if ((u < 0x20 && u != '\t' && u != '\n') || u == 0x7F || u == 0x9B) return true;
  }
  return false;
}

} // namespace

QString limparControlesDeTerminal(const QString &s) {
  // Most text has no control at all, and a streamed answer is cleaned on
  // every piece: skip the expressions then.
  if (!temControle(s)) return s;
  thread_local const QRegularExpression osc(QStringLiteral(R"(\x1B\].*?(?:\x07|\x1B\\))"),
                                            QRegularExpression::DotMatchesEverythingOption);
  thread_local const QRegularExpression csi(QStringLiteral(R"((?:\x1B\[|\x{9B})[0-?]*[ -/]*[@-~])"));
  thread_local const QRegularExpression conjunto(QStringLiteral(R"(\x1B[()][0-2A-Z])"));
  thread_local const QRegularExpression controles(
      QStringLiteral(R"([\x00-\x08\x0B\x0C\x0E-\x1A\x1C-\x1F\x7F])"));
  QString r = s;
  r.remove(osc);
  r.remove(csi);
  r.remove(conjunto);
  r.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  r.replace(QChar(u'\r'), QChar(u'\n'));
  r.remove(controles);
  return r;
}

quint32 fnv1a(const QString &s) {
  quint32 h = 2166136261u;
  for (QChar c : s) {
    h ^= c.unicode();
    h *= 16777619u;
  }
  return h;
}

} // namespace texto
