#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// A code editor installed on this computer, as the detection found it.
struct IdeExterna {
  QString id;
  QString nome;
  QString executavel;
  // The Visual Studio Code family takes "--reuse-window" and "--goto".
  bool estiloVsCode = false;

  QStringList argumentosPara(const std::optional<QString> &arquivo, const QString &pasta) const;
  // Starts the editor detached on the folder and the file; the failure's
  // text when it cannot start.
  std::optional<QString> abrir(const std::optional<QString> &arquivo, const QString &pasta) const;
};

// One known editor: where it may be, tried in order. A location may hold
// "%NAME%" environment variables; one that is not absolute is looked up on
// the search path.
struct CandidatoDeIde {
  QString id;
  QString nome;
  QStringList caminhos;
  bool estiloVsCode = false;
};

namespace IdeExternas {
// The installed editors, in the table's order, each id once. Nothing is
// cached: each call looks again, off the UI thread.
QCoro::Task<QList<IdeExterna>> detectar();
QList<IdeExterna> detectarEm(const QList<CandidatoDeIde> &candidatos);
std::optional<QString> _resolver(const QStringList &locais);
QString _expandirAmbiente(const QString &local);
// This platform's editors and its search-path lookup.
QList<CandidatoDeIde> candidatos();
std::optional<QString> _noPath(const QString &nome);
bool _absoluto(const QString &local);
} // namespace IdeExternas
