/*
 * Turns TeX into pictures for the rich text view. endereco() packs the formula, size, colour and
 * mode into an image address; the provider answers each request with a response that unpacks it
 * through lerEndereco(), asks Realcador for the SVG and paints it, or paints the TeX source when
 * that fails. Once the image is stored, the response reports to FormulasProntas, which gathers
 * reports into one change of its version so paragraphs can lay out again.
 */
#include "ui/mensagem/formulas.h"

#include "ui/mensagem/realce.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPointer>
#include <QQuickTextureFactory>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QTimer>
#include <utility>

namespace formulas {

QString endereco(const QString &tex, bool exibida, const EstiloMd &estilo) {
  const int px = estilo.compacta ? 14 : 15;
  const QString cor = estilo.escuro ? QStringLiteral("e3e6ed") : QStringLiteral("181c25");
  // The URL-safe alphabet has no "/", so the TeX stays one segment and lerEndereco() can split on
  // slashes.
  const QByteArray b = tex.toUtf8().toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
  return QStringLiteral("image://formula/%1/%2/%3/").arg(px).arg(cor).arg(exibida ? u'd' : u'i') + QString::fromLatin1(b);
}

// Takes the part after the provider's name: "15/e3e6ed/i/eA" gives 15 px, that colour, inline mode
// and the TeX "x".
std::optional<Pedido> lerEndereco(const QString &id) {
  const QStringList p = id.split(u'/');
  if (p.size() != 4) return std::nullopt;
  Pedido r;
  bool ok = false;
  r.px = p[0].toInt(&ok);
  if (!ok || r.px < 6 || r.px > 96) return std::nullopt;
  r.cor = QColor(u'#' + p[1]);
  if (!r.cor.isValid()) return std::nullopt;
  r.exibida = p[2] == u"d";
  const auto b = QByteArray::fromBase64Encoding(p[3].toLatin1(), QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
  if (!b) return std::nullopt;
  r.tex = QString::fromUtf8(*b);
  if (r.tex.isEmpty() || r.tex.size() > Realcador::maiorFormula) return std::nullopt;
  return r;
}

QSizeF tamanhoEmEx(const QString &svg) {
  // The whitespace before the name keeps "stroke-width" from matching. A size in another unit
  // gives an empty result, which makes desenhar() return a null image.
  static const QRegularExpression largura(QStringLiteral(R"x(<svg[^>]*\swidth="([0-9.]+)ex")x"));
  static const QRegularExpression altura(QStringLiteral(R"x(<svg[^>]*\sheight="([0-9.]+)ex")x"));
  const auto l = largura.match(svg), a = altura.match(svg);
  if (!l.hasMatch() || !a.hasMatch()) return {};
  return {l.captured(1).toDouble(), a.captured(1).toDouble()};
}

QImage desenhar(const QString &svg, const QColor &cor, int px, qreal escala) {
  const QSizeF ex = tamanhoEmEx(svg);
  if (ex.isEmpty()) return {};
  // A formula wider than a page of text is drawn smaller, never huge.
  const QSizeF tamanho = (ex * (px * 0.5)).boundedTo(QSizeF(4000, 2000));
  QString pintado = svg;
  pintado.replace(QStringLiteral("currentColor"), cor.name());
  QSvgRenderer r(pintado.toUtf8());
  if (!r.isValid()) return {};
  // At 15 px an SVG of 4ex by 2ex measures 30 by 15 points, so 30 by 15 pixels at scale 1 and 60
  // by 30 at scale 2. At least one pixel is kept each way.
  QImage img((tamanho * escala).toSize().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  img.setDevicePixelRatio(escala);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  r.render(&p, QRectF(QPointF(0, 0), tamanho));
  p.end();
  return img;
}

} // namespace formulas

namespace {

// The TeX source itself, when MathJax cannot draw it.
QImage textoDaFormula(const formulas::Pedido &p) {
  QFont f(QStringLiteral("monospace"));
  f.setPixelSize(p.px);
  const QFontMetrics m(f);
  const QString t = p.tex.left(200);
  QImage img(QSize(m.horizontalAdvance(t) + 4, m.height()), QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  QPainter pintor(&img);
  pintor.setFont(f);
  pintor.setPen(p.cor);
  pintor.drawText(QPointF(2, m.ascent()), t);
  return img;
}

class RespostaDaFormula : public QQuickImageResponse {
public:
  explicit RespostaDaFormula(const QString &id) {
    const auto pedido = formulas::lerEndereco(id);
    if (!pedido) {
      _erro = QStringLiteral("endereço de fórmula inválido");
      // Queued because the constructor is still running: nobody can have connected to the signal
      // yet.
      QMetaObject::invokeMethod(this, &QQuickImageResponse::finished, Qt::QueuedConnection);
      return;
    }
    QPointer<RespostaDaFormula> eu(this);
    const formulas::Pedido p = *pedido;
    // Drawn on the worker that made the SVG; the answer is told from there.
    Realcador::instance().formulaDoCache(p.tex, p.exibida).then([eu, p](const ResultadoDaFormula &r) {
      // At one pixel per point: the rich text view lays an image out by its
      // pixels, whatever its pixel ratio.
      QImage img = r.ok ? formulas::desenhar(r.svg, p.cor, p.px, 1.0) : QImage();
      // Covers both a failed conversion and an SVG that could not be drawn, so neither ends in an
      // error.
      if (img.isNull()) img = textoDaFormula(p);
      if (!eu) return;
      QMetaObject::invokeMethod(eu.data(), [eu, img] {
        if (!eu) return;
        // Stored before finished() is emitted, since textureFactory() hands out whatever is here
        // from then on.
        eu->_imagem = img;
        Q_EMIT eu->finished();
        FormulasProntas::instance().contar();
      }, Qt::QueuedConnection);
    });
  }
  QQuickTextureFactory *textureFactory() const override { return QQuickTextureFactory::textureFactoryForImage(_imagem); }
  QString errorString() const override { return _erro; }

private:
  QImage _imagem;
  QString _erro;
};

} // namespace

std::atomic<int> ProvedorDeFormulas::desenhadas{0};

FormulasProntas &FormulasProntas::instance() {
  static FormulasProntas *f = new FormulasProntas;
  return *f;
}

FormulasProntas *FormulasProntas::create(QQmlEngine *, QJSEngine *) {
  // Without this the QML engine could delete the object that C++ keeps using through instance().
  QJSEngine::setObjectOwnership(&instance(), QJSEngine::CppOwnership);
  return &instance();
}

void FormulasProntas::contar() {
  // A burst of formulas lays the text out again once.
  QMetaObject::invokeMethod(this, [this] {
    // Only the first report of a burst starts the timer. Three reports within 16 ms add 3 to
    // desenhadas but raise the version once; zeroing the count lets the next report start a new
    // timer.
    if (_porMostrar++ > 0) return;
    QTimer::singleShot(16, this, [this] {
      ProvedorDeFormulas::desenhadas += std::exchange(_porMostrar, 0);
      ++_versao;
      Q_EMIT mudou();
    });
  }, Qt::QueuedConnection);
}

ProvedorDeFormulas::ProvedorDeFormulas() { (void)Realcador::instance(); }

QQuickImageResponse *ProvedorDeFormulas::requestImageResponse(const QString &id, const QSize &) {
  return new RespostaDaFormula(id);
}
