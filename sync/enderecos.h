#pragma once

#include <QString>
#include <QUrl>
#include <optional>

// The maker's service's addresses, all derived from one base: the account's
// REST interface and model host, the report desk, the pairing mailbox, the
// house tool endpoint and the account site.
class EnderecosDoServico {
public:
  static inline const QString kBaseInterna = QStringLiteral("https://api.vexora.ia/v1");

  static QString base();
  static QString balcao();          // the desk: the base's origin
  static QString caixaDePareamento(); // base + "/qb/pareamento"
  static QString ferramentasDaCasa(); // the base's origin + "/mcp/casa"
  static QString siteDaConta();       // the site's origin (no "api.") + "/conta"

  // Why `valor` may not be the base (nothing when it may): only https, or
  // http to this computer.
  static std::optional<QString> recusa(const QString &valor);
  // Takes `valor` as the base when acceptable; otherwise leaves the base and
  // answers the reason.
  static std::optional<QString> definir(const QString &valor);
  static void restaurar();
};
