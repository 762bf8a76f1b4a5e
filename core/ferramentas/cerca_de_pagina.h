#pragma once

#include <QHostAddress>
#include <QString>
#include <QUrl>
#include <QCoroTask>
#include <chrono>
#include <functional>
#include <optional>
#include <variant>

// The fence of the pages the agent reads: only public web sites. The text of
// the address is checked first; then the name is resolved and every address
// it answers is checked, and the connection goes to the address that passed,
// so a public name pointing at this computer or the local network (or one
// that changes its answer in between) never reaches them.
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

// The page reader behind "ler_pagina".
class LeitorDePagina {
public:
  static constexpr qint64 kMaximoDoCorpo = 2 * 1024 * 1024;
  static constexpr int kMaximoDoTexto = 60000;

  // Limits of one request: connection and head, and the body once the head
  // has arrived (a trickling server ends there). Tests shorten them.
  static std::chrono::milliseconds &limiteDaCabeca();
  static std::chrono::milliseconds &limiteDoCorpo();

  // The page as text, a sentence about a refused redirect, or none.
  static QCoro::Task<std::optional<QString>> _lerPagina(QString endereco);
  // The same for an address whose name the fence has already resolved.
  static QCoro::Task<std::optional<QString>> _lerPaginaEm(QUrl url, QHostAddress conectarEm);
  static QCoro::Task<std::optional<QString>> _lerPaginaFinal(QUrl endereco, QHostAddress conectarEm);
  // The bytes decoded by the declared character set (UTF-8 by default).
  static QString _decodificar(const QByteArray &bytes, const QByteArray &tipoDeConteudo);
  static QString _texto(const QString &html);
};

QByteArray agenteDaWeb();
