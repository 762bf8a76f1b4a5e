#pragma once

#include "ui/mensagem/markdown.h"

#include <QImage>
#include <QObject>
#include <QQmlEngine>
#include <QQuickAsyncImageProvider>
#include <QString>
#include <atomic>
#include <optional>

// TeX formulas of answers: the markdown names each by an address of the
// "formula" image provider, which asks the worker's MathJax for the SVG and
// draws it with Qt Svg at the text's size and colour.
namespace formulas {
// "image://formula/<px>/<rrggbb>/<d|i>/<TeX as base64url>".
QString endereco(const QString &tex, bool exibida, const EstiloMd &estilo);
struct Pedido {
  QString tex;
  bool exibida = false;
  int px = 15;
  QColor cor;
};
std::optional<Pedido> lerEndereco(const QString &id);
// The SVG drawn with `currentColor` in the colour, each ex being half the
// text's size; `escala` for the screen's pixel ratio. A null image when the
// SVG cannot be drawn.
QImage desenhar(const QString &svg, const QColor &cor, int px, qreal escala = 2.0);
// Width and height in ex of MathJax's SVG.
QSizeF tamanhoEmEx(const QString &svg);
} // namespace formulas

// Counts the formulas drawn: a paragraph that holds one lays itself out
// again when it grows, since the rich text view does not on its own when an
// image it asked for arrives later.
class FormulasProntas : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(int versao READ versao NOTIFY mudou)
  explicit FormulasProntas(QObject *parent = nullptr) : QObject(parent) {}

public:
  static FormulasProntas &instance();
  static FormulasProntas *create(QQmlEngine *, QJSEngine *);
  int versao() const { return _versao; }
  // From any thread; told on the window's.
  void contar();
Q_SIGNALS:
  void mudou();

private:
  int _versao = 0;
  int _porMostrar = 0;
};

class ProvedorDeFormulas : public QQuickAsyncImageProvider {
public:
  ProvedorDeFormulas();
  // Formulas drawn and laid out in their paragraphs so far in this process
  // (tests).
  static std::atomic<int> desenhadas;
  QQuickImageResponse *requestImageResponse(const QString &id, const QSize &requestedSize) override;
};
