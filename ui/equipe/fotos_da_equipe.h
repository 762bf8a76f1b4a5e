#pragma once

#include <QColor>
#include <QObject>
#include <QQuickAsyncImageProvider>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

// What `FotoDaPessoa` asks: a seed's colour, an initial, and the address of
// a photo in the image provider "equipe-foto" (empty while no key is cached,
// so the disc shows). `versao` changes when the access state does, so the
// pictures are asked again once the key is known.
class FotosDaEquipe : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(int versao READ versao NOTIFY mudou)

public:
  explicit FotosDaEquipe(QObject *parent = nullptr);
  static FotosDaEquipe *create(QQmlEngine *, QJSEngine *);

  int versao() const { return _versao; }
  Q_INVOKABLE QString corDe(const QString &semente) const;
  Q_INVOKABLE QString inicial(const QString &nome) const;
  Q_INVOKABLE QString endereco(const QString &foto) const;
  // A room attachment's thumbnail (square, cropped to fill); empty while
  // no key is cached, so the placeholder shows.
  Q_INVOKABLE QString miniatura(const QString &sala, const QString &anexo) const;
  // A room attachment's picture in a bubble: covering the asked size, its
  // corners rounded; empty while no key is cached.
  Q_INVOKABLE QString imagemDoAnexo(const QString &sala, const QString &anexo) const;
  // Whether the key is cached, so pictures can be asked for.
  Q_INVOKABLE bool temChave() const;

  static constexpr qint64 kTetoDaFoto = 4 << 20;
  static constexpr int kLadoMaximo = 8192;

Q_SIGNALS:
  void mudou();

private:
  int _versao = 0;
};

// Photos fetched with the account's key on the UI thread's client (only on
// the service's origin) and decoded on a worker at the asked size.
class ProvedorDeFotosDaEquipe : public QQuickAsyncImageProvider {
public:
  QQuickImageResponse *requestImageResponse(const QString &id, const QSize &requestedSize) override;

  // Reads at most `pedido` (keeping the shape), refusing a picture larger
  // than kLadoMaximo on a side; a null image when it cannot.
  static QImage decodificar(const QByteArray &bytes, const QSize &pedido);
  // The picture covering a square of `lado`, cut round (transparent outside).
  static QImage emCirculo(const QImage &imagem, int lado);
  // The picture covering `tamanho`, its corners rounded by `raio`.
  static QImage comCantos(const QImage &imagem, const QSize &tamanho, qreal raio);
};
