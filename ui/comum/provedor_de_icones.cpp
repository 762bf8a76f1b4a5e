#include "ui/comum/provedor_de_icones.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QRegularExpression>
#include <QSvgRenderer>

namespace {
QString caminho(const QString &nome) { return QStringLiteral(":/vexora/assets/icones/") + nome + QStringLiteral(".svg"); }
} // namespace

ProvedorDeIcones::ProvedorDeIcones() : QQuickImageProvider(QQuickImageProvider::Image) {}

bool ProvedorDeIcones::existe(const QString &nome) {
  static const QRegularExpression valido(QStringLiteral("^[a-zA-Z0-9_-]+$"));
  return valido.match(nome).hasMatch() && QFile::exists(caminho(nome));
}

QStringList ProvedorDeIcones::nomes() {
  QStringList r;
  for (const QString &f : QDir(QStringLiteral(":/vexora/assets/icones")).entryList({QStringLiteral("*.svg")}, QDir::Files, QDir::Name))
    r << f.chopped(4);
  return r;
}

ConjuntoDeIcones *ConjuntoDeIcones::create(QQmlEngine *, QJSEngine *) {
  static auto *um = new ConjuntoDeIcones(nullptr);
  QJSEngine::setObjectOwnership(um, QJSEngine::CppOwnership);
  return um;
}

QImage ProvedorDeIcones::requestImage(const QString &id, QSize *size, const QSize &requestedSize) {
  const qsizetype barra = id.indexOf(QLatin1Char('/'));
  const QString nome = barra < 0 ? id : id.left(barra);
  if (!existe(nome)) return {};
  QColor cor(QStringLiteral("#181C25"));
  if (barra >= 0) {
    static const QRegularExpression hex(QStringLiteral("^([0-9a-fA-F]{6}|[0-9a-fA-F]{8})$"));
    const QString pedida = id.mid(barra + 1);
    if (hex.match(pedida).hasMatch()) cor = QColor(QLatin1Char('#') + pedida);
  }
  QSvgRenderer desenho(caminho(nome));
  if (!desenho.isValid()) return {};
  QSize lado = desenho.defaultSize();
  if (size) *size = lado;
  if (requestedSize.width() > 0 || requestedSize.height() > 0)
    lado = lado.scaled(requestedSize.width() > 0 ? requestedSize.width() : requestedSize.height(),
                       requestedSize.height() > 0 ? requestedSize.height() : requestedSize.width(), Qt::KeepAspectRatio);
  // An icon is never drawn larger than a tile of the screen.
  lado = lado.boundedTo(QSize(512, 512));
  QImage imagem(lado, QImage::Format_ARGB32_Premultiplied);
  imagem.fill(Qt::transparent);
  QPainter p(&imagem);
  p.setRenderHint(QPainter::Antialiasing);
  desenho.render(&p);
  p.setCompositionMode(QPainter::CompositionMode_SourceIn);
  p.fillRect(imagem.rect(), cor);
  p.end();
  return imagem;
}
