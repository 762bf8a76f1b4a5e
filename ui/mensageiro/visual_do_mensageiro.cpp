/*
 * Formats colours, shortened texts and translated strings for the view models.
 */
#include "ui/mensageiro/visual_do_mensageiro.h"

#include "data/base/traducao.h"

namespace visual {

// Zero padding to eight digits keeps the alpha: 0x00FF0000 gives "#00FF0000".
QString cor(quint32 argb) { return u'#' + QStringLiteral("%1").arg(argb, 8, 16, QLatin1Char('0')).toUpper(); }

QString curto(const QString &s, int n) {
  if (s.size() <= n) return s;
  QString r = s.left(n);
  if (!r.isEmpty() && r.back().isHighSurrogate()) r.chop(1);
  return r + QStringLiteral("…");
}

QString t(const char *pt) { return traducao::traduzir(QString::fromUtf8(pt)); }

} // namespace visual
