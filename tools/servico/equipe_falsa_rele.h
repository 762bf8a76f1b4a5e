#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <memory>

// A loopback relay in front of the stand-in, for the team's long polls:
// bytes pass both ways as they come, until the test cuts every open
// connection at once, stalls the answers after their head, or lets them
// through a few bytes at a time. 127.0.0.1 only.
class ReleDaEquipe : public QObject {
  Q_OBJECT
public:
  enum class Modo {
    passar,
    // Each connection passes the service's bytes up to the end of one
    // response head ("\r\n\r\n"), then holds the rest until `passar`.
    pararDepoisDoCabecalho,
    // The service's bytes go `bytes` at a time every `intervaloMs`.
    gotejar,
  };
  explicit ReleDaEquipe(quint16 destino, QObject *parent = nullptr);
  // The port, or 0 when it failed.
  quint16 ouvir();
  quint16 porta() const { return _servidor.serverPort(); }
  // Drops every connection open now, both sides.
  void cortarTudo();
  int conexoes() const { return _aceitas; }
  void definirModo(Modo modo, int bytes = 16, int intervaloMs = 1);
  // The service's bytes held back now, over every connection.
  qsizetype retidos() const;

Q_SIGNALS:
  void conectou();

private:
  struct Par {
    QPointer<QTcpSocket> cliente, servico;
    QByteArray retido;        // the service's, not yet passed on
    QByteArray fimDoPassado;  // the last bytes passed, to find a head's end across reads
    bool cabecaPassou = false;
    bool servicoFechou = false;
  };
  void _bombear(Par &p);
  QTcpServer _servidor;
  quint16 _destino;
  QList<std::shared_ptr<Par>> _pares;
  int _aceitas = 0;
  Modo _modo = Modo::passar;
  int _bytesPorVez = 16;
  QTimer _gotas;
};
