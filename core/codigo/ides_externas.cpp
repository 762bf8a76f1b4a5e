/*
 * Finds which editors of a candidate table are present on this computer and starts one of them on
 * a project folder. Detection runs on a pool thread: each candidate's locations are expanded and
 * tested in order, and the first that resolves becomes the executable that abrir later launches.
 * The table and the search-path lookup differ by platform.
 */
#include "core/codigo/ides_externas.h"

#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QtConcurrent>

#include <QCoroFuture>

QStringList IdeExterna::argumentosPara(const std::optional<QString> &arquivo, const QString &pasta) const {
  QStringList r;
  if (estiloVsCode) r << QStringLiteral("--reuse-window");
  r << pasta;
  // A blank path counts as no file, so only the folder is opened; --goto has to come right before
  // the file it applies to.
  if (arquivo && !arquivo->trimmed().isEmpty()) {
    if (estiloVsCode) r << QStringLiteral("--goto");
    r << *arquivo;
  }
  return r;
}

std::optional<QString> IdeExterna::abrir(const std::optional<QString> &arquivo, const QString &pasta) const {
  QProcess p;
  p.setProgram(executavel);
  p.setArguments(argumentosPara(arquivo, pasta));
  p.setStandardInputFile(QProcess::nullDevice());
  p.setStandardOutputFile(QProcess::nullDevice());
  p.setStandardErrorFile(QProcess::nullDevice());
  if (p.startDetached()) return std::nullopt;
  return p.errorString().isEmpty() ? QStringLiteral("não foi possível iniciar ") + executavel : p.errorString();
}

namespace IdeExternas {

QString _expandirAmbiente(const QString &local) {
  static const QRegularExpression variavel(QStringLiteral("%([^%]+)%"));
  QString r;
  qsizetype desde = 0;
  for (auto it = variavel.globalMatch(local); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    r += local.mid(desde, m.capturedStart() - desde);
    // An unset variable expands to nothing: with X unset, %X%/a becomes /a.
    r += qEnvironmentVariable(m.captured(1).toLocal8Bit().constData());
    desde = m.capturedEnd();
  }
  return r + local.mid(desde);
}

std::optional<QString> _resolver(const QStringList &locais) {
  for (const QString &l : locais) {
    const QString local = _expandirAmbiente(l);
    if (local.isEmpty()) continue;
    if (!_absoluto(local)) {
      if (std::optional<QString> achado = _noPath(local)) return achado;
      continue;
    }
    if (QFileInfo(local).isFile()) return local;
  }
  return std::nullopt;
}

QList<IdeExterna> detectarEm(const QList<CandidatoDeIde> &lista) {
  QList<IdeExterna> r;
  QSet<QString> vistos;
  for (const CandidatoDeIde &c : lista) {
    const std::optional<QString> achado = _resolver(c.caminhos);
    // The id is marked only once a location resolves, so a later entry with the same id still gets
    // its chance when the first one found nothing.
    if (!achado || vistos.contains(c.id)) continue;
    vistos.insert(c.id);
    r << IdeExterna{c.id, c.nome, *achado, c.estiloVsCode};
  }
  return r;
}

QCoro::Task<QList<IdeExterna>> detectar() {
  // Each search-path lookup may take a while; the panel keeps responding.
  QFuture<QList<IdeExterna>> futuro = QtConcurrent::run([] { return detectarEm(candidatos()); });
  const QList<IdeExterna> r = co_await futuro;
  co_return r;
}

} // namespace IdeExternas
