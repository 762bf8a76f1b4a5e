#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QTcpServer>
#include <QUrl>

namespace site {

// What the host does to the next answers of one path.
struct Falha {
  enum class Tipo {
    nenhuma,
    ignorarFaixa,     // answers 200 with the whole file to a range
    outraFaixa,       // answers 206 with a range starting elsewhere
    cortar,           // sends `bytes` bytes of the body, then closes
    prometerMais,     // declares `bytes` more than it sends, then closes
    gotejar,          // sends `bytes` bytes every `intervaloMs`
    status,           // answers `status` with a short body
    excesso,          // sends `bytes` bytes beyond the declared length
    redirecionar,     // answers 302 to `destino`
    silencio,         // reads the request and never answers
  };
  Tipo tipo = Tipo::nenhuma;
  qint64 bytes = 0;
  int status = 500;
  int intervaloMs = 1000;
  QByteArray destino;
  int vezes = 1; // how many answers it applies to; -1 for all
};

struct PedidoRecebido {
  QByteArray metodo;
  QByteArray caminho;
  QMap<QByteArray, QByteArray> cabecalhos; // names in lower case
};

// A plain QTcpServer, since a body must be cut midway: one request per
// connection, closed after the answer. Binds 127.0.0.1 on a free port.
class ServidorDeArquivos : public QObject {
  Q_OBJECT
public:
  explicit ServidorDeArquivos(QObject *parent = nullptr);
  ~ServidorDeArquivos() override;

  quint16 porta() const { return _servidor.serverPort(); }
  QUrl url(const QString &caminho) const;

  void publicar(const QByteArray &caminho, QByteArray corpo,
                QByteArray tipo = "application/octet-stream");
  void retirar(const QByteArray &caminho);
  void falhar(const QByteArray &caminho, Falha falha);

  QList<PedidoRecebido> pedidos() const { return _pedidos; }
  int pedidosDe(const QByteArray &caminho) const;
  void esquecerPedidos() { _pedidos.clear(); }

Q_SIGNALS:
  void pediu(const QByteArray &caminho);

private:
  struct Arquivo {
    QByteArray corpo;
    QByteArray tipo;
  };
  void _atender(QTcpSocket *s);
  void _responder(QTcpSocket *s, const PedidoRecebido &p);

  QTcpServer _servidor;
  QHash<QByteArray, Arquivo> _arquivos;
  QHash<QByteArray, QList<Falha>> _falhas;
  QList<PedidoRecebido> _pedidos;
  QHash<QTcpSocket *, QByteArray> _entrada;
};

} // namespace site
