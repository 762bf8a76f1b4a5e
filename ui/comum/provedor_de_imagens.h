#pragma once

#include <QQuickImageProvider>

// The program's own pictures as "image://vexora/<name>", read from
// ":/vexora/assets/<name>.png". An Image over a file first has Qt Quick
// list every image format it could read, which loads every format plugin
// and its libraries (TIFF, WebP, MNG...) with the first picture of the
// start; a PNG needs none of them.
class ProvedorDeImagens : public QQuickImageProvider {
public:
  ProvedorDeImagens();
  QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;

  // The size a picture is read at: only ever smaller, keeping its shape, to
  // fit the asked width and height (either may be unset), as Qt Quick reads
  // a file.
  static QSize tamanhoLido(const QSize &original, const QSize &pedido);
};
