#include "ui/equipe/fotos_da_equipe.h"

#include "equipe/equipe_api.h"
#include "equipe/equipe_estado.h"
#include "equipe/operacoes_da_equipe.h"
#include "ui/equipe/regras_da_equipe.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QQmlEngine>
#include <QtConcurrent>
#include <QCoroFuture>

FotosDaEquipe::FotosDaEquipe(QObject *parent) : QObject(parent) {
  connect(&EquipeEstado::instance(), &EquipeEstado::mudou, this, [this] {
    ++_versao;
    Q_EMIT mudou();
  });
}

FotosDaEquipe *FotosDaEquipe::create(QQmlEngine *, QJSEngine *) {
  static FotosDaEquipe *f = new FotosDaEquipe;
  // The static pointer serves every engine, so no engine may delete it.
  QJSEngine::setObjectOwnership(f, QJSEngine::CppOwnership);
  return f;
}

QString FotosDaEquipe::corDe(const QString &semente) const { return regras_equipe::corDe(semente).name(QColor::HexArgb); }
QString FotosDaEquipe::inicial(const QString &nome) const { return equipe::_inicial(nome); }

QString FotosDaEquipe::endereco(const QString &foto) const {
  const auto c = EquipeApi::credencialEmCache();
  // The service address is built just to see whether it can be; when it is empty, no image is
  // requested.
  if (!c || EquipeApi::enderecoNoServico(c->baseUrl, foto).isEmpty()) return {};
  // Encoding turns a slash in the path into %2F: "f/1.jpg" becomes "f%2F1.jpg". A photo can
  // therefore not be mistaken for an id that begins with "anexo/".
  return QStringLiteral("image://equipe-foto/") + QString::fromLatin1(QUrl::toPercentEncoding(foto));
}

QString FotosDaEquipe::imagemDoAnexo(const QString &sala, const QString &anexo) const {
  QString m = miniatura(sala, anexo);
  // Only the prefix can match, because the encoded ids after it contain no colon.
  return m.isEmpty() ? m : m.replace(QStringLiteral("image://equipe-foto/anexo/"), QStringLiteral("image://equipe-foto/anexo-no-balao/"));
}

bool FotosDaEquipe::temChave() const { return EquipeApi::credencialEmCache().has_value(); }

QString FotosDaEquipe::miniatura(const QString &sala, const QString &anexo) const {
  const auto c = EquipeApi::credencialEmCache();
  if (!c || sala.isEmpty() || anexo.isEmpty() || EquipeApi::enderecoDoAnexo(c->baseUrl, sala, anexo).isEmpty()) return {};
  // Both ids are encoded separately, so the slash between them is the one that splits them later.
  return QStringLiteral("image://equipe-foto/anexo/") + QString::fromLatin1(QUrl::toPercentEncoding(sala)) + u'/' +
         QString::fromLatin1(QUrl::toPercentEncoding(anexo));
}

namespace {

class RespostaDaFoto : public QQuickImageResponse {
public:
  QQuickTextureFactory *textureFactory() const override { return QQuickTextureFactory::textureFactoryForImage(_imagem); }
  QString errorString() const override { return _erro; }
  // The image and the error text must be in place before finished(), because the engine reads them
  // in answer to it.
  void concluir(const QImage &imagem) {
    _imagem = imagem;
    if (imagem.isNull()) _erro = QStringLiteral("foto indisponível");
    Q_EMIT finished();
  }

private:
  QImage _imagem;
  QString _erro;
};

// `anexo`: a room attachment {sala, id}, drawn square (with rounded corners
// at the asked size when `cantos`); else a photo's path.
QCoro::Task<void> buscar(QString foto, QSize pedido, QPointer<RespostaDaFoto> resposta, QStringList anexo, bool cantos) {
  // Stays null on each path that fails, and is still delivered at the end, so the response
  // finishes either way.
  QImage imagem;
  try {
    const auto c = EquipeApi::credencialEmCache();
    QUrl url;
    // A malformed attachment id arrives as a list of one, matches neither branch and leaves the
    // address empty.
    if (c && anexo.size() == 2) url = EquipeApi::enderecoDoAnexo(c->baseUrl, anexo[0], anexo[1]);
    else if (c && anexo.isEmpty()) url = EquipeApi::enderecoNoServico(c->baseUrl, foto);
    const bool quadrada = !anexo.isEmpty();
    if (c && !url.isEmpty()) {
      auto busca = EquipeApi::buscarComChave(*c, url, FotosDaEquipe::kTetoDaFoto);
      const QByteArray bytes = co_await busca;
      // Captures by value, because the work runs on another thread.
      auto decodificacao = QtConcurrent::run([bytes, pedido, quadrada, cantos] {
        const QImage lida = ProvedorDeFotosDaEquipe::decodificar(bytes, pedido);
        // The radius is 5% of the shorter side: a request of 200x120 gives 6.
        if (cantos && !pedido.isEmpty() && !lida.isNull())
          return ProvedorDeFotosDaEquipe::comCantos(lida, pedido, 0.05 * std::min(pedido.width(), pedido.height()));
        // Thumbnails leave here uncropped, as do bubble pictures asked for without a size.
        if (quadrada) return lida;
        // The disc takes the shorter side asked for, so 40x60 gives 40; without a valid size it
        // takes the picture's own shorter side.
        const int lado = pedido.isValid() ? std::min(pedido.width(), pedido.height()) : std::min(lida.width(), lida.height());
        return lida.isNull() ? lida : ProvedorDeFotosDaEquipe::emCirculo(lida, lado);
      });
      imagem = co_await decodificacao;
    }
  } catch (...) {
    // A failed photo shows the disc.
  }
  // The queued call runs finished() in the thread that owns the response. The pointer is tested
  // again there, since the response may go away before the call is handled.
  if (resposta)
    QMetaObject::invokeMethod(resposta.data(), [resposta, imagem] {
      if (resposta) resposta->concluir(imagem);
    }, Qt::QueuedConnection);
}

} // namespace

QQuickImageResponse *ProvedorDeFotosDaEquipe::requestImageResponse(const QString &id, const QSize &requestedSize) {
  auto *resposta = new RespostaDaFoto;
  const QPointer<RespostaDaFoto> p(resposta);
  QStringList anexo;
  QString foto;
  const bool cantos = id.startsWith(u"anexo-no-balao/");
  if (cantos || id.startsWith(u"anexo/")) {
    // Splits first and decodes afterwards, so an encoded slash inside an id does not add a part.
    // "anexo/s1/a2" gives {"s1", "a2"}.
    for (const QString &parte : id.mid(id.indexOf(u'/') + 1).split(u'/')) anexo << QUrl::fromPercentEncoding(parte.toLatin1());
    // An empty list would mean a photo, so a wrong count becomes a list of one, which is neither.
    if (anexo.size() != 2) anexo = {QString()};
  } else {
    foto = QUrl::fromPercentEncoding(id.toLatin1());
  }
  // The key, the shared client and the cache live on the UI thread.
  QMetaObject::invokeMethod(QCoreApplication::instance(),
                            [foto, requestedSize, p, anexo, cantos] { buscar(foto, requestedSize, p, anexo, cantos); },
                            Qt::QueuedConnection);
  return resposta;
}

QImage ProvedorDeFotosDaEquipe::emCirculo(const QImage &imagem, int lado) {
  if (imagem.isNull() || lado <= 0) return {};
  // Scales until the square is covered, then centres the surplus outside it: 200x100 with `lado`
  // 50 becomes 100x50, drawn at x = -25.
  const QImage coberta = imagem.scaled(lado, lado, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
  QImage r(lado, lado, QImage::Format_ARGB32_Premultiplied);
  // A new QImage holds undefined pixels, and those outside the clip are not painted later.
  r.fill(Qt::transparent);
  QPainter p(&r);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath circulo;
  circulo.addEllipse(QRectF(0, 0, lado, lado));
  p.setClipPath(circulo);
  p.drawImage(QPointF((lado - coberta.width()) / 2.0, (lado - coberta.height()) / 2.0), coberta);
  return r;
}

QImage ProvedorDeFotosDaEquipe::comCantos(const QImage &imagem, const QSize &tamanho, qreal raio) {
  if (imagem.isNull() || tamanho.isEmpty()) return {};
  // Covers the whole box before clipping: 100x100 for a box of 200x120 becomes 200x200, drawn at y
  // = -40.
  const QImage coberta = imagem.scaled(tamanho, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
  QImage r(tamanho, QImage::Format_ARGB32_Premultiplied);
  r.fill(Qt::transparent);
  QPainter p(&r);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath caixa;
  caixa.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(tamanho)), raio, raio);
  p.setClipPath(caixa);
  p.drawImage(QPointF((tamanho.width() - coberta.width()) / 2.0, (tamanho.height() - coberta.height()) / 2.0), coberta);
  return r;
}

QImage ProvedorDeFotosDaEquipe::decodificar(const QByteArray &bytes, const QSize &pedido) {
  QBuffer b;
  b.setData(bytes);
  b.open(QIODevice::ReadOnly);
  QImageReader r(&b);
  // The limit is in megabytes; a picture that needs more memory fails to load and comes back null.
  r.setAllocationLimit(64);
  // Taken from the header before any pixels are decoded. A format that does not tell its size is
  // refused below.
  const QSize original = r.size();
  if (!original.isValid() || original.width() > FotosDaEquipe::kLadoMaximo || original.height() > FotosDaEquipe::kLadoMaximo) return {};
  // Shrinks while decoding, which saves memory: 4000x2000 asked at 200x200 is read as 400x200.
  // boundedTo prevents enlarging: 100x1000 at the same request would grow to 200x2000, so it stays
  // 100x1000.
  if (pedido.isValid() && (pedido.width() < original.width() || pedido.height() < original.height()))
    r.setScaledSize(original.scaled(pedido, Qt::KeepAspectRatioByExpanding).boundedTo(original));
  return r.read();
}
