/*
 * Caches whether the scheme is dark and reads it again when a theme or palette event passes
 * through an application-wide event filter. The first instance() call must come after the
 * application object exists, or no filter is installed and changes go unnoticed.
 */
#include "ui/comum/esquema_do_sistema.h"

#include <QGuiApplication>
#include <QPalette>
#include <private/qguiapplication_p.h>
#include <qpa/qplatformtheme.h>

EsquemaDoSistema &EsquemaDoSistema::instance() {
  static EsquemaDoSistema e;
  return e;
}

EsquemaDoSistema::EsquemaDoSistema() : _escuro(lerEscuro()) {
  if (QCoreApplication::instance()) QCoreApplication::instance()->installEventFilter(this);
}

bool EsquemaDoSistema::lerEscuro() {
  if (const QPlatformTheme *t = QGuiApplicationPrivate::platformTheme()) {
    switch (t->appearance()) {
    case QPlatformTheme::Appearance::Dark: return true;
    case QPlatformTheme::Appearance::Light: return false;
    default: break;
    }
  }
  const QPalette p = QGuiApplication::palette();
  // A window lightness of 40 under text of 220 reads as dark.
  return p.color(QPalette::Window).lightness() < p.color(QPalette::WindowText).lightness();
}

bool EsquemaDoSistema::eventFilter(QObject *alvo, QEvent *evento) {
  // The desktop's theme reaches the windows, a new palette the application.
  const bool doTema = evento->type() == QEvent::ThemeChange && alvo->isWindowType();
  const bool daPaleta = evento->type() == QEvent::ApplicationPaletteChange && alvo == QCoreApplication::instance();
  if (doTema || daPaleta) {
    const bool agora = lerEscuro();
    // Several windows can report one theme change; only the first differing reading emits.
    if (agora != _escuro) {
      _escuro = agora;
      Q_EMIT mudou();
    }
  }
  return false;
}
