// The editors on Windows: their install folders, then "where.exe", which
// runs on a worker so that its 2-second limit never holds the window.
#include "core/projetos/ide_externa.h"
#include "core/projetos/ide_externa_nucleo_win.h"

#include <QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

QList<CandidatoIde> IdeExternas::candidatos() { return candidatosDoWindows(); }

QCoro::Task<std::optional<QString>> IdeExternas::_noPath(QString nome) {
  const std::wstring n = nome.toStdWString();
  // A named future: GCC 12 frees twice a capturing lambda built inside a
  // co_await.
  QFuture<std::optional<std::wstring>> busca = QtConcurrent::run([n] { return ide_externa::nucleo::noPath(n); });
  const std::optional<std::wstring> achado = co_await busca;
  if (!achado) co_return std::nullopt;
  co_return QString::fromStdWString(*achado);
}
