/*
 * Loads PNG pictures from the resources for QML image requests, shrinking them while they are
 * decoded. The name is checked, the original size is read from the file, and tamanhoLido decides
 * whether a smaller size is set before the read.
 */
#include "ui/comum/provedor_de_imagens.h"

#include <QImageReader>
#include <QRegularExpression>

ProvedorDeImagens::ProvedorDeImagens() : QQuickImageProvider(QQuickImageProvider::Image) {}

QSize ProvedorDeImagens::tamanhoLido(const QSize &original, const QSize &pedido) {
  if (original.isEmpty()) return {};
  double razao = 0;
  if (pedido.width() > 0 && pedido.width() < original.width()) razao = double(pedido.width()) / original.width();
  if (pedido.height() > 0 && pedido.height() < original.height()) {
    const double r = double(pedido.height()) / original.height();
    // The smaller ratio wins so both limits hold: 800x600 asked at 400x150 gives 0.5 and 0.25, so
    // it is read at 200x150.
    if (razao == 0 || r < razao) razao = r;
  }
  // Zero means no side needs shrinking; the invalid size returned makes requestImage read at full
  // size.
  if (razao == 0) return {};
  return {qRound(original.width() * razao), qRound(original.height() * razao)};
}

QImage ProvedorDeImagens::requestImage(const QString &id, QSize *size, const QSize &requestedSize) {
  // Only a name of the program's own folder of pictures.
  static const QRegularExpression nome(QStringLiteral("^[a-z0-9_-]+$"));
  if (!nome.match(id).hasMatch()) return {};
  QImageReader leitor(QStringLiteral(":/vexora/assets/") + id + QStringLiteral(".png"), "png");
  // Named as PNG: no plugin is asked to recognise the contents.
  leitor.setAutoDetectImageFormat(false);
  const QSize original = leitor.size();
  if (size) *size = original;
  const QSize lido = tamanhoLido(original, requestedSize);
  if (lido.isValid()) leitor.setScaledSize(lido);
  return leitor.read();
}
