#include "ui/comum/teclado_da_janela.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QQuickWindow>

namespace {

bool ehTextoEditavel(QQuickItem *i) {
  return (i->inherits("QQuickTextEdit") || i->inherits("QQuickTextInput")) && !i->property("readOnly").toBool();
}

QQuickItem *itemDe(QObject *o, const char *nome) {
  return o ? o->property(nome).value<QQuickItem *>() : nullptr;
}

// A control reached by the keyboard comes into sight in every list and pane
// it scrolls in, innermost first; Qt Quick leaves it where it is, out of view.
void trazerAVista(QQuickItem *item) {
  constexpr qreal folga = 8;
  QQuickItem *alvo = item;
  for (QQuickItem *p = item->parentItem(); p; p = p->parentItem()) {
    if (!p->inherits("QQuickFlickable")) continue;
    auto *conteudo = itemDe(p, "contentItem");
    if (!conteudo || !conteudo->isAncestorOf(alvo)) continue;
    const QRectF r = alvo->mapRectToItem(conteudo, QRectF(0, 0, alvo->width(), alvo->height()));
    const qreal y = p->property("contentY").toReal(), h = p->height();
    const qreal minimo = p->property("originY").toReal();
    const qreal maximo = qMax(minimo, minimo + p->property("contentHeight").toReal() - h);
    qreal novo = y;
    if (r.height() + 2 * folga >= h || r.top() < y) novo = r.top() - folga;
    else if (r.bottom() > y + h) novo = r.bottom() - h + folga;
    novo = qBound(minimo, novo, maximo);
    if (!qFuzzyCompare(novo + 1, y + 1)) p->setProperty("contentY", novo);
    alvo = p;
  }
}

} // namespace

TecladoDaJanela::TecladoDaJanela(QObject *parent) : QObject(parent) {}

TecladoDaJanela::~TecladoDaJanela() { definirJanela(nullptr); }

bool TecladoDaJanela::recebeAnel(QQuickItem *item, bool modoTeclado) {
  if (!item || !item->window() || !item->isVisible() || item == item->window()->contentItem()) return false;
  // A popup's own frame takes the focus when it opens: its controls get the ring.
  if (item->inherits("QQuickPopupItem") || item->inherits("QQuickOverlay")) return false;
  if (ehTextoEditavel(item)) return true;
  if (!modoTeclado) return false;
  if (item->inherits("QQuickControl")) return item->property("focusPolicy").toInt() & Qt::TabFocus;
  return item->activeFocusOnTab();
}

void TecladoDaJanela::definirJanela(QObject *objeto) {
  auto *janela = qobject_cast<QQuickWindow *>(objeto);
  if (janela == _janela) return;
  for (const auto &l : std::as_const(_ligacoes)) disconnect(l);
  _ligacoes.clear();
  if (_janela) _janela->removeEventFilter(this);
  _janela = janela;
  Q_EMIT janelaMudou();
  if (!janela) return;
  janela->installEventFilter(this);
  _ligacoes << connect(janela, &QQuickWindow::activeFocusItemChanged, this, [this] {
    QQuickItem *foco = _janela ? _janela->activeFocusItem() : nullptr;
    if (_teclado && recebeAnel(foco, true)) trazerAVista(foco);
    atualizar();
  });
  // The focused item moves with its list or page: followed frame by frame.
  _ligacoes << connect(janela, &QQuickWindow::afterAnimating, this, [this] {
    if (_mostrar) atualizar();
  });
  atualizar();
}

bool TecladoDaJanela::eventFilter(QObject *alvo, QEvent *evento) {
  // Input only, before the guard is read: ~QWindow still sends its hide
  // through here after the QQuickWindow part is gone, and reading the guard
  // then casts to a type the object no longer has.
  const auto tipo = evento->type();
  if (tipo != QEvent::KeyPress && tipo != QEvent::MouseButtonPress && tipo != QEvent::MouseButtonRelease &&
      tipo != QEvent::TouchBegin)
    return false;
  if (alvo != _janela) return false;
  switch (evento->type()) {
  case QEvent::KeyPress: {
    auto *e = static_cast<QKeyEvent *>(evento);
    if (!_teclado) {
      _teclado = true;
      atualizar();
    }
    return tratarTecla(e);
  }
  // The press may be taken by the overlay's own filter (a drawer's edge):
  // the release says the mouse is in use as well.
  case QEvent::MouseButtonPress:
  case QEvent::MouseButtonRelease:
  case QEvent::TouchBegin:
    if (_teclado) {
      _teclado = false;
      atualizar();
    }
    break;
  default:
    break;
  }
  return false;
}

bool TecladoDaJanela::tratarTecla(QKeyEvent *e) {
  QQuickItem *foco = _janela ? _janela->activeFocusItem() : nullptr;
  if (!foco || !foco->isEnabled()) return false;
  const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;

  if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && mods == Qt::NoModifier &&
      foco->inherits("QQuickAbstractButton")) {
    // Pressed as Space presses it: a switch toggles, a menu entry acts.
    if (!e->isAutoRepeat()) {
      QKeyEvent aperto(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
      QCoreApplication::sendEvent(foco, &aperto);
      QKeyEvent solta(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
      if (foco) QCoreApplication::sendEvent(foco, &solta);
    }
    return true;
  }

  // A text area keeps Tab for moving on, as every other field does; a tab
  // character is typed with Ctrl+Tab.
  if (!foco->inherits("QQuickTextEdit")) return false;
  // A field whose suggestions are open takes Tab as their choice.
  if (e->key() == Qt::Key_Tab && mods == Qt::NoModifier && foco->property("tabEscolhe").toBool()) return false;
  const bool tab = e->key() == Qt::Key_Tab;
  const bool adiante = tab && mods == Qt::NoModifier;
  const bool atras = (e->key() == Qt::Key_Backtab && (mods & ~Qt::ShiftModifier) == Qt::NoModifier) ||
                     (tab && mods == Qt::ShiftModifier);
  if (adiante || atras) {
    QQuickItem *proximo = foco->nextItemInFocusChain(adiante);
    if (proximo && proximo != foco) proximo->forceActiveFocus(adiante ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
  }
  if (tab && mods == Qt::ControlModifier) {
    if (foco->property("readOnly").toBool()) return true;
    const int inicio = foco->property("selectionStart").toInt(), fim = foco->property("selectionEnd").toInt();
    if (fim > inicio) QMetaObject::invokeMethod(foco, "remove", Q_ARG(int, inicio), Q_ARG(int, fim));
    QMetaObject::invokeMethod(foco, "insert", Q_ARG(int, foco->property("cursorPosition").toInt()),
                              Q_ARG(QString, QStringLiteral("\t")));
    return true;
  }
  return false;
}

void TecladoDaJanela::atualizar() {
  QQuickItem *foco = _janela ? _janela->activeFocusItem() : nullptr;
  bool mostrar = recebeAnel(foco, _teclado);
  QRectF r;
  qreal raio = 0;
  if (mostrar) {
    QQuickItem *alvo = itemDe(foco, "anelDoFoco");
    if (!alvo || !alvo->isVisible()) alvo = foco;
    r = alvo->mapRectToScene(QRectF(0, 0, alvo->width(), alvo->height()));
    // Cut by the lists and panes it scrolls in.
    for (QQuickItem *p = alvo->parentItem(); p && !r.isEmpty(); p = p->parentItem())
      if (p->clip()) r = r.intersected(p->mapRectToScene(QRectF(0, 0, p->width(), p->height())));
    QQuickItem *fundo = itemDe(alvo, "background");
    const QVariant v = alvo->property("radius").isValid() ? alvo->property("radius")
                                                           : fundo ? fundo->property("radius") : QVariant();
    raio = qMin(v.toReal(), qMin(r.width(), r.height()) / 2);
    mostrar = !r.isEmpty();
  }
  if (mostrar == _mostrar && r == _anel && raio == _raio) return;
  _mostrar = mostrar;
  _anel = r;
  _raio = raio;
  Q_EMIT anelMudou();
}
