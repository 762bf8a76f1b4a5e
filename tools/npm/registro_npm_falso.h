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
// and its SHA-512 integrity; "/<package>/latest" the newest one published;
// "/<package>" the package document with its "dist-tags" and every version,
// which npm's own client reads to install. Plain HTTP/1.1, one request per
// connection.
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
  // The last one published of a package is its "latest". `bin` (command →
  // file) goes into the metadata too: npm links the commands from it.
  void publicar(const QString &pacote, const QString &versao, const QByteArray &tarball,
                const QMap<QString, QString> &bin = {});
  static QString integridade(const QByteArray &tarball);

  Modo modo = Modo::normal;
  // Raw answers by request path ("/@openai%2Fcodex/latest"), written as
  // they are; an empty one is never answered.
  QHash<QByteArray, QByteArray> respostasCruas;
  QList<QByteArray> caminhos;
  int pedidosDeMetadata = 0;
  int downloads = 0;
  QByteArray ultimoAgente;

private:
  void _responder(QTcpSocket *s, const QByteArray &caminho);
  QTcpServer *_servidor = nullptr;
  QByteArray _metadata(const QString &pacote, const QString &versao) const;
  QMap<QString, QByteArray> _tarballs;  // "<package>/<version>"
  QMap<QString, QString> _ultimas;      // package → latest version
  QMap<QString, QMap<QString, QString>> _bins;  // "<package>/<version>"
  QHash<QTcpSocket *, QByteArray> _lidos;  // requests not answered yet
};
