#pragma once

#include "llm/cerca_de_pagina.h"

#include <QHostAddress>
#include <QString>
#include <QUrl>
#include <QCoroTask>
#include <chrono>
#include <optional>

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
