#pragma once

// The fence of a shared folder: which paths another device may name. A path
// is taken in its canonical form (absolute, normalised, on Windows in lower
// case with forward slashes) and must be the root or lie inside it; its real
// path, links resolved, must lie inside the root's real path too, so that a
// link placed in the folder never opens the rest of this computer.

#include <QString>
#include <optional>
#include <stdexcept>

namespace cerca {

#ifdef _WIN32
inline constexpr bool kWindows = true;
#else
inline constexpr bool kWindows = false;
#endif

// Absolute and normalised; on Windows, "\" read as "/" and ASCII letters in
// lower case.
QString canonico(const QString &caminho, bool windows = kWindows);

// The root itself or a path strictly inside it, both canonical.
bool dentro(const QString &raiz, const QString &caminho);

// The allowed canonical path for a query value ("c", "de", "para"), or none:
// empty stands for the root, a relative value is joined to it. NUL, the
// "\\" forms (UNC, "\\?\", "\\.\") and, on Windows, device names ("CON",
// "nul.txt", "COM1") are never allowed.
std::optional<QString> permitido(const QString &raiz, const QString &valor, bool windows = kWindows);

// Whether the real path of an allowed path stays inside the root's real
// path (`raizReal`, already resolved).
bool dentroDaRaizReal(const QString &raizReal, const QString &caminho);

// Whether a path below the root names a Git folder or lies inside one: any
// segment, "\\" taken as a separator too, that is ".git" in any case, with
// trailing dots or spaces (Windows drops them) or, on Windows, by its short
// name ("GIT~1").
bool noGit(const QString &raiz, const QString &caminho, bool windows = kWindows);

// Whether an allowed path, or its real path (links followed), is in a Git
// folder below the root: such paths are never written from another device.
bool tocaNoGit(const QString &raiz, const QString &raizReal, const QString &caminho);

} // namespace cerca

// A failure of folder sharing, on either side, with the sentence for the
// person; screens show it unchanged.
class ErroDePasta : public std::runtime_error {
public:
  explicit ErroDePasta(const QString &mensagem) : std::runtime_error(mensagem.toStdString()), mensagem(mensagem) {}
  QString mensagem;
};
