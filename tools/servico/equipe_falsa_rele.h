#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

// A loopback relay in front of the stand-in, for the team's long polls:
// bytes pass both ways as they come, until the test cuts every open
// connection at once. 127.0.0.1 only.
class ReleDaEquipe : public QObject {
  Q_OBJECT
public:
  explicit ReleDaEquipe(quint16 destino, QObject *parent = nullptr);
  // The port, or 0 when it failed.
  quint16 ouvir();
  quint16 porta() const { return _servidor.serverPort(); }
  // Drops every connection open now, both sides.
  void cortarTudo();
  int conexoes() const { return _aceitas; }

Q_SIGNALS:
  void conectou();

private:
  struct Par {
    QPointer<QTcpSocket> cliente, servico;
  };
  QTcpServer _servidor;
  quint16 _destino;
  QList<Par> _pares;
  int _aceitas = 0;
};
