#pragma once

#include <QString>
#include <QtGlobal>

namespace texto {

// The first `limite` UTF-16 units of `s`, one less when the cut would split a
// surrogate pair. Every cut of a text goes through here.
QString cortar(const QString &s, qsizetype limite);

// The last `limite` UTF-16 units of `s`, one less when the cut would split a
// surrogate pair.
QString finalDe(const QString &s, qsizetype limite);

// `cortar` plus `sufixo` when something was cut.
QString cortarCom(const QString &s, qsizetype limite, const QString &sufixo);

// Tool output without terminal control sequences (OSC, CSI, character-set
// designations), with CR LF and lone CR turned into LF and the remaining
// control characters other than tab, LF and escape deleted.
QString limparControlesDeTerminal(const QString &s);

// FNV-1a (32 bits) over the UTF-16 units: stable across runs and platforms,
// unlike qHash or std::hash.
quint32 fnv1a(const QString &s);

} // namespace texto
