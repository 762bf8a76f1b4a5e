#pragma once

// The code editors installed on this computer (`IdeExternas.detectar`) and
// starting one on a folder and a file (`IdeExterna.abrir`), for the project
// panel's "open in an editor". Nothing is cached: every detection looks
// again. On Windows the known install folders and "where.exe" are searched;
// elsewhere each editor's command on the search path.

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// One known editor: where it is sought, in order. An entry may hold
// environment variables as %NAME%; one that is not an absolute path is
// looked up on the search path.
struct CandidatoIde {
  QString id;
  QString nome;
  QStringList caminhos;
  // The Visual Studio Code family takes "--reuse-window" and "--goto".
  bool estiloVsCode = false;
};

struct IdeExterna {
  QString id;
  QString nome;
  QString executavel;
  bool estiloVsCode = false;

  QStringList argumentosPara(const std::optional<QString> &arquivo, const QString &pasta) const;
  // Starts the editor detached; throws `Falha` when it cannot start.
  QCoro::Task<void> abrir(std::optional<QString> arquivo, QString pasta) const;
  bool operator==(const IdeExterna &) const = default;
};

// What detection asks of the computer; a test may answer for it.
struct AmbienteDasIdes {
  std::function<std::optional<QString>(QString nome)> variavel;
  std::function<bool(QString caminho)> existe;
  std::function<QCoro::Task<std::optional<QString>>(QString nome)> noPath;
  static AmbienteDasIdes doSistema();
};

class IdeExternas {
public:
  static QCoro::Task<QList<IdeExterna>> detectar();
  static QCoro::Task<QList<IdeExterna>> detectar(QList<CandidatoIde> candidatos, AmbienteDasIdes ambiente);

  // The table of this platform, and Windows' own (tested as text here).
  static QList<CandidatoIde> candidatos();
  static QList<CandidatoIde> candidatosDoWindows();

  static QCoro::Task<std::optional<QString>> _resolver(QStringList caminhos, AmbienteDasIdes ambiente);
  // Every %NAME% replaced by the variable's value, empty when unset.
  static QString _expandirAmbiente(const QString &texto,
                                   const std::function<std::optional<QString>(QString)> &variavel);
  // The system's search path: "where.exe" on Windows.
  static QCoro::Task<std::optional<QString>> _noPath(QString nome);
};

// Absolute by Windows rules: a drive and separator, or a leading separator
// (which covers a network share).
bool absolutoNoWindows(const QString &caminho);
