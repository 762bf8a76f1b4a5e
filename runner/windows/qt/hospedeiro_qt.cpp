#include "runner/windows/qt/hospedeiro_qt.h"

#include "app/app.h"
#include "app/aplicativo.h"
#include "runner/windows/controle_aparelho.h"
#include "runner/windows/inicio.h"

#include <QCoreApplication>
#include <QPlatformSurfaceEvent>
#include <QQuickWindow>

#include <windows.h>

namespace win = vexora::win;

HospedeiroWindows::HospedeiroWindows(bool principal, QObject *parent) : QObject(parent), _principal(principal) {
  QCoreApplication::instance()->installEventFilter(this);
  QCoreApplication::instance()->installNativeEventFilter(this);
}

HospedeiroWindows::~HospedeiroWindows() {
  if (auto *app = QCoreApplication::instance()) {
    app->removeNativeEventFilter(this);
    app->removeEventFilter(this);
  }
}

bool HospedeiroWindows::eventFilter(QObject *objeto, QEvent *evento) {
  // The application's window gets its native handle: place it before it is
  // first shown, and mark every handle it gets.
  if (evento->type() == QEvent::PlatformSurface &&
      static_cast<QPlatformSurfaceEvent *>(evento)->surfaceEventType() ==
          QPlatformSurfaceEvent::SurfaceCreated) {
    Aplicativo *a = Aplicativo::atual();
    if (a && a->janela() && a->janela()->janela() == objeto) adotar(a->janela()->janela());
  }
  return QObject::eventFilter(objeto, evento);
}

void HospedeiroWindows::adotar(QWindow *janela) {
  const bool primeira = !_janela;
  _janela = janela;
  _handle = quintptr(janela->winId());
  if (!_principal) return;
  if (primeira) {
    // Logical pixels, as Qt places windows.
    const POINT origem = win::origemDaJanelaPrincipal();
    janela->setGeometry(int(origem.x), int(origem.y), win::larguraDaJanela, win::alturaDaJanela);
  }
  win::marcarJanelaPrincipal(reinterpret_cast<HWND>(_handle));
}

bool HospedeiroWindows::nativeEventFilter(const QByteArray &tipo, void *mensagem, qintptr *resultado) {
  if (tipo != "windows_generic_MSG" || !_principal || !_handle) return false;
  const MSG *m = static_cast<const MSG *>(mensagem);
  if (m->message != WM_COPYDATA || quintptr(m->hwnd) != _handle) return false;
  // Another process's record: only our tag, with data, of a link's size;
  // the text goes to the link parser, which confirms what it must.
  const auto link = win::lerRegistro(reinterpret_cast<const COPYDATASTRUCT *>(m->lParam));
  if (!link) return false;
  if (!link->empty()) vexoraAoReceberLink(link->c_str());
  vexoraLevantarJanela();
  win::levantarJanela(m->hwnd);
  if (resultado) *resultado = TRUE;
  return true;
}

namespace {

win::Valor paraValor(const QVariant &v) {
  switch (v.typeId()) {
  case QMetaType::Bool: return win::Valor(v.toBool());
  case QMetaType::Int: return win::Valor(int32_t(v.toInt()));
  case QMetaType::UInt:
  case QMetaType::LongLong:
  case QMetaType::ULongLong: return win::Valor(int64_t(v.toLongLong()));
  case QMetaType::Double:
  case QMetaType::Float: return win::Valor(v.toDouble());
  case QMetaType::QString: return win::Valor(v.toString().toStdString());
  case QMetaType::QVariantList:
  case QMetaType::QStringList: {
    win::Lista l;
    for (const QVariant &e : v.toList()) l.push_back(paraValor(e));
    return win::Valor(std::move(l));
  }
  case QMetaType::QVariantMap: {
    win::Mapa m;
    const QVariantMap mapa = v.toMap();
    for (auto it = mapa.begin(); it != mapa.end(); ++it) m[it.key().toStdString()] = paraValor(it.value());
    return win::Valor(std::move(m));
  }
  default: return win::Valor();
  }
}

QVariant paraQt(const win::Valor &v) {
  return std::visit(
      [](const auto &x) -> QVariant {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, std::monostate>) return {};
        else if constexpr (std::is_same_v<T, std::string>) return QString::fromStdString(x);
        else if constexpr (std::is_same_v<T, int64_t>) return QVariant(qlonglong(x));
        else if constexpr (std::is_same_v<T, win::Lista>) {
          QVariantList l;
          for (const win::Valor &e : x) l.push_back(paraQt(e));
          return l;
        } else if constexpr (std::is_same_v<T, win::Mapa>) {
          QVariantMap m;
          for (const auto &[k, e] : x) m.insert(QString::fromStdString(k), paraQt(e));
          return m;
        } else return QVariant(x);
      },
      v.v);
}

} // namespace

std::optional<QVariant> chamarControleAparelho(const QString &metodo, const QVariant &argumentos) {
  const auto r = win::atenderControleAparelho(metodo.toStdString(), paraValor(argumentos));
  if (!r) return std::nullopt;
  return paraQt(*r);
}
