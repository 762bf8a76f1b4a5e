/*
 * Supplies the Windows editor table and its lookups: each editor lists its usual install locations
 * first, and the bare program name, searched for through where.exe, is the last resort.
 */
#include "core/codigo/ides_externas.h"

#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

namespace IdeExternas {

QList<CandidatoDeIde> candidatos() {
  const auto c = [](const char *id, const char *nome, QStringList caminhos, bool vs) {
    return CandidatoDeIde{QString::fromLatin1(id), QString::fromLatin1(nome), std::move(caminhos), vs};
  };
  return {
      c("vscode", "Visual Studio Code",
        {QStringLiteral("%LOCALAPPDATA%\\Programs\\Microsoft VS Code\\Code.exe"),
         QStringLiteral("%ProgramFiles%\\Microsoft VS Code\\Code.exe"),
         QStringLiteral("%ProgramFiles(x86)%\\Microsoft VS Code\\Code.exe"), QStringLiteral("code.exe")},
        true),
      c("cursor", "Cursor",
        {QStringLiteral("%LOCALAPPDATA%\\Programs\\cursor\\Cursor.exe"),
         QStringLiteral("%ProgramFiles%\\Cursor\\Cursor.exe"), QStringLiteral("cursor.exe")},
        true),
      c("windsurf", "Windsurf",
        {QStringLiteral("%LOCALAPPDATA%\\Programs\\Windsurf\\Windsurf.exe"),
         QStringLiteral("%ProgramFiles%\\Windsurf\\Windsurf.exe"), QStringLiteral("Windsurf.exe")},
        true),
      c("vscodium", "VSCodium",
        {QStringLiteral("%LOCALAPPDATA%\\Programs\\VSCodium\\VSCodium.exe"),
         QStringLiteral("%ProgramFiles%\\VSCodium\\VSCodium.exe"), QStringLiteral("VSCodium.exe")},
        true),
      c("sublime", "Sublime Text",
        {QStringLiteral("%ProgramFiles%\\Sublime Text\\sublime_text.exe"),
         QStringLiteral("%ProgramFiles%\\Sublime Text 3\\sublime_text.exe"), QStringLiteral("sublime_text.exe")},
        false),
  };
}

std::optional<QString> _noPath(const QString &nome) {
  QProcess p;
  p.start(QStringLiteral("where.exe"), {nome});
  // False covers both a where.exe that never started and one still running after 2 s; the second,
  // shorter wait lets the killed process end before p is destroyed.
  if (!p.waitForFinished(2000)) {
    p.kill();
    p.waitForFinished(500);
    return std::nullopt;
  }
  if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) return std::nullopt;
  static const QRegularExpression quebras(QStringLiteral("[\\r\\n]+"));
  // where.exe prints one match per line, so the first that is an existing .exe wins and a script
  // of the same name, such as a .cmd, is passed over.
  for (const QString &linha : QString::fromLocal8Bit(p.readAllStandardOutput()).split(quebras)) {
    const QString l = linha.trimmed();
    if (!l.isEmpty() && QFileInfo(l).isFile() && l.toLower().endsWith(QStringLiteral(".exe"))) return l;
  }
  return std::nullopt;
}

bool _absoluto(const QString &local) {
  // Matches a drive with a separator, or a double separator: C:\a and \\server\a are absolute,
  // while C:a and \a are not and go to the search path.
  static const QRegularExpression absoluto(QStringLiteral("^([A-Za-z]:[\\\\/]|[\\\\/]{2})"));
  return absoluto.match(local).hasMatch();
}

} // namespace IdeExternas
