#pragma once

#include <QString>
#include <QStringView>

// The text a glyph name stands for by the glyph list's rules: a name from
// the list, "uniXXXX…" or "uXXXX"; a suffix after "." is dropped and "_"
// joins components. Empty when some component has no meaning.
QString textoDoGlifo(QStringView nome);
