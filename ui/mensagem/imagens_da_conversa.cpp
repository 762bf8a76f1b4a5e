/*
 * Loads a picture from a data address, the network or a local file, decodes it on a worker thread
 * and paints it. Each load starts in carregar(), which cancels the previous one and raises
 * _geracao; the bytes then go through imagens::decodificar() and come back in
 * mostrarQuandoPronta(), which drops results of an older generation. Pictures named by an answer
 * take a stricter road: their network loads go through baixarDaResposta() and their files must lie
 * in the permitted folder. Failures end in falhar().
 */
#include "ui/mensagem/imagens_da_conversa.h"

#include "ui/mensagem/saida_de_arquivo.h"

#include "data/base/guarda.h"
#include "llm/cerca_de_pagina.h"
#include "llm/http.h"
#include "llm/llm_transport.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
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

QImage decodificar(const QByteArray &bytes, int lado) {
  QBuffer b;
  b.setData(bytes);
  b.open(QIODevice::ReadOnly);
  QImageReader r(&b);
  r.setAutoTransform(true);
  const QSize s = r.size();
  // Widened before multiplying: 50000 by 50000 would overflow an int. The size comes from the
  // header, before any pixel is decoded.
  if (s.isValid() && qint64(s.width()) * s.height() > tetoDePixels) return {};
  // Lets the reader shrink while decoding: 4000 by 3000 with a side of 1600 becomes 1600 by 1200.
  // The check after read() covers formats that do not tell their size beforehand.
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
  if (_cancelamento) std::exchange(_cancelamento, {})->cancelar();
  if (_resposta) {
    // Disconnected first, because abort() emits finished() and would run the handler that calls
    // falhar() for a load already given up.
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
  // Until the component is complete the other properties may not be set yet, so
  // componentComplete() does the first load. Later, only a new source starts one.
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
  // Raised before any early return, so a decode still running for the previous source can no
  // longer replace this state.
  ++_geracao;
  _imagem = QImage();
  _progresso = -1;
  _estado = QStringLiteral("carregando");
  Q_EMIT estadoMudou();
  update();
  const QString f = imagens::semMarcaSensivel(_fonte).trimmed();
  if (f.isEmpty()) return falhar();
  if (f.startsWith(u"data:", Qt::CaseInsensitive)) {
    // Base64 spends 4 characters on 3 bytes; the 64 extra leave room for the address's header. The
    // length is checked before anything is decoded.
    if (qint64(f.size()) > imagens::tetoDeBytes * 4 / 3 + 64) return falhar();
    const auto bytes = saida::bytesDeDataUri(f);
    if (!bytes) return falhar();
    return decodificar(*bytes);
  }
  if (saida::fonteRemota(f) && _daResposta) {
    _cancelamento = std::make_shared<Cancelamento>();
    _tarefas.iniciar(baixarDaResposta(QUrl(f), _cancelamento));
    return;
  }
  if (saida::fonteRemota(f)) {
    const QUrl url(f);
    if (!_rede) _rede = new QNetworkAccessManager(this);
    QNetworkRequest pedido(url);
    pedido.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    pedido.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    // Redirects are followed, but not from https to http.
    pedido.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    _resposta = _rede->get(pedido);
    QNetworkReply *r = _resposta;
    connect(r, &QNetworkReply::downloadProgress, this, [this, r](qint64 recebidos, qint64 total) {
      // Emptied at each progress signal so the cap also stops a download whose total is unknown
      // (-1) or understated.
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
      // Adds what arrived after the last progress signal.
      QByteArray bytes = std::exchange(_recebido, {}) + r->readAll();
      decodificar(std::move(bytes));
    });
    return;
  }
  QString caminho = f.startsWith(u"file://", Qt::CaseInsensitive) ? QUrl(f).toLocalFile() : f;
  const QFileInfo info(caminho);
  if (!info.isFile() || info.size() > imagens::tetoDeBytes) return falhar();
  if (_daResposta) {
    // Canonical paths follow links and "..", so the comparison uses where the file really is. An
    // empty or missing folder has no canonical path and refuses every file; the added "/" keeps
    // "/a/bc" out of "/a/b".
    const QString dentro = QFileInfo(_pasta).canonicalFilePath();
    const QString real = info.canonicalFilePath();
    if (dentro.isEmpty() || !real.startsWith(dentro + u'/')) return falhar();
  }
  // The side is copied because the worker must not read the item, which may change or be destroyed
  // meanwhile.
  mostrarQuandoPronta(QtConcurrent::run([caminho, lado = _lado] {
    QFile a(caminho);
    if (!a.open(QIODevice::ReadOnly)) return QImage();
    return imagens::decodificar(a.readAll(), lado);
  }));
}

// An answer's picture: every hop through the page reader's fence, connected
// to the address it checked, so neither a name nor a redirect leads to this
// computer or the local network.
QCoro::Task<void> QuadroDeImagem::baixarDaResposta(QUrl url, std::shared_ptr<Cancelamento> cancelamento) {
  Guarda eu(this);
  const int geracao = _geracao;
  // Asked after each co_await: meanwhile the item may be gone, or another load begun. `eu` must be
  // tested first, since _geracao belongs to the item.
  const auto valendo = [&] { return eu && _geracao == geracao && !cancelamento->cancelado(); };
  constexpr auto limite = std::chrono::seconds(30);
  QByteArray bytes;
  bool inteira = false;
  try {
    // One request for the address itself plus up to five redirects. A sixth redirect leaves the
    // loop with `inteira` false, and the picture fails.
    for (int salto = 0; salto <= imagens::maisRedirecoes; ++salto) {
      const std::variant<QHostAddress, QString> conferido = co_await CercaDePagina::conferir(url);
      if (!valendo()) co_return;
      if (std::holds_alternative<QString>(conferido)) break;
      PedidoHttp pedido;
      pedido.url = url;
      // Redirects are taken by hand so that each new address passes through conferir() before it
      // is contacted.
      pedido.seguirRedirecoes = false;
      pedido.conectarEm = std::get<QHostAddress>(conferido);
      const std::unique_ptr<RespostaHttp> r = co_await enviarEmFluxo(pedido, cancelamento, limite);
      if (!valendo()) co_return;
      const int status = r->status();
      if (status >= 300 && status <= 399) {
        const QByteArray local = r->cabecalho("location");
        if (local.isEmpty()) break;
        // A relative location is resolved against the address that sent it.
        url = url.resolved(QUrl::fromEncoded(local));
        continue;
      }
      if (status < 200 || status > 299) break;
      const qint64 total = r->cabecalho("content-length").toLongLong();
      if (total > imagens::tetoDeBytes) break;
      // A server that trickles the picture is cut at the limit as a whole.
      const auto prazo = std::chrono::steady_clock::now() + 2 * limite;
      while (true) {
        const auto resta = std::chrono::duration_cast<std::chrono::milliseconds>(prazo - std::chrono::steady_clock::now());
        // Running out of time or passing the cap leaves `inteira` false, so a partial picture is
        // never decoded; only the end of the stream sets it.
        if (resta.count() <= 0) break;
        const std::optional<QByteArray> pedaco = co_await r->proximoPedaco(resta);
        if (!valendo()) co_return;
        if (!pedaco) {
          inteira = true;
          break;
        }
        bytes += *pedaco;
        if (bytes.size() > imagens::tetoDeBytes) break;
        _progresso = total > 0 ? double(bytes.size()) / double(total) : -1;
        Q_EMIT estadoMudou();
      }
      break;
    }
  } catch (...) {
    // a refused or broken connection fails the picture below
  }
  if (!valendo()) co_return;
  _cancelamento.reset();
  if (inteira) decodificar(std::move(bytes));
  else falhar();
}

void QuadroDeImagem::decodificar(QByteArray bytes) {
  mostrarQuandoPronta(QtConcurrent::run([b = std::move(bytes), lado = _lado] { return imagens::decodificar(b, lado); }));
}

void QuadroDeImagem::mostrarQuandoPronta(QFuture<QImage> decodificada) {
  const int geracao = _geracao;
  auto *vigia = new QFutureWatcher<QImage>(this);
  connect(vigia, &QFutureWatcher<QImage>::finished, this, [this, vigia, geracao] {
    vigia->deleteLater();
    // A newer load owns the state now, so this result is dropped without a signal.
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
  // A 200 by 100 picture in a 100 by 100 area is drawn 100 by 50, starting at y 25, when fitting.
  // When covering it stays 200 by 100, starts at x -50, and the clip cuts both sides.
  s.scale(area, _cobrir ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio);
  const QRectF alvo((area.width() - s.width()) / 2, (area.height() - s.height()) / 2, s.width(), s.height());
  p->setRenderHint(QPainter::SmoothPixmapTransform);
  p->setClipRect(QRectF(QPointF(0, 0), area));
  p->drawImage(alvo, _imagem);
}
