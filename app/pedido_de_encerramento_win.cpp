#include "app/pedido_de_encerramento.h"

#include "core/shell/idioma.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QString>

#include <windows.h>

namespace {

// Windows ends a session with WM_QUERYENDSESSION (Qt answers it and lets the
// session go on) and then WM_ENDSESSION, to every top-level window; the
// process may be ended as soon as that is answered, so the shut-down order
// runs to its end before the answer. The block reason tells the person why
// the program holds the session meanwhile.
class FimDaSessao : public QAbstractNativeEventFilter {
public:
  explicit FimDaSessao(std::function<void()> encerrar) : _encerrar(std::move(encerrar)) {}

  bool nativeEventFilter(const QByteArray &tipo, void *mensagem, qintptr *resultado) override {
    if (tipo != "windows_generic_MSG") return false;
    const MSG *m = static_cast<const MSG *>(mensagem);
    if (m->message != WM_ENDSESSION || !m->wParam) return false;
    *resultado = 0;
    if (_feito) return true;
    _feito = true;
    const QString motivo = t(QStringLiteral("Salvando as conversas antes de sair…"));
    ShutdownBlockReasonCreate(m->hwnd, reinterpret_cast<LPCWSTR>(motivo.utf16()));
    // The order's own waits are bounded; this bound only keeps a fault from
    // holding the session forever.
    encerrarAntesDeResponder(_encerrar, std::chrono::seconds(40));
    ShutdownBlockReasonDestroy(m->hwnd);
    return true;
  }

private:
  std::function<void()> _encerrar;
  bool _feito = false;
};

} // namespace

void ouvirPedidosDeEncerramento(std::function<void()> encerrar) {
  static FimDaSessao *filtro = nullptr;
  if (filtro || !QCoreApplication::instance()) return;
  filtro = new FimDaSessao(std::move(encerrar));
  QCoreApplication::instance()->installNativeEventFilter(filtro);
}
