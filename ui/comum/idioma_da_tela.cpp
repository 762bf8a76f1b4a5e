/*
 * Gives QML one shared object that forwards text, count, number and money formatting to the
 * program's language code. It keeps the last language code it saw, and atualizar compares against
 * that copy to decide whether to signal.
 */
#include "ui/comum/idioma_da_tela.h"

#include "core/shell/idioma.h"
#include "data/base/formatos.h"
#include "data/base/traducao.h"

#include <QJSEngine>

IdiomaDaTela::IdiomaDaTela() : _codigo(Idioma::instance().codigo()) {}

IdiomaDaTela &IdiomaDaTela::instance() {
  static IdiomaDaTela unico;
  return unico;
}

IdiomaDaTela *IdiomaDaTela::create(QQmlEngine *, QJSEngine *) {
  IdiomaDaTela *i = &instance();
  // The object is a function static, so the QML engine must not delete it.
  QJSEngine::setObjectOwnership(i, QJSEngine::CppOwnership);
  return i;
}

QString IdiomaDaTela::t(const QString &fonte) const { return Idioma::instance().texto(fonte); }

QString IdiomaDaTela::contagem(qint64 n, const QString &um, const QString &varios) const {
  return traducao::contagem(n, um, varios);
}

QString IdiomaDaTela::numero(double valor, int casas) const { return formatarNumero(valor, casas); }

QString IdiomaDaTela::dinheiro(qint64 centavos, const QString &moeda) const {
  return formatarDinheiro(centavos, moeda);
}

void IdiomaDaTela::atualizar() {
  const QString c = Idioma::instance().codigo();
  if (c == _codigo) return;
  // Stored before the signal, so handlers that read codigo already get the new value.
  _codigo = c;
  Q_EMIT codigoMudou();
}
