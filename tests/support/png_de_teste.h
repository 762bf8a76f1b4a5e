/*
 * Builds PNG bytes in memory for tests; RGB32 keeps no alpha, so a translucent colour comes out
 * opaque.
 */
#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>

// A PNG of one colour.
inline QByteArray pngDe(const QColor &cor, QSize tamanho = QSize(40, 30)) {
  QImage img(tamanho, QImage::Format_RGB32);
  img.fill(cor);
  QByteArray png;
  QBuffer b(&png);
  b.open(QIODevice::WriteOnly);
  img.save(&b, "PNG");
  return png;
}
