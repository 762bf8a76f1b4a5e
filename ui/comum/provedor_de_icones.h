#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QQuickImageProvider>

// The program's icon set as "image://icone/<name>/<colour>": the SVG
// ":/vexora/assets/icones/<name>.svg" drawn at the asked size in one
// colour (hex, "rrggbb" or "aarrggbb"; the theme's text colour when left
// out). Each icon is drawn in black; its shapes keep their coverage and
// take the colour. "<name>/<colour>/<ground>/<percent>" draws it on a disc
// of the ground colour filling the image, the icon that share of its side:
// a list row's badge is then one cached picture, not a circle and an icon.
class ProvedorDeIcones : public QQuickImageProvider {
public:
  ProvedorDeIcones();
  QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;

  // Whether the set has an icon of this name.
  static bool existe(const QString &nome);
  // Every name of the set, in order.
  static QStringList nomes();
};

// The set's names for QML (`ConjuntoDeIcones.tem(nome)`): an icon asks the
// provider only for a name it has, so an unknown one draws nothing quietly.
class ConjuntoDeIcones : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  // No default constructor: Qt 6.4 would prefer it to create().
  explicit ConjuntoDeIcones(QObject *pai) : QObject(pai) {}

public:
  static ConjuntoDeIcones *create(QQmlEngine *, QJSEngine *);
  Q_INVOKABLE static bool tem(const QString &nome) { return ProvedorDeIcones::existe(nome); }
};
