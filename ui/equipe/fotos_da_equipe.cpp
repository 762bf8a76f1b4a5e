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
  QJSEngine::setObjectOwnership(f, QJSEngine::CppOwnership);
  return f;
}

QString FotosDaEquipe::corDe(const QString &semente) const { return regras_equipe::corDe(semente).name(QColor::HexArgb); }
QString FotosDaEquipe::inicial(const QString &nome) const { return equipe::_inicial(nome); }

QString FotosDaEquipe::endereco(const QString &foto) const {
  const auto c = EquipeApi::credencialEmCache();
  if (!c || EquipeApi::enderecoNoServico(c->baseUrl, foto).isEmpty()) return {};
  return QStringLiteral("image://equipe-foto/") + QString::fromLatin1(QUrl::toPercentEncoding(foto));
}

namespace {

class RespostaDaFoto : public QQuickImageResponse {
public:
  QQuickTextureFactory *textureFactory() const override { return QQuickTextureFactory::textureFactoryForImage(_imagem); }
  QString errorString() const override { return _erro; }
  void concluir(const QImage &imagem) {
    _imagem = imagem;
    if (imagem.isNull()) _erro = QStringLiteral("foto indisponível");
    Q_EMIT finished();
  }

private:
  QImage _imagem;
  QString _erro;
};

QCoro::Task<void> buscar(QString foto, QSize pedido, QPointer<RespostaDaFoto> resposta) {
  QImage imagem;
  try {
    const auto c = EquipeApi::credencialEmCache();
    const QUrl url = c ? EquipeApi::enderecoNoServico(c->baseUrl, foto) : QUrl();
    if (c && !url.isEmpty()) {
      auto busca = EquipeApi::buscarComChave(*c, url, FotosDaEquipe::kTetoDaFoto);
      const QByteArray bytes = co_await busca;
      auto decodificacao = QtConcurrent::run([bytes, pedido] {
        const QImage lida = ProvedorDeFotosDaEquipe::decodificar(bytes, pedido);
        const int lado = pedido.isValid() ? std::min(pedido.width(), pedido.height()) : std::min(lida.width(), lida.height());
        return lida.isNull() ? lida : ProvedorDeFotosDaEquipe::emCirculo(lida, lado);
      });
      imagem = co_await decodificacao;
    }
  } catch (...) {
    // A failed photo shows the disc.
  }
  if (resposta)
    QMetaObject::invokeMethod(resposta.data(), [resposta, imagem] {
      if (resposta) resposta->concluir(imagem);
    }, Qt::QueuedConnection);
}

} // namespace

QQuickImageResponse *ProvedorDeFotosDaEquipe::requestImageResponse(const QString &id, const QSize &requestedSize) {
  auto *resposta = new RespostaDaFoto;
  const QPointer<RespostaDaFoto> p(resposta);
  const QString foto = QUrl::fromPercentEncoding(id.toLatin1());
  // The key, the shared client and the cache live on the UI thread.
  QMetaObject::invokeMethod(QCoreApplication::instance(), [foto, requestedSize, p] { buscar(foto, requestedSize, p); },
                            Qt::QueuedConnection);
  return resposta;
}

QImage ProvedorDeFotosDaEquipe::emCirculo(const QImage &imagem, int lado) {
  if (imagem.isNull() || lado <= 0) return {};
  const QImage coberta = imagem.scaled(lado, lado, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
  QImage r(lado, lado, QImage::Format_ARGB32_Premultiplied);
  r.fill(Qt::transparent);
  QPainter p(&r);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath circulo;
  circulo.addEllipse(QRectF(0, 0, lado, lado));
  p.setClipPath(circulo);
  p.drawImage(QPointF((lado - coberta.width()) / 2.0, (lado - coberta.height()) / 2.0), coberta);
  return r;
}

QImage ProvedorDeFotosDaEquipe::decodificar(const QByteArray &bytes, const QSize &pedido) {
  QBuffer b;
  b.setData(bytes);
  b.open(QIODevice::ReadOnly);
  QImageReader r(&b);
  r.setAllocationLimit(64);
  const QSize original = r.size();
  if (!original.isValid() || original.width() > FotosDaEquipe::kLadoMaximo || original.height() > FotosDaEquipe::kLadoMaximo) return {};
  if (pedido.isValid() && (pedido.width() < original.width() || pedido.height() < original.height()))
    r.setScaledSize(original.scaled(pedido, Qt::KeepAspectRatioByExpanding).boundedTo(original));
  return r.read();
}
