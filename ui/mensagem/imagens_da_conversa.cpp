#include "ui/mensagem/imagens_da_conversa.h"

#include "ui/mensagem/saida_de_arquivo.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QHostAddress>
#include <QImageReader>
#include <QNetworkReply>
#include <QPainter>
#include <QtConcurrent>

namespace imagens {

bool marcadaComoSensivel(const QString &fonte) {
  const QUrl u(fonte);
  return u.isValid() && u.fragment().toLower() == u"vexora-sensitive";
}

QString semMarcaSensivel(const QString &fonte) {
  if (!marcadaComoSensivel(fonte)) return fonte;
  QUrl u(fonte);
  u.setFragment(QString());
  // An empty fragment, as the mark's address had one.
  return u.toString() + u'#';
}

bool hostProibido(const QString &host) {
  const QString h = host.toLower();
  if (h.isEmpty() || h == u"localhost" || h.endsWith(u".localhost")) return true;
  QHostAddress a;
  if (!a.setAddress(h.startsWith(u'[') ? h.mid(1, h.size() - 2) : h)) return false;
  if (a.isLoopback() || a.isLinkLocal() || a.isNull()) return true;
  bool ok = false;
  const quint32 v4 = a.toIPv4Address(&ok);
  // 0.0.0.0/8 reaches this computer too.
  return ok && (v4 >> 24) == 0;
}

QImage decodificar(const QByteArray &bytes, int lado) {
  QBuffer b;
  b.setData(bytes);
  b.open(QIODevice::ReadOnly);
  QImageReader r(&b);
  r.setAutoTransform(true);
  const QSize s = r.size();
  if (s.isValid() && qint64(s.width()) * s.height() > tetoDePixels) return {};
  if (s.isValid() && (s.width() > lado || s.height() > lado)) r.setScaledSize(s.scaled(lado, lado, Qt::KeepAspectRatio));
  QImage img = r.read();
  if (!img.isNull() && (img.width() > lado || img.height() > lado))
    img = img.scaled(lado, lado, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  return img;
}

} // namespace imagens

QuadroDeImagem::QuadroDeImagem(QQuickItem *parent) : QQuickPaintedItem(parent) {}

QuadroDeImagem::~QuadroDeImagem() { abortar(); }

void QuadroDeImagem::abortar() {
  if (_resposta) {
    _resposta->disconnect(this);
    _resposta->abort();
    _resposta->deleteLater();
  }
  _recebido.clear();
}

void QuadroDeImagem::setFonte(const QString &f) {
  if (f == _fonte) return;
  _fonte = f;
  Q_EMIT fonteMudou();
  if (isComponentComplete()) carregar();
}

void QuadroDeImagem::componentComplete() {
  QQuickPaintedItem::componentComplete();
  carregar();
}

void QuadroDeImagem::falhar() {
  _estado = QStringLiteral("falhou");
  _imagem = QImage();
  Q_EMIT estadoMudou();
  update();
}

void QuadroDeImagem::carregar() {
  abortar();
  ++_geracao;
  _imagem = QImage();
  _progresso = -1;
  _estado = QStringLiteral("carregando");
  Q_EMIT estadoMudou();
  update();
  const QString f = imagens::semMarcaSensivel(_fonte).trimmed();
  if (f.isEmpty()) return falhar();
  if (f.startsWith(u"data:", Qt::CaseInsensitive)) {
    if (qint64(f.size()) > imagens::tetoDeBytes * 4 / 3 + 64) return falhar();
    const auto bytes = saida::bytesDeDataUri(f);
    if (!bytes) return falhar();
    return decodificar(*bytes);
  }
  if (saida::fonteRemota(f)) {
    const QUrl url(f);
    if (_daResposta && imagens::hostProibido(url.host())) return falhar();
    if (!_rede) _rede = new QNetworkAccessManager(this);
    QNetworkRequest pedido(url);
    pedido.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    pedido.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    pedido.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    _resposta = _rede->get(pedido);
    QNetworkReply *r = _resposta;
    connect(r, &QNetworkReply::redirected, this, [this, r](const QUrl &para) {
      if (_daResposta && imagens::hostProibido(para.host())) r->abort();
    });
    connect(r, &QNetworkReply::downloadProgress, this, [this, r](qint64 recebidos, qint64 total) {
      _recebido += r->readAll();
      if (_recebido.size() > imagens::tetoDeBytes || total > imagens::tetoDeBytes) {
        abortar();
        return falhar();
      }
      _progresso = total > 0 ? double(recebidos) / double(total) : -1;
      Q_EMIT estadoMudou();
    });
    connect(r, &QNetworkReply::finished, this, [this, r] {
      r->deleteLater();
      const int status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
      if (r->error() != QNetworkReply::NoError || status < 200 || status > 299) {
        _recebido.clear();
        return falhar();
      }
      QByteArray bytes = std::exchange(_recebido, {}) + r->readAll();
      decodificar(std::move(bytes));
    });
    return;
  }
  QString caminho = f.startsWith(u"file://", Qt::CaseInsensitive) ? QUrl(f).toLocalFile() : f;
  const QFileInfo info(caminho);
  if (!info.isFile() || info.size() > imagens::tetoDeBytes) return falhar();
  if (_daResposta) {
    const QString dentro = QFileInfo(_pasta).canonicalFilePath();
    const QString real = info.canonicalFilePath();
    if (dentro.isEmpty() || !real.startsWith(dentro + u'/')) return falhar();
  }
  mostrarQuandoPronta(QtConcurrent::run([caminho, lado = _lado] {
    QFile a(caminho);
    if (!a.open(QIODevice::ReadOnly)) return QImage();
    return imagens::decodificar(a.readAll(), lado);
  }));
}

void QuadroDeImagem::decodificar(QByteArray bytes) {
  mostrarQuandoPronta(QtConcurrent::run([b = std::move(bytes), lado = _lado] { return imagens::decodificar(b, lado); }));
}

void QuadroDeImagem::mostrarQuandoPronta(QFuture<QImage> decodificada) {
  const int geracao = _geracao;
  auto *vigia = new QFutureWatcher<QImage>(this);
  connect(vigia, &QFutureWatcher<QImage>::finished, this, [this, vigia, geracao] {
    vigia->deleteLater();
    if (geracao != _geracao) return;
    _imagem = vigia->result();
    if (_imagem.isNull()) return falhar();
    _estado = QStringLiteral("pronta");
    Q_EMIT estadoMudou();
    update();
  });
  vigia->setFuture(std::move(decodificada));
}

void QuadroDeImagem::paint(QPainter *p) {
  if (_imagem.isNull()) return;
  const QSizeF area = size();
  QSizeF s = _imagem.size();
  s.scale(area, _cobrir ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio);
  const QRectF alvo((area.width() - s.width()) / 2, (area.height() - s.height()) / 2, s.width(), s.height());
  p->setRenderHint(QPainter::SmoothPixmapTransform);
  p->setClipRect(QRectF(QPointF(0, 0), area));
  p->drawImage(alvo, _imagem);
}
