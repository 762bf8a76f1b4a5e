#pragma once

// Draws a terminal's screen model cell by cell in the panel's palettes,
// repainted at most every 60 ms, and sends typed keys to it.

#include <QElapsedTimer>
#include <QPointer>
#include <QImage>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

class Emulador;

class VistaDoEmulador : public QQuickItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QObject *emulador READ emulador WRITE setEmulador NOTIFY emuladorMudou)
  Q_PROPERTY(bool escuro READ escuro WRITE setEscuro NOTIFY escuroMudou)
  Q_PROPERTY(int rolagem READ rolagem WRITE setRolagem NOTIFY rolagemMudou)
  Q_PROPERTY(int pinturas READ pinturas NOTIFY pintou)
public:
  explicit VistaDoEmulador(QQuickItem *parent = nullptr);

  QObject *emulador() const;
  void setEmulador(QObject *e);
  bool escuro() const { return _escuro; }
  void setEscuro(bool e);
  int rolagem() const { return _rolagem; }
  void setRolagem(int r);
  int pinturas() const { return _pinturas; }

  void paint(QPainter *p);

  // The buffer line and column under a point of the item.
  Q_INVOKABLE QPoint celulaEm(qreal x, qreal y) const;
  // The centre of a buffer cell in the item, when it is on screen.
  QPointF centroDaCelula(int linha, int coluna) const;

  static constexpr int kMargem = 8;
  static constexpr int kMinimoDeColunas = 20, kMinimoDeLinhas = 3;
  static constexpr int kIntervaloMs = 60;

Q_SIGNALS:
  void emuladorMudou();
  void escuroMudou();
  void rolagemMudou();
  void pintou();
  // A tap on a cell of the buffer.
  void tocou(int linha, int coluna);

protected:
  void geometryChange(const QRectF &novo, const QRectF &antigo) override;
  void keyPressEvent(QKeyEvent *e) override;
  void mousePressEvent(QMouseEvent *e) override;
  void mouseReleaseEvent(QMouseEvent *e) override;
  void wheelEvent(QWheelEvent *e) override;
  void inputMethodEvent(QInputMethodEvent *e) override;
  QSGNode *updatePaintNode(QSGNode *velho, UpdatePaintNodeData *) override;

private:
  void _agendar();
  void _ajustarTamanho();
  QSizeF _celula() const;
  QFont _fonte() const;

  QPointer<Emulador> _emu;
  bool _escuro = false;
  int _rolagem = 0;
  int _pinturas = 0;
  bool _pendente = false;
  QElapsedTimer _ultima;
};
