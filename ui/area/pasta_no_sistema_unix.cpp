#include "ui/area/pasta_no_sistema.h"

#include <QDesktopServices>
#include <QUrl>

// Here the desktop's own handler of folders is the file manager.
std::optional<QString> abrirPastaNoSistema(const QString &pasta) {
  if (QDesktopServices::openUrl(QUrl::fromLocalFile(pasta))) return std::nullopt;
  return QStringLiteral("nenhum gerenciador de arquivos abriu ") + pasta;
}
