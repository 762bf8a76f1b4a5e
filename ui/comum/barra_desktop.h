#pragma once

#include <QJSValue>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <functional>

class QQmlEngine;
class QJSEngine;

// The title bar's command hub: the chat page registers its list toggle, the
// bar and Ctrl+B run it. Lives for the whole process.
class ComandosDaBarraDesktop : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(bool temLateral READ temLateral NOTIFY mudou)
  ComandosDaBarraDesktop() = default;

public:
  static ComandosDaBarraDesktop &instance();
  static ComandosDaBarraDesktop *create(QQmlEngine *, QJSEngine *);

  bool temLateral() const { return _pagina && _acao; }
  void registrarLateral(QObject *pagina, std::function<void()> acao);
  Q_INVOKABLE void registrarLateral(QObject *pagina, QJSValue acao);
  // Only the registered page clears the toggle.
  Q_INVOKABLE void retirarLateral(QObject *pagina);
  Q_INVOKABLE void alternarLateral();

Q_SIGNALS:
  void mudou();

private:
  QPointer<QObject> _pagina;
  std::function<void()> _acao;
};

// The route depth of the root navigator, for the back button.
class NavegacaoDaBarraDesktop : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(int profundidade READ profundidade NOTIFY mudou)
  NavegacaoDaBarraDesktop() = default;

public:
  static NavegacaoDaBarraDesktop &instance();
  static NavegacaoDaBarraDesktop *create(QQmlEngine *, QJSEngine *);

  int profundidade() const { return _profundidade; }
  Q_INVOKABLE void empurrou();
  Q_INVOKABLE void saiu();

Q_SIGNALS:
  void mudou();

private:
  int _profundidade = 0;
};
