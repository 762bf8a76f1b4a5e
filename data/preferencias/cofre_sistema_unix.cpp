#include "data/preferencias/cofre_seguro.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>

// Tells a vault failure caused by a missing Secret Service apart from others:
// the vault library itself only says "Unknown error" then.
QString cofreSemServico() {
  const QString sem = QStringLiteral("nenhum serviço de segredos (Secret Service) disponível neste computador");
  QDBusConnection sessao = QDBusConnection::sessionBus();
  if (!sessao.isConnected()) return sem + QStringLiteral(" (sem sessão D-Bus)");
  QDBusConnectionInterface *i = sessao.interface();
  if (!i) return sem;
  const QStringList servicos{QStringLiteral("org.freedesktop.secrets"), QStringLiteral("org.kde.kwalletd6"),
                             QStringLiteral("org.kde.kwalletd5"), QStringLiteral("org.kde.kwalletd")};
  for (const auto &s : servicos)
    if (i->isServiceRegistered(s)) return {};
  const QStringList ativaveis = i->activatableServiceNames();
  for (const auto &s : servicos)
    if (ativaveis.contains(s)) return {};
  return sem;
}
