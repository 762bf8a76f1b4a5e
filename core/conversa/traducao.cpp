/*
 * Passes each text to the shared `Idioma` instance for its translation.
 */
#include "core/conversa/traducao.h"

#include "core/shell/idioma.h"

QString traduzir(const QString &texto) { return Idioma::instance().texto(texto); }
