/*
 * Gives C++ and QML the same hooks object, under C++ ownership so that the QML engine does not
 * delete it.
 */
#include "ui/zade/servicos_do_zade.h"

ServicosDoZade &ServicosDoZade::instance() {
  static ServicosDoZade *s = new ServicosDoZade;  // lives as long as the process
  return *s;
}

ServicosDoZade *ServicosDoZade::create(QQmlEngine *, QJSEngine *) {
  QJSEngine::setObjectOwnership(&instance(), QJSEngine::CppOwnership);
  return &instance();
}
