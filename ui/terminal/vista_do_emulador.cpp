/*
 * Shows an Emulador's cell grid as a Qt Quick item. A change signal from the emulator goes to
 * _agendar, which asks for a repaint; updatePaintNode then has paint draw the visible lines into
 * an image that becomes a texture. In the other direction, key presses and committed input-method
 * text go to the emulator, and the item's size becomes its column and row count. _rolagem counts
 * lines back from the end of the buffer. Painting, celulaEm and centroDaCelula derive the first
 * visible line from it with the same formula, which has to stay identical in all three.
 */
#include "ui/terminal/vista_do_emulador.h"

#include "core/terminal/emulador.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QCursor>
#include <QQuickWindow>
#include <QSGSimpleTextureNode>
#include <QPainter>
#include <QTimer>

namespace {
// The order of cores matters: paint takes entry n + 8 as the bold counterpart of entry n for n
// from 0 to 7.
struct Paleta {
  QRgb cursor, selecao, frente, fundo;
  QRgb cores[16];
};
// ARGB, as the panel's palettes give them.
const Paleta kEscura = {0xAAAEAFAD, 0xAAAEAFAD, 0xFFCCCCCC, 0xFF1E1E1E,
                        {0xFF000000, 0xFFCD3131, 0xFF0DBC79, 0xFFE5E510, 0xFF2472C8, 0xFFBC3FBC, 0xFF11A8CD, 0xFFE5E5E5,
                         0xFF666666, 0xFFF14C4C, 0xFF23D18B, 0xFFF5F543, 0xFF3B8EEA, 0xFFD670D6, 0xFF29B8DB, 0xFFFFFFFF}};
const Paleta kClara = {0xFF1F2937, 0x332563EB, 0xFF1F2937, 0xFFFAFAFA,
                       {0xFF2E3436, 0xFFCC0000, 0xFF16A34A, 0xFFB45309, 0xFF2563EB, 0xFF75507B, 0xFF0E7490, 0xFFD3D7CF,
                        0xFF6B7280, 0xFFEF2929, 0xFF22C55E, 0xFFD97706, 0xFF3B82F6, 0xFFAD7FA8, 0xFF06B6D4, 0xFFEEEEEC}};

// A negative v stands for the default colour passed in padrao. Otherwise v is a direct colour when
// rgb is set, or a palette index, masked so that it stays within the 16 entries.
QColor cor(qint32 v, bool rgb, QRgb padrao, const Paleta &p) {
  if (v < 0) return QColor::fromRgba(padrao);
  if (rgb) return QColor::fromRgba(QRgb(quint32(v)));
  return QColor::fromRgba(p.cores[v & 15]);
}
} // namespace

VistaDoEmulador::VistaDoEmulador(QQuickItem *parent) : QQuickItem(parent) {
  setFlag(ItemHasContents, true);
  setAcceptedMouseButtons(Qt::LeftButton);
  setFlag(ItemAcceptsInputMethod, true);
  setFlag(ItemIsFocusScope, false);
  setActiveFocusOnTab(true);
  setCursor(QCursor(Qt::IBeamCursor));
  // The timer has to be running before the first _agendar, which reads its elapsed time.
  _ultima.start();
}

QObject *VistaDoEmulador::emulador() const { return _emu; }

void VistaDoEmulador::setEmulador(QObject *e) {
  // An object of another type casts to null and leaves the view without an emulator, the same as
  // passing null.
  auto *emu = qobject_cast<Emulador *>(e);
  if (emu == _emu) return;
  // Without this the previous emulator would go on scheduling repaints of a view that no longer
  // shows it.
  if (_emu) _emu->disconnect(this);
  _emu = emu;
  if (_emu) connect(_emu, &Emulador::mudou, this, &VistaDoEmulador::_agendar);
  // The new emulator gets the current size at once; geometryChange would not run until the item is
  // next resized.
  _ajustarTamanho();
  update();
  Q_EMIT emuladorMudou();
}

void VistaDoEmulador::setEscuro(bool e) {
  if (e == _escuro) return;
  _escuro = e;
  update();
  Q_EMIT escuroMudou();
}

void VistaDoEmulador::setRolagem(int r) {
  // The value is held between 0, the live end of the output, and the emulator's scrollback length:
  // with 120 lines of scrollback, asking for 500 gives 120. Without an emulator it can only be 0.
  const int maximo = _emu ? _emu->linhasDaRolagem() : 0;
  r = std::clamp(r, 0, maximo);
  if (r == _rolagem) return;
  _rolagem = r;
  update();
  Q_EMIT rolagemMudou();
}

// Output may arrive in thousands of pieces a second: the screen is drawn at
// most every 60 ms.
void VistaDoEmulador::_agendar() {
  // One timer at a time: changes that arrive while it is pending are covered by the repaint it
  // will request.
  if (_pendente) return;
  _pendente = true;
  const qint64 passou = _ultima.elapsed();
  // The wait is what remains of the interval since the last request: 45 ms after it the timer
  // waits 15 ms, and after 60 ms or more it fires on the next pass of the event loop.
  QTimer::singleShot(passou >= kIntervaloMs ? 0 : int(kIntervaloMs - passou), this, [this] {
    _pendente = false;
    _ultima.restart();
    update();
  });
}

QFont VistaDoEmulador::_fonte() const {
  // The system's fixed-pitch family first ("monospace" is an alias Qt does
  // not resolve inside a family list), then the usual terminal faces; emoji
  // and symbols come by Qt's own fallback, never ahead of the digits.
  static const QStringList familias = [] {
    QStringList f{QFontDatabase::systemFont(QFontDatabase::FixedFont).family()};
    f << QStringLiteral("Menlo") << QStringLiteral("Monaco") << QStringLiteral("Consolas") << QStringLiteral("Liberation Mono")
      << QStringLiteral("Courier New") << QStringLiteral("Noto Sans Mono CJK SC") << QStringLiteral("Noto Sans Mono CJK TC")
      << QStringLiteral("Noto Sans Mono CJK KR") << QStringLiteral("Noto Sans Mono CJK JP")
      << QStringLiteral("Noto Sans Mono CJK HK") << QStringLiteral("monospace");
    return f;
  }();
  QFont f;
  f.setFamilies(familias);
  f.setStyleHint(QFont::Monospace);
  f.setFixedPitch(true);
  f.setPixelSize(13);
  return f;
}

QSizeF VistaDoEmulador::_celula() const {
  // Painting, sizing and hit testing all take the cell from here, so they agree on the grid. The
  // lower bound of 1 keeps the divisions by width and height from dividing by zero.
  const QFontMetricsF m(_fonte());
  return QSizeF(std::max(1.0, m.horizontalAdvance(QLatin1Char('M'))), std::max(1.0, m.height() * 1.2));
}

void VistaDoEmulador::_ajustarTamanho() {
  if (!_emu || width() <= 0 || height() <= 0) return;
  const QSizeF c = _celula();
  // The margin is taken off both sides: a width of 656 with cells 8 wide gives (656 - 16) / 8 = 80
  // columns. Fractions are dropped, so a partial cell is not counted.
  const int colunas = int((width() - 2 * kMargem) / c.width());
  const int linhas = int((height() - 2 * kMargem) / c.height());
  // A few columns are a panel still opening or a layout not yet settled:
  // text written at that width would stay cut to it.
  if (colunas < kMinimoDeColunas || linhas < kMinimoDeLinhas) return;
  _emu->redimensionar(colunas, linhas);
}

void VistaDoEmulador::geometryChange(const QRectF &novo, const QRectF &antigo) {
  QQuickItem::geometryChange(novo, antigo);
  if (novo.size() != antigo.size()) _ajustarTamanho();
}

QPoint VistaDoEmulador::celulaEm(qreal x, qreal y) const {
  if (!_emu) return {-1, -1};
  const QSizeF c = _celula();
  const int linhaNaTela = int((y - kMargem) / c.height());
  const int coluna = int((x - kMargem) / c.width());
  const int primeira = std::max(0, _emu->linhasDoBuffer() - _emu->linhas() - _rolagem);
  return {coluna, primeira + linhaNaTela};
}

QPointF VistaDoEmulador::centroDaCelula(int linha, int coluna) const {
  if (!_emu) return {};
  const QSizeF c = _celula();
  const int primeira = std::max(0, _emu->linhasDoBuffer() - _emu->linhas() - _rolagem);
  return {kMargem + (coluna + 0.5) * c.width(), kMargem + (linha - primeira + 0.5) * c.height()};
}

void VistaDoEmulador::paint(QPainter *p) {
  const Paleta &pal = _escuro ? kEscura : kClara;
  // This fill must come first: the image from updatePaintNode starts with undefined pixels, and
  // cells with the default background are not filled again below.
  p->fillRect(QRectF(0, 0, width(), height()), QColor::fromRgba(pal.fundo));
  ++_pinturas;
  Q_EMIT pintou();
  if (!_emu) return;
  const QFont base = _fonte();
  const QSizeF c = _celula();
  const QFontMetricsF m(base);
  const int linhas = _emu->linhas(), colunas = _emu->colunas();
  const int primeira = std::max(0, _emu->linhasDoBuffer() - linhas - _rolagem);
  p->setFont(base);
  bool negrito = false, italico = false, sublinhado = false;
  for (int r = 0; r < linhas; ++r) {
    const int linha = primeira + r;
    const qreal y = kMargem + r * c.height();
    for (int col = 0; col < colunas; ++col) {
      const CelulaDoTerminal a = _emu->celula(linha, col);
      QColor frente = cor(a.fg, a.fgRgb, pal.frente, pal);
      QColor fundo = cor(a.bg, a.bgRgb, pal.fundo, pal);
      // Bold text in indexed colours 0 to 7 takes the brighter entry, so 1 becomes 9. Direct and
      // default colours stay as they are.
      if (a.negrito && !a.fgRgb && a.fg >= 0 && a.fg < 8) frente = QColor::fromRgba(pal.cores[a.fg + 8]);
      // The swap comes after both colours are resolved, so inverse text also works on a cell that
      // uses the defaults.
      if (a.inverso) std::swap(frente, fundo);
      const QRectF area(kMargem + col * c.width(), y, a.largura * c.width(), c.height());
      if (a.bg >= 0 || a.inverso) p->fillRect(area, fundo);
      if (a.ch > 32) {
        // The painter's font is replaced only when the style differs from the last drawn
        // character's, which spares building a font for each cell.
        if (a.negrito != negrito || a.italico != italico || a.sublinhado != sublinhado) {
          negrito = a.negrito;
          italico = a.italico;
          sublinhado = a.sublinhado;
          QFont f = base;
          f.setBold(negrito);
          f.setItalic(italico);
          f.setUnderline(sublinhado);
          p->setFont(f);
        }
        p->setPen(frente);
        // drawText takes the baseline. The cell is 1.2 times the font height, and half of the
        // spare height goes above the text.
        p->drawText(QPointF(area.left(), y + (c.height() - m.height()) / 2 + m.ascent()), QString::fromUcs4(&a.ch, 1));
      }
      // A double-width character covers the next column too, so that column is skipped and does
      // not paint over its right half.
      if (a.largura == 2) ++col;
    }
  }
  // The cursor's position is relative to the live screen, so it would land on the wrong line while
  // scrolled back.
  if (_rolagem == 0 && _emu->cursorVisivel()) {
    const QRectF cur(kMargem + _emu->cursorColuna() * c.width(), kMargem + _emu->cursorLinha() * c.height(), c.width(),
                     c.height());
    QColor k = QColor::fromRgba(pal.cursor);
    if (!hasActiveFocus()) {
      p->setPen(k);
      // Without focus the cursor is an outline; the half-pixel inset keeps the pen's stroke inside
      // the cell.
      p->drawRect(cur.adjusted(0.5, 0.5, -0.5, -0.5));
    } else {
      p->fillRect(cur, k);
    }
  }
}

void VistaDoEmulador::keyPressEvent(QKeyEvent *e) {
  // Shift+Tab leaves the terminal; every other key is the shell's.
  if (!_emu || e->key() == Qt::Key_Backtab) {
    e->ignore();
    return;
  }
  setRolagem(0);
  _emu->tecla(e->key(), e->modifiers(), e->text());
  e->accept();
}

void VistaDoEmulador::inputMethodEvent(QInputMethodEvent *e) {
  // Only committed text is sent; text still being composed is not.
  if (_emu && !e->commitString().isEmpty()) _emu->digitar(e->commitString());
  e->accept();
}

void VistaDoEmulador::mousePressEvent(QMouseEvent *e) {
  forceActiveFocus(Qt::MouseFocusReason);
  // An unaccepted press would go to another item, and the release that reports the tap would not
  // arrive here.
  e->accept();
}

void VistaDoEmulador::mouseReleaseEvent(QMouseEvent *e) {
  const QPoint c = celulaEm(e->position().x(), e->position().y());
  // The point holds column in x and line in y, while the signal takes line first. Taps below the
  // last buffer line are dropped.
  if (_emu && c.y() >= 0 && c.y() < _emu->linhasDoBuffer() && c.x() >= 0) Q_EMIT tocou(c.y(), c.x());
  e->accept();
}

void VistaDoEmulador::wheelEvent(QWheelEvent *e) {
  // A usual wheel notch is 120 units, which makes three lines; turning up goes towards older
  // output.
  const int passos = e->angleDelta().y() / 40;
  setRolagem(_rolagem + passos);
  e->accept();
}

// The screen is painted into an image, handed to the scene graph as one
// texture.
QSGNode *VistaDoEmulador::updatePaintNode(QSGNode *velho, UpdatePaintNodeData *) {
  auto *no = static_cast<QSGSimpleTextureNode *>(velho);
  if (width() <= 0 || height() <= 0 || !window()) {
    delete no;
    return nullptr;
  }
  const qreal dpr = window()->effectiveDevicePixelRatio();
  // The image is in device pixels, so an 800 by 600 item at a ratio of 1.5 gets 1200 by 900, while
  // paint goes on working in item units.
  QImage img(QSize(int(width() * dpr), int(height() * dpr)), QImage::Format_ARGB32_Premultiplied);
  img.setDevicePixelRatio(dpr);
  {
    // The enclosing scope ends the painter before the image is read for the texture.
    QPainter p(&img);
    paint(&p);
  }
  if (!no) {
    no = new QSGSimpleTextureNode;
    // As owner, the node deletes its old texture when a new one is set; otherwise each repaint
    // would leave one behind.
    no->setOwnsTexture(true);
  }
  no->setTexture(window()->createTextureFromImage(img));
  no->setRect(boundingRect());
  return no;
}
