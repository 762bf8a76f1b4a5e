/*
 * Judges a web address in two stages: recusa looks at its text without using the network, then
 * conferir looks up the name and tests the answers with enderecoInterno. A refusal travels as a
 * finished sentence in Portuguese. The lookup function is one object for the whole process, so
 * replacing it affects later calls everywhere.
 */
#include "llm/cerca_de_pagina.h"

#include <QCoroFuture>
#include <QHostInfo>
#include <QRegularExpression>
#include <QtConcurrent>

std::optional<QString> CercaDePagina::recusa(const QString &endereco) {
  const QUrl u(endereco.trimmed());
  if (!u.isValid() || u.scheme().isEmpty() || u.host().isEmpty())
    return QStringLiteral("Endereço inválido. Use algo como https://exemplo.com.br/");
  const QString esquema = u.scheme().toLower();
  if (esquema != u"https" && esquema != u"http")
    return QStringLiteral("Só abro endereços https (ou http). Este é \"") + u.scheme() + QStringLiteral("\".");
  QString host = u.host().toLower();
  // "localhost." is the same name as "localhost" to the resolver.
  while (host.endsWith(u'.')) host.chop(1);
  if (host == u"localhost" || host.endsWith(QLatin1String(".local")) || host.endsWith(QLatin1String(".internal")) ||
      host.endsWith(QLatin1String(".localhost")))
    return kInterna;
  static const QRegularExpression ipv4(QStringLiteral("^\\d{1,3}(\\.\\d{1,3}){3}$"));
  // QUrl::host() returns an IPv6 address without its brackets, so a colon here marks one.
  if (ipv4.match(host).hasMatch() || host.contains(u':'))
    return QStringLiteral("Não abro endereços de IP direto, só nomes de site.");
  static const QRegularExpression faixas(
      QStringLiteral("^10\\.|^127\\.|^169\\.254\\.|^192\\.168\\.|^172\\.(1[6-9]|2\\d|3[01])\\.|^0\\."));
  if (faixas.match(host).hasMatch()) return kInterna;
  return std::nullopt;
}

bool CercaDePagina::enderecoInterno(const QHostAddress &a) {
  // An address that could not be read counts as internal, so doubt ends in a refusal.
  if (a.isNull()) return true;
  bool mapeado = false;
  const quint32 v4 = a.toIPv4Address(&mapeado);
  if (mapeado) {
    const auto em = [v4](quint32 rede, int bits) { return (v4 >> (32 - bits)) == (rede >> (32 - bits)); };
    return em(0x00000000, 8) || em(0x0A000000, 8) || em(0x7F000000, 8) || em(0xA9FE0000, 16) ||
           em(0xAC100000, 12) || em(0xC0A80000, 16) || em(0x64400000, 10) || em(0xE0000000, 4) ||
           em(0xF0000000, 4);
  }
  static const QList<QPair<QHostAddress, int>> redes = {
      QHostAddress::parseSubnet(QStringLiteral("::/128")),    QHostAddress::parseSubnet(QStringLiteral("::1/128")),
      QHostAddress::parseSubnet(QStringLiteral("fe80::/10")), QHostAddress::parseSubnet(QStringLiteral("fec0::/10")),
      QHostAddress::parseSubnet(QStringLiteral("fc00::/7")),  QHostAddress::parseSubnet(QStringLiteral("ff00::/8")),
  };
  for (const auto &r : redes)
    if (a.isInSubnet(r)) return true;
  return false;
}

CercaDePagina::Resolvedor &CercaDePagina::resolvedor() {
  static Resolvedor r = [](QString host) -> QCoro::Task<QList<QHostAddress>> {
    // QHostInfo::fromName blocks until the lookup ends, so it runs on a pool thread while the
    // coroutine waits.
    const QFuture<QHostInfo> f = QtConcurrent::run([host] { return QHostInfo::fromName(host); });
    const QHostInfo info = co_await f;
    co_return info.addresses();
  };
  return r;
}

QCoro::Task<std::variant<QHostAddress, QString>> CercaDePagina::conferir(QUrl url) {
  const std::optional<QString> r = recusa(url.toString());
  if (r) co_return *r;
  const QString host = url.host();
  const QList<QHostAddress> enderecos = co_await resolvedor()(host);
  // A failed lookup arrives as an empty list, and this test also keeps first() below from being
  // called on one.
  if (enderecos.isEmpty()) co_return QStringLiteral("Não achei o site ") + host + u'.';
  // One internal answer is enough: a name may hand out either on the next
  // lookup.
  for (const QHostAddress &a : enderecos)
    if (enderecoInterno(a)) co_return kInterna;
  co_return enderecos.first();
}
