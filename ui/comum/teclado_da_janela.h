#pragma once

#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRectF>
#include <QtQml/qqmlregistration.h>

// What the keyboard does alike on every screen of a window: Enter and Return
// press the focused button (Qt answers only Space), Tab and Shift+Tab leave a
// text area (Ctrl+Tab types a tab there), a control the keyboard reaches is
// scrolled into sight, and the focused control is ringed while the keyboard
// is in use, and a field being typed in always.
// One per window (AnelDeFoco draws the ring in the overlay, over popups too);
// `x`, `y`, `largura` and `altura` are the ring's rectangle in window
// coordinates.
// A focusable item may name another item to ring (`anelDoFoco`), such as the
// card a text area sits in.
class TecladoDaJanela : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QObject *janela READ janela WRITE definirJanela NOTIFY janelaMudou)
  Q_PROPERTY(bool mostrarAnel READ mostrarAnel NOTIFY anelMudou)
  Q_PROPERTY(double x READ x NOTIFY anelMudou)
  Q_PROPERTY(double y READ y NOTIFY anelMudou)
  Q_PROPERTY(double largura READ largura NOTIFY anelMudou)
  Q_PROPERTY(double altura READ altura NOTIFY anelMudou)
  Q_PROPERTY(double raio READ raio NOTIFY anelMudou)
  Q_PROPERTY(bool modoTeclado READ modoTeclado NOTIFY anelMudou)

public:
  explicit TecladoDaJanela(QObject *parent = nullptr);
  ~TecladoDaJanela() override;

  QObject *janela() const { return _janela; }
  void definirJanela(QObject *janela);
  bool mostrarAnel() const { return _mostrar; }
  double x() const { return _anel.x(); }
  double y() const { return _anel.y(); }
  double largura() const { return _anel.width(); }
  double altura() const { return _anel.height(); }
  double raio() const { return _raio; }
  bool modoTeclado() const { return _teclado; }

  // Whether the ring goes around this focused item: a control that takes
  // focus by Tab, an editable text, or anything else that asks for Tab.
  static bool recebeAnel(QQuickItem *item, bool modoTeclado);

Q_SIGNALS:
  void janelaMudou();
  void anelMudou();

protected:
  bool eventFilter(QObject *alvo, QEvent *evento) override;

private:
  void atualizar();
  bool tratarTecla(QKeyEvent *e);

  QPointer<QQuickWindow> _janela;
  QList<QMetaObject::Connection> _ligacoes;
  bool _teclado = false;
  bool _mostrar = false;
  QRectF _anel;
  qreal _raio = 0;
};
