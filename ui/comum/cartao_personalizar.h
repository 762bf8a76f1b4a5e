#pragma once

// What the personalisation cards compute: the icon tile's colour of a key
// and the grid's columns at a width.

#include <QColor>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The palette entry of a colour key: h = h × 31 + u over its UTF-16 units,
// wrapped to 32 bits with the low 31 kept, then h modulo 8. The same key
// gives the same colour in every list and after a restart.
QRgb corDoIconePersonalizar(const QString &chave);

// Two columns from 640 wide, else one.
int colunasDaGradePersonalizar(double largura);

class PecasPersonalizar : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
public:
  using QObject::QObject;
  Q_INVOKABLE QColor cor(const QString &chave) const { return QColor::fromRgba(corDoIconePersonalizar(chave)); }
  Q_INVOKABLE int colunas(double largura) const { return colunasDaGradePersonalizar(largura); }
};
