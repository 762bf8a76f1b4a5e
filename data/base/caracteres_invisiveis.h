#pragma once

#include <QString>

namespace texto {

// A character a person would not see where it stands: controls other than
// line feed and tab, format and bidirectional marks, odd spaces.
bool invisivel(char32_t c);
// Such characters written as their codes ("\x1B", "\u{202E}"), so that a
// text shown to be trusted cannot pose as another.
QString invisiveisComoCodigos(const QString &s);

} // namespace texto
