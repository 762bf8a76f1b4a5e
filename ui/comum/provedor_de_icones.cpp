/*
 * Draws SVG icons from the resources for QML image requests, and answers which names exist. The
 * request id is split at slashes into name, colour, ground and percentage. The icon is rendered on
 * a transparent image and recoloured through its alpha; if a ground colour is given, it is then
 * centred on a disc.
 */
#include "ui/comum/provedor_de_icones.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QRegularExpression>
#include <QSvgRenderer>

#include <algorithm>

namespace {
QString caminho(const QString &nome) { return QStringLiteral(":/vexora/assets/icones/") + nome + QStringLiteral(".svg"); }
} // namespace

ProvedorDeIcones::ProvedorDeIcones() : QQuickImageProvider(QQuickImageProvider::Image) {}

bool ProvedorDeIcones::existe(const QString &nome) {
  // No slash or dot is accepted, so a name cannot point to another folder.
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
  // Shared by every call and kept for the whole run, hence the C++ ownership set below.
  static auto *um = new ConjuntoDeIcones(nullptr);
  QJSEngine::setObjectOwnership(um, QJSEngine::CppOwnership);
  return um;
}

QImage ProvedorDeIcones::requestImage(const QString &id, QSize *size, const QSize &requestedSize) {
  const QStringList partes = id.split(QLatin1Char('/'));
  // Splitting an empty id still gives one empty part, so this index exists; existe then rejects
  // the empty name.
  const QString &nome = partes[0];
  if (!existe(nome) || partes.size() > 4) return {};
  static const QRegularExpression hex(QStringLiteral("^([0-9a-fA-F]{6}|[0-9a-fA-F]{8})$"));
  const auto corDe = [&](qsizetype i, QColor padrao) {
    // A part that is absent or not valid hex falls back to the default colour instead of failing
    // the request.
    return i < partes.size() && hex.match(partes[i]).hasMatch() ? QColor(QLatin1Char('#') + partes[i]) : padrao;
  };
  const QColor cor = corDe(1, QColor(QStringLiteral("#181C25")));
  const QColor fundo = corDe(2, Qt::transparent);
  // Text that is not a number reads as 0 and so becomes 10.
  const int parte = partes.size() > 3 ? std::clamp(partes[3].toInt(), 10, 100) : 100;
  QSvgRenderer desenho(caminho(nome));
  if (!desenho.isValid()) return {};
  QSize lado = desenho.defaultSize();
  // Reports the SVG's own size, before any scaling to the request.
  if (size) *size = lado;
  // A side left unset borrows the other, so 24 by 0 fits the icon in a 24 by 24 box.
  if (requestedSize.width() > 0 || requestedSize.height() > 0)
    lado = lado.scaled(requestedSize.width() > 0 ? requestedSize.width() : requestedSize.height(),
                       requestedSize.height() > 0 ? requestedSize.height() : requestedSize.width(), Qt::KeepAspectRatio);
  // An icon is never drawn larger than a tile of the screen.
  lado = lado.boundedTo(QSize(512, 512));
  // A side of 40 at 60 percent gives an icon of 24, drawn 8 px in from the disc's edge.
  const QSize doDesenho = lado * parte / 100;
  if (doDesenho.isEmpty()) return {};
  QImage icone(doDesenho, QImage::Format_ARGB32_Premultiplied);
  icone.fill(Qt::transparent);
  QPainter p(&icone);
  p.setRenderHint(QPainter::Antialiasing);
  desenho.render(&p);
  // SourceIn keeps the alpha already drawn and replaces the colour, so smooth edges survive the
  // fill.
  p.setCompositionMode(QPainter::CompositionMode_SourceIn);
  p.fillRect(icone.rect(), cor);
  p.end();
  // Without a ground there is no disc or padding: the icon is returned at its reduced size.
  if (fundo.alpha() == 0) return icone;
  QImage imagem(lado, QImage::Format_ARGB32_Premultiplied);
  imagem.fill(Qt::transparent);
  QPainter d(&imagem);
  d.setRenderHint(QPainter::Antialiasing);
  d.setPen(Qt::NoPen);
  d.setBrush(fundo);
  d.drawEllipse(imagem.rect());
  d.drawImage((lado.width() - doDesenho.width()) / 2, (lado.height() - doDesenho.height()) / 2, icone);
  d.end();
  return imagem;
}
