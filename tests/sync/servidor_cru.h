#pragma once

// A loopback peer that records every request as it came on the wire and
// answers each with what the test's function gives: whole bytes, nothing at
// all (a silent service), or a writer that goes on by itself (a trickle, an
// event stream).
#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QPair>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <functional>
#include <memory>

struct PedidoRecebido {
  QByteArray metodo;
  QByteArray alvo; // path and query as sent
  QList<QPair<QByteArray, QByteArray>> cabecalhos;
  QByteArray corpo;

  QByteArray cabecalho(const QByteArray &nome) const {
    for (const auto &[n, v] : cabecalhos)
      if (n.compare(nome, Qt::CaseInsensitive) == 0) return v;
    return {};
  }
  bool tem(const QByteArray &nome) const {
    for (const auto &[n, v] : cabecalhos)
      if (n.compare(nome, Qt::CaseInsensitive) == 0) return true;
    return false;
  }
  QByteArray caminho() const { return alvo.left(alvo.indexOf('?') < 0 ? alvo.size() : alvo.indexOf('?')); }
  QByteArray consulta() const { return alvo.indexOf('?') < 0 ? QByteArray() : alvo.mid(alvo.indexOf('?') + 1); }
};

inline QByteArray respostaHttp(int status, const QByteArray &corpo,
                               const QByteArray &tipo = "application/json") {
  return "HTTP/1.1 " + QByteArray::number(status) + " X\r\nContent-Type: " + tipo +
         "\r\nContent-Length: " + QByteArray::number(corpo.size()) + "\r\nConnection: close\r\n\r\n" + corpo;
}

class ServidorCru {
public:
  // Given the request and its socket: write to it and answer true to close,
  // or keep it (a stream) and answer false.
  using Atender = std::function<bool(const PedidoRecebido &, QTcpSocket *)>;

  ServidorCru() {
    _servidor.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&_servidor, &QTcpServer::pendingConnectionAvailable, [this] {
      while (QTcpSocket *s = _servidor.nextPendingConnection()) _ler(s);
    });
  }

  QString base(const QString &caminho = QStringLiteral("/v1")) const {
    return QStringLiteral("http://127.0.0.1:%1%2").arg(_servidor.serverPort()).arg(caminho);
  }
  quint16 porta() const { return _servidor.serverPort(); }

  // The same answer for every request.
  void responder(int status, const QByteArray &corpo, const QByteArray &tipo = "application/json") {
    const QByteArray bytes = respostaHttp(status, corpo, tipo);
    atender = [bytes](const PedidoRecebido &, QTcpSocket *s) {
      s->write(bytes);
      return true;
    };
  }

  Atender atender = [](const PedidoRecebido &, QTcpSocket *s) {
    s->write(respostaHttp(200, "{}"));
    return true;
  };
  QList<PedidoRecebido> pedidos;
  int abertas = 0; // connections still open

private:
  void _ler(QTcpSocket *s) {
    ++abertas;
    auto lido = std::make_shared<QByteArray>();
    QObject::connect(s, &QAbstractSocket::disconnected, s, [this, s] {
      --abertas;
      s->deleteLater();
    });
    QObject::connect(s, &QIODevice::readyRead, s, [this, s, lido] {
      *lido += s->readAll();
      const qsizetype fim = lido->indexOf("\r\n\r\n");
      if (fim < 0) return;
      PedidoRecebido p;
      const QList<QByteArray> linhas = lido->left(fim).split('\n');
      const QList<QByteArray> primeira = linhas.value(0).trimmed().split(' ');
      p.metodo = primeira.value(0);
      p.alvo = primeira.value(1);
      qint64 tamanho = 0;
      for (qsizetype i = 1; i < linhas.size(); ++i) {
        const qsizetype dois = linhas[i].indexOf(':');
        if (dois < 0) continue;
        const QByteArray nome = linhas[i].left(dois).trimmed(), valor = linhas[i].mid(dois + 1).trimmed();
        p.cabecalhos.append({nome, valor});
        if (nome.compare("content-length", Qt::CaseInsensitive) == 0) tamanho = valor.toLongLong();
      }
      if (lido->size() < fim + 4 + tamanho) return;
      p.corpo = lido->mid(fim + 4, tamanho);
      lido->clear();
      pedidos << p;
      if (atender(p, s)) s->disconnectFromHost();
    });
  }

  QTcpServer _servidor;
};
