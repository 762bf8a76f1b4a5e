/*
 * Holds the service's base address in one string for the whole process and derives the others from
 * it at each call, so a new base takes effect at the next question. definir stores only what
 * recusa lets through.
 */
#include "sync/enderecos.h"

#include <QHostAddress>

namespace {
QString &baseAtual() {
  static QString b = EnderecosDoServico::kBaseInterna;
  return b;
}

// Copies scheme, host and port alone, which drops a path such as /v1. A port that was not given
// stays out.
QString origemDe(const QUrl &u) {
  QUrl o;
  o.setScheme(u.scheme());
  o.setHost(u.host());
  o.setPort(u.port());
  return o.toString(QUrl::FullyEncoded);
}
} // namespace

QString EnderecosDoServico::base() { return baseAtual(); }

QString EnderecosDoServico::balcao() { return origemDe(QUrl(baseAtual())); }

// Unlike the addresses built on the origin, this one keeps the base's path. Final slashes go first
// so the join has only one.
QString EnderecosDoServico::caixaDePareamento() {
  QString b = baseAtual();
  while (b.endsWith(u'/')) b.chop(1);
  return b + QStringLiteral("/qb/pareamento");
}

QString EnderecosDoServico::ferramentasDaCasa() { return origemDe(QUrl(baseAtual())) + QStringLiteral("/mcp/casa"); }

QString EnderecosDoServico::siteDaConta() {
  QUrl u(baseAtual());
  QString host = u.host();
  if (host.startsWith(QLatin1String("api."))) host = host.mid(4);
  u.setHost(host);
  return origemDe(u) + QStringLiteral("/conta");
}

std::optional<QString> EnderecosDoServico::recusa(const QString &valor) {
  const QString t = valor.trimmed();
  const QUrl u(t, QUrl::StrictMode);
  // Surrounding spaces are refused, not trimmed, because definir stores `valor` as it came.
  if (t.isEmpty() || t != valor || !u.isValid() || u.host().isEmpty() || !u.userInfo().isEmpty() || u.hasQuery() ||
      u.hasFragment())
    return QStringLiteral("não é um endereço http(s) válido");
  const QString esquema = u.scheme().toLower();
  if (esquema == QLatin1String("https")) return std::nullopt;
  if (esquema != QLatin1String("http")) return QStringLiteral("use https, ou http só para este computador");
  const QString host = u.host().toLower();
  const QHostAddress ip(host);
  if (host == QLatin1String("localhost") || (!ip.isNull() && ip.isLoopback())) return std::nullopt;
  return QStringLiteral("http sem criptografia só para este computador (127.0.0.1, ::1 ou localhost)");
}

std::optional<QString> EnderecosDoServico::definir(const QString &valor) {
  if (auto r = recusa(valor)) return r;
  QString b = valor;
  while (b.endsWith(u'/')) b.chop(1);
  baseAtual() = b;
  return std::nullopt;
}

void EnderecosDoServico::restaurar() { baseAtual() = kBaseInterna; }
