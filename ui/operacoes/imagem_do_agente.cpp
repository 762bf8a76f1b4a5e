/*
 * Checks the pictures that come with agents and prepares picked files for sending. A picked path
 * goes from escolherImagem to jpegParaEnviar, which decodes it on a worker and leaves scaling,
 * flattening and encoding to jpegDe. Failures come back as an empty string or an empty optional,
 * so callers have no reason to show beyond "no picture".
 */
#include "ui/operacoes/imagem_do_agente.h"

#include <QBuffer>
#include <QCoroFuture>
#include <QFile>
#include <QFileInfo>
#include <QFuture>
#include <QImageReader>
#include <QImageWriter>
#include <QtConcurrent/QtConcurrentRun>

// One instance for the whole program, returned by reference so that the picker assigned to it is
// the one escolherImagem finds.
GanchosDoPainel &ganchosDoPainel() {
  static GanchosDoPainel g;
  return g;
}

namespace operacoes {

QString fotoSegura(const QString &foto) {
  const QString f = foto.trimmed();
  if (f.startsWith(u"https://") || f.startsWith(u"http://")) return f;
  if (!f.startsWith(u"data:image/")) return {};
  const qsizetype virgula = f.lastIndexOf(u',');
  if (virgula < 0) return {};
  // Base64 is 4/3 of the bytes: a longer text is over the cap already.
  const qsizetype corpo = f.size() - virgula - 1;
  // For the cap of 2097152 bytes the limit is 2097152 / 3 * 4 + 4 = 2796204 characters, exactly
  // the padded Base64 length of that many bytes. Longer text is turned away before memory is spent
  // on decoding it.
  if (corpo <= 0 || corpo > kTetoDaFoto / 3 * 4 + 4) return {};
  const auto r = QByteArray::fromBase64Encoding(f.mid(virgula + 1).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
  if (!r || r.decoded.isEmpty() || r.decoded.size() > kTetoDaFoto) return {};
  QBuffer b;
  b.setData(r.decoded);
  b.open(QIODevice::ReadOnly);
  QImageReader leitor(&b);
  if (!leitor.canRead()) return {};
  // The header is rebuilt from the format the reader detected: JPEG bytes announced as
  // "data:image/png" come out as "data:image/jpeg".
  return QStringLiteral("data:image/") + QString::fromLatin1(leitor.format()) + QStringLiteral(";base64,") +
         QString::fromLatin1(r.decoded.toBase64());
}

std::optional<QByteArray> jpegDe(const QImage &imagem) {
  if (imagem.isNull()) return std::nullopt;
  QImage i = imagem;
  // Keeps the proportions and never enlarges: 1920 × 1080 becomes 480 × 270, 200 × 100 stays.
  if (i.width() > 480 || i.height() > 480) i = i.scaled(480, 480, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  // JPEG has no alpha: transparent parts go white, not black.
  if (i.hasAlphaChannel()) {
    QImage fundo(i.size(), QImage::Format_RGB32);
    fundo.fill(Qt::white);
    QImage com = i.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < com.height(); ++y) {
      const QRgb *o = reinterpret_cast<const QRgb *>(com.constScanLine(y));
      QRgb *d = reinterpret_cast<QRgb *>(fundo.scanLine(y));
      for (int x = 0; x < com.width(); ++x) {
        const int a = qAlpha(o[x]);
        // The colours are already multiplied by alpha, so adding 255 - a lays them over white. Red
        // 200 at alpha 128 is stored as about 100 and becomes 100 + 127 = 227; the sum cannot pass
        // 255.
        d[x] = qRgb(qRed(o[x]) + (255 - a), qGreen(o[x]) + (255 - a), qBlue(o[x]) + (255 - a));
      }
    }
    i = fundo;
  }
  QByteArray bytes;
  QBuffer b(&bytes);
  b.open(QIODevice::WriteOnly);
  QImageWriter w(&b, "jpeg");
  w.setQuality(75);
  if (!w.write(i)) return std::nullopt;
  return bytes;
}

QCoro::Task<std::optional<QByteArray>> jpegParaEnviar(QString caminho) {
  QFuture<std::optional<QByteArray>> f = QtConcurrent::run([caminho]() -> std::optional<QByteArray> {
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::ReadOnly) || arquivo.size() > kTetoDoArquivo) return std::nullopt;
    QImageReader leitor(&arquivo);
    // Applies the orientation stored in the file, which a re-encoded JPEG would otherwise lose.
    leitor.setAutoTransform(true);
    // A huge picture is decoded straight at the size it is sent at.
    const QSize s = leitor.size();
    // The size is the one before rotation, which does not matter for a square box.
    if (s.isValid() && (s.width() > 480 || s.height() > 480)) leitor.setScaledSize(s.scaled(480, 480, Qt::KeepAspectRatio));
    const QImage i = leitor.read();
    return jpegDe(i);
  });
  const std::optional<QByteArray> r = co_await f;
  co_return r;
}

QCoro::Task<std::optional<QString>> escolherImagem(QString titulo) {
  const auto &escolher = ganchosDoPainel().escolherArquivos;
  if (!escolher) co_return std::nullopt;
  auto pedido = escolher(std::move(titulo));
  const QStringList escolhidos = co_await pedido;
  if (escolhidos.isEmpty()) co_return std::nullopt;
  static const QStringList tipos{"png", "jpg", "jpeg", "webp", "gif", "bmp"};
  const QString c = escolhidos.first();
  // Only the extension is checked, in any letter case; whether the content is a picture shows when
  // it is decoded.
  if (!tipos.contains(QFileInfo(c).suffix().toLower())) co_return std::nullopt;
  co_return c;
}

} // namespace operacoes
