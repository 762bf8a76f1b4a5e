#pragma once

#include <QHostAddress>
#include <QString>
#include <QUrl>
#include <QCoroTask>
#include <functional>
#include <optional>
#include <variant>

// The fence of what the program fetches from addresses a model gave: the
// pages the agent reads, the pictures an answer shows. Only public web
// sites: the text of the address is checked first; then the name is
// resolved and every address it answers is checked, and the connection goes
// to the address that passed, so a public name pointing at this computer or
// the local network (or one that changes its answer in between) never
// reaches them. Every redirect is checked the same way before it is taken.
class CercaDePagina {
public:
  static std::optional<QString> recusa(const QString &endereco);
  // Loopback, private, link-local, unique-local, shared (100.64/10),
  // multicast, broadcast and unspecified, IPv4-mapped ones too.
  static bool enderecoInterno(const QHostAddress &a);

  // The name lookup; tests answer it themselves.
  using Resolvedor = std::function<QCoro::Task<QList<QHostAddress>>(QString host)>;
  static Resolvedor &resolvedor();

  // The address to connect to for an accepted address, or the refusal.
  static QCoro::Task<std::variant<QHostAddress, QString>> conferir(QUrl url);

  static inline const QString kInterna = QStringLiteral("Não abro endereços da rede interna.");
};
