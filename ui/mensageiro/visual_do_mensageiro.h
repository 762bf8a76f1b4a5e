#pragma once

#include <QString>
#include <QtGlobal>

// Shared by the messenger's view models.
namespace visual {

// "#AARRGGBB", as QML reads a colour.
QString cor(quint32 argb);
// At most `n` characters, a cut surrogate pair dropped: a 1 MB preview or a
// name of thousands of characters draws only what one line can show.
QString curto(const QString &s, int n);
QString t(const char *pt);

} // namespace visual
