#pragma once

#include "ui/area/area_trabalho.h"

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QVariantList>

// The header's panel buttons of the current conversation: one for every
// panel it allows, the dock toggle in the terminal's place, each with what
// is working behind it.
class AcoesDaBancada : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QVariantList botoes READ botoes NOTIFY mudou)
public:
  explicit AcoesDaBancada(QObject *parent = nullptr);
  // A test gives its own work area.
  void usar(AreaTrabalho *area);

  QVariantList botoes() const { return _botoes; }
  Q_INVOKABLE void tocar(const QString &nome);

  // The tooltip of a button: its hint, and how many things are in progress.
  static QString dicaCom(const QString &dica, int emAndamento);
  static QString dicaDe(Painel p);

Q_SIGNALS:
  void mudou();

private:
  void _recalcular();
  AreaTrabalho &_area() const { return _a ? *_a : AreaTrabalho::instance(); }

  QPointer<AreaTrabalho> _a;
  QVariantList _botoes;
  QMetaObject::Connection _c1, _c2;
};
