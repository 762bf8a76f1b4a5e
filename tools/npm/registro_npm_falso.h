#pragma once

#include <QByteArray>
#include <QHash>
#include <QMap>
#include <QObject>
#include <QString>

class QTcpServer;
class QTcpSocket;

// A loopback stand-in of the npm registry: "/<package>/<version>" answers
// the version's metadata, whose "dist" names the tarball this server serves
// and its SHA-512 integrity. Plain HTTP/1.1, one request per connection.
class RegistroNpmFalso : public QObject {
  Q_OBJECT
public:
  // What the metadata or the tarball does wrong.
  enum class Modo { normal, corrompido, sha1, outroHost, semMetadata, semTamanho, tarballFalha };

  explicit RegistroNpmFalso(QObject *parent = nullptr);
  ~RegistroNpmFalso() override;

  quint16 ouvir(quint16 porta = 0);
  QString baseUrl() const;  // "http://127.0.0.1:<port>"

  // Publishes a version whose tarball is these bytes.
  void publicar(const QString &pacote, const QString &versao, const QByteArray &tarball);
  static QString integridade(const QByteArray &tarball);

  Modo modo = Modo::normal;
  int pedidosDeMetadata = 0;
  int downloads = 0;
  QByteArray ultimoAgente;

private:
  void _responder(QTcpSocket *s, const QByteArray &caminho);
  QTcpServer *_servidor = nullptr;
  QMap<QString, QByteArray> _tarballs;  // "<package>/<version>"
  QHash<QTcpSocket *, QByteArray> _lidos;  // requests not answered yet
};
