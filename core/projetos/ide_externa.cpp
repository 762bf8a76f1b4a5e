/*
 * Finds editors from a candidate table and starts one detached on a folder and, when given, a
 * file. Detection walks the candidates in order and takes for each the first of its locations that
 * resolves: %NAME% is expanded first, an absolute path is checked for a file, and a bare name goes
 * to the search-path lookup. The questions to the computer pass through the functions of
 * AmbienteDasIdes, so the same walk runs on the real system or on supplied answers. The path found
 * becomes the program that abrir starts.
 */
#include "core/projetos/ide_externa.h"

#include "core/projetos/falhas.h"

#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>

// For a folder C:/p and a file C:/p/a.cpp the VS Code style gives --reuse-window C:/p --goto
// C:/p/a.cpp, the plain style just the two paths. A blank file counts as none, though a real one
// is passed untrimmed.
QStringList IdeExterna::argumentosPara(const std::optional<QString> &arquivo, const QString &pasta) const {
  QStringList a;
  if (estiloVsCode) a << QStringLiteral("--reuse-window");
  a << pasta;
  if (arquivo && !arquivo->trimmed().isEmpty()) {
    if (estiloVsCode) a << QStringLiteral("--goto");
    a << *arquivo;
  }
  return a;
}

QCoro::Task<void> IdeExterna::abrir(std::optional<QString> arquivo, QString pasta) const {
  QProcess p;
  p.setProgram(executavel);
  p.setArguments(argumentosPara(arquivo, pasta));
  // The editor outlives this call, so its streams go to the null device instead of staying tied to
  // this program's own.
  p.setStandardInputFile(QProcess::nullDevice());
  p.setStandardOutputFile(QProcess::nullDevice());
  p.setStandardErrorFile(QProcess::nullDevice());
  if (!p.startDetached()) {
    const QString motivo = p.errorString();
    throw Falha(executavel + QStringLiteral(" não iniciou") + (motivo.isEmpty() ? QString() : QStringLiteral(" (") + motivo + u')'));
  }
  // This makes the function a coroutine, so a Falha thrown above is kept in the task and reaches
  // whoever awaits it.
  co_return;
}

AmbienteDasIdes AmbienteDasIdes::doSistema() {
  AmbienteDasIdes a;
  a.variavel = [](QString nome) -> std::optional<QString> {
    // An unset variable gives none and one set to nothing gives an empty text; the expansion below
    // treats both alike.
    if (!qEnvironmentVariableIsSet(nome.toLocal8Bit().constData())) return std::nullopt;
    return qEnvironmentVariable(nome.toLocal8Bit().constData());
  };
  a.existe = [](QString c) { return QFileInfo(c).isFile(); };
  a.noPath = [](QString nome) { return IdeExternas::_noPath(nome); };
  return a;
}

bool absolutoNoWindows(const QString &caminho) {
  // C:\x, C:/x and \\server\x match, while code.exe and C:x do not.
  static const QRegularExpression re(QStringLiteral("^([A-Za-z]:[\\\\/]|[\\\\/])"));
  return re.match(caminho).hasMatch();
}

QString IdeExternas::_expandirAmbiente(const QString &texto,
                                      const std::function<std::optional<QString>(QString)> &variavel) {
  // At least one character is needed between the signs, so "%%" and a lone "%" stay as they are.
  static const QRegularExpression re(QStringLiteral("%([^%]+)%"));
  QString r;
  qsizetype de = 0;
  for (QRegularExpressionMatchIterator it = re.globalMatch(texto); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    r += texto.mid(de, m.capturedStart() - de);
    r += variavel ? variavel(m.captured(1)).value_or(QString()) : QString();
    // The next literal piece starts where this match ended; the return adds the tail after the
    // last one.
    de = m.capturedEnd();
  }
  return r + texto.mid(de);
}

QList<CandidatoIde> IdeExternas::candidatosDoWindows() {
  return {
      {QStringLiteral("vscode"), QStringLiteral("Visual Studio Code"),
       {QStringLiteral("%LOCALAPPDATA%\\Programs\\Microsoft VS Code\\Code.exe"),
        QStringLiteral("%ProgramFiles%\\Microsoft VS Code\\Code.exe"),
        QStringLiteral("%ProgramFiles(x86)%\\Microsoft VS Code\\Code.exe"), QStringLiteral("code.exe")},
       true},
      {QStringLiteral("cursor"), QStringLiteral("Cursor"),
       {QStringLiteral("%LOCALAPPDATA%\\Programs\\cursor\\Cursor.exe"), QStringLiteral("%ProgramFiles%\\Cursor\\Cursor.exe"),
        QStringLiteral("cursor.exe")},
       true},
      {QStringLiteral("windsurf"), QStringLiteral("Windsurf"),
       {QStringLiteral("%LOCALAPPDATA%\\Programs\\Windsurf\\Windsurf.exe"),
        QStringLiteral("%ProgramFiles%\\Windsurf\\Windsurf.exe"), QStringLiteral("Windsurf.exe")},
       true},
      {QStringLiteral("vscodium"), QStringLiteral("VSCodium"),
       {QStringLiteral("%LOCALAPPDATA%\\Programs\\VSCodium\\VSCodium.exe"),
        QStringLiteral("%ProgramFiles%\\VSCodium\\VSCodium.exe"), QStringLiteral("VSCodium.exe")},
       true},
      {QStringLiteral("sublime"), QStringLiteral("Sublime Text"),
       {QStringLiteral("%ProgramFiles%\\Sublime Text\\sublime_text.exe"),
        QStringLiteral("%ProgramFiles%\\Sublime Text 3\\sublime_text.exe"), QStringLiteral("sublime_text.exe")},
       false},
  };
}

QCoro::Task<std::optional<QString>> IdeExternas::_resolver(QStringList caminhos, AmbienteDasIdes ambiente) {
  for (const QString &local : caminhos) {
    const QString c = _expandirAmbiente(local, ambiente.variavel);
    // An entry made only of unset variables expands to nothing and is passed over.
    if (c.isEmpty()) continue;
    if (!absolutoNoWindows(c)) {
      if (!ambiente.noPath) continue;
      const std::optional<QString> achado = co_await ambiente.noPath(c);
      if (achado) co_return achado;
      continue;
    }
    if (ambiente.existe && ambiente.existe(c)) co_return c;
  }
  co_return std::nullopt;
}

QCoro::Task<QList<IdeExterna>> IdeExternas::detectar() {
  QList<IdeExterna> r = co_await detectar(candidatos(), AmbienteDasIdes::doSistema());
  co_return r;
}

QCoro::Task<QList<IdeExterna>> IdeExternas::detectar(QList<CandidatoIde> candidatos, AmbienteDasIdes ambiente) {
  QList<IdeExterna> r;
  QSet<QString> ids;
  for (const CandidatoIde &c : candidatos) {
    const std::optional<QString> achado = co_await _resolver(c.caminhos, ambiente);
    // The id is claimed only once an editor is found, so a later candidate with the same id still
    // gets its turn when the first one resolves to nothing.
    if (!achado || ids.contains(c.id)) continue;
    ids.insert(c.id);
    r << IdeExterna{c.id, c.nome, *achado, c.estiloVsCode};
  }
  co_return r;
}
