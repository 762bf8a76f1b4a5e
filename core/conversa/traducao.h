#pragma once

#include <QString>

// Every user-visible literal of the engine goes through here on its way to a
// screen, so that it reaches the person in the chosen language.
QString traduzir(const QString &texto);
inline QString traduzir(const char *texto) { return traduzir(QString::fromUtf8(texto)); }
