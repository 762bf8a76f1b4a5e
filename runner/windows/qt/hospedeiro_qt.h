#pragma once

// The Windows runner's thin Qt side. The application's own Qt Quick window
// is the main window: the host places it, marks it for second launches
// (main instance only), hands every forwarded link to the application's
// link channel and raises the window, and converts the device-control
// channel's maps between Qt and the Win32 layer. Built only on Windows.

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QWindow>

#include <optional>

class HospedeiroWindows : public QObject, public QAbstractNativeEventFilter {
  Q_OBJECT
public:
  // `principal`: the main instance, whose window carries the mark; a
  // floating-window process passes false.
  explicit HospedeiroWindows(bool principal, QObject *parent = nullptr);
  ~HospedeiroWindows() override;

  bool nativeEventFilter(const QByteArray &tipo, void *mensagem, qintptr *resultado) override;

protected:
  bool eventFilter(QObject *objeto, QEvent *evento) override;

private:
  void adotar(QWindow *janela);

  bool _principal;
  QPointer<QWindow> _janela;
  quintptr _handle = 0;
};

// The channel "velorin.qb/controle_aparelho" for the application's
// desktop-control service: the method and its argument map in, the reply
// out; nothing for a method the channel does not have.
std::optional<QVariant> chamarControleAparelho(const QString &metodo, const QVariant &argumentos);
