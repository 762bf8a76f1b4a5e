/*
 * Shrinks pictures to JPEG and keeps images in folders of the library under the home directory.
 * `compactarImagemEmBytes` runs the decoding, resizing and encoding on a worker thread, and
 * `guardarImagemCompactada` stores the result under a name made from the time. Downloaded and
 * embedded images keep their bytes and are named by their hash, so a repeat finds the file already
 * there. The last two functions match local images with message parts and take image links out of
 * a text.
 */
#include "llm/imagens.h"

#include "data/arquivos/arquivo_atomico.h"
#include "data/base/pastas.h"
#include "llm/http.h"

#include <QBuffer>
#include <QCoroFuture>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QRegularExpression>
#include <QtConcurrent>
#include <turbojpeg.h>

#include <cmath>
#include <memory>

using namespace std::chrono_literals;

static ErroDeFormato formatoInvalido() { return ErroDeFormato(QStringLiteral("imagem inválida ou formato não suportado")); }

Json ImagemCompactada::comoMapa() const {
  return {{"bytes", bytes.toBase64().toStdString()}, {"largura", largura}, {"altura", altura}};
}

// ---------------------------------------------------------------- compaction

namespace {

// Frees the encoder on each way out, also when `jpeg` throws. It must not be copied, or the handle
// would be destroyed twice. `h` is null if the library could not start, which the caller checks
// before use.
struct Codificador {
  tjhandle h = tjInitCompress();
  ~Codificador() {
    if (h) tjDestroy(h);
  }
};

// The encoder writes only JFIF: no EXIF survives.
QByteArray jpeg(Codificador &c, const QImage &rgb, int qualidade, int amostragem) {
  // A null buffer makes the library allocate the output, which only `tjFree` may release; hence
  // the copy into a QByteArray first. The row length is passed because QImage pads rows to 4
  // bytes: 5 RGB pixels take 15 bytes but 16 per row.
  unsigned char *saida = nullptr;
  unsigned long tamanho = 0;
  const int r = tjCompress2(c.h, rgb.constBits(), rgb.width(), int(rgb.bytesPerLine()), rgb.height(), TJPF_RGB, &saida,
                            &tamanho, amostragem, qualidade, TJFLAG_ACCURATEDCT);
  QByteArray bytes;
  if (r == 0 && saida) bytes = QByteArray(reinterpret_cast<const char *>(saida), qsizetype(tamanho));
  if (saida) tjFree(saida);
  if (bytes.isEmpty()) throw formatoInvalido();
  return bytes;
}

// Brings the longer side down to `kLadoMaximo` and keeps the proportion: a picture three times as
// wide as it is tall gets a third of that as height. Smaller pictures are never enlarged, and very
// thin ones keep at least one pixel.
QSize encaixar(QSize s) {
  const int w = s.width(), h = s.height();
  if (std::max(w, h) <= imagens::kLadoMaximo) return s;
  if (h > w) return {std::max(1, int(std::lround(double(w) * imagens::kLadoMaximo / h))), imagens::kLadoMaximo};
  return {imagens::kLadoMaximo, std::max(1, int(std::lround(double(h) * imagens::kLadoMaximo / w)))};
}

} // namespace

ImagemCompactada compactarImagemAgora(const QByteArray &bytes) {
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader leitor(&buffer);
  // Applies the EXIF orientation to the pixels themselves; the output carries no EXIF, so without
  // this a rotated photo would stay on its side.
  leitor.setAutoTransform(true);
  leitor.setAllocationLimit(imagens::kMemoriaDeDecodificacaoMb);
  if (!leitor.canRead()) throw formatoInvalido();
  // The header's size first: a decompression bomb is refused unread.
  const QSize cru = leitor.size();
  // The product is taken in 64 bits, since 65536 by 65536 would overflow an int. When the header
  // gives no size, the allocation limit above still bounds the decoding.
  if (cru.isValid() && qint64(cru.width()) * cru.height() > imagens::kPixelsMaximos) throw formatoInvalido();
  const QByteArray formato = leitor.format().toLower();
  // A large JPEG is decoded already reduced (the decoder scales in the DCT),
  // so a 24-megapixel photo never sits whole in memory.
  if (cru.isValid() && (formato == "jpeg" || formato == "jpg") && std::max(cru.width(), cru.height()) > imagens::kLadoMaximo)
    leitor.setScaledSize(encaixar(cru));
  QImage img = leitor.read();
  if (img.isNull()) throw formatoInvalido();

  // JPEG has no transparency, so the picture is painted on white; dropping the alpha channel alone
  // would bring out whatever colour lies under transparent pixels.
  if (img.hasAlphaChannel()) {
    QImage fundo(img.size(), QImage::Format_RGB888);
    fundo.fill(Qt::white);
    QPainter p(&fundo);
    p.drawImage(0, 0, img);
    p.end();
    img = std::move(fundo);
  }
  // Mostly for formats that were decoded at full size; a JPEG reduced while decoding usually fits
  // already.
  const QSize alvo = encaixar(img.size());
  if (alvo != img.size()) img = img.scaled(alvo, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  // The encoder is told to expect three bytes per pixel, so this conversion must come after all
  // other steps on the picture.
  img = img.convertToFormat(QImage::Format_RGB888);

  Codificador c;
  if (!c.h) throw formatoInvalido();
  QByteArray guardado;
  // Quality falls until the file fits in `kAlvo`. If none of the five does, the smallest one is
  // kept and the loop below goes on shrinking.
  for (int q : {84, 76, 68, 60, 52}) {
    QByteArray j = jpeg(c, img, q, TJSAMP_444);
    // Must be read before `j` is moved away in the next line.
    const bool cabe = j.size() <= imagens::kAlvo;
    if (guardado.isEmpty() || j.size() < guardado.size()) guardado = std::move(j);
    if (cabe) break;
  }
  // The width drives and the height follows the proportion: 1000 by 500 becomes 820 by 410, then
  // 672 by 336. Shrinking stops once both sides are within `kLadoMinimo`, so such a picture may
  // still be larger than `kAlvo`.
  while (guardado.size() > imagens::kAlvo && (img.width() > imagens::kLadoMinimo || img.height() > imagens::kLadoMinimo)) {
    const int w = std::clamp(int(std::lround(img.width() * 0.82)), 1, std::max(1, img.width() - 1));
    const int h = std::max(1, int(std::lround(double(img.height()) * w / img.width())));
    img = img.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_RGB888);
    guardado = jpeg(c, img, 52, TJSAMP_420);
  }
  return {guardado, img.width(), img.height()};
}

QCoro::Task<ImagemCompactada> compactarImagemEmBytes(QByteArray bytes) {
  // Failures come back as values: QFuture only carries QException types.
  auto futuro = QtConcurrent::run([bytes = std::move(bytes)]() -> std::optional<ImagemCompactada> {
    try {
      return compactarImagemAgora(bytes);
    } catch (...) {
      return std::nullopt;
    }
  });
  // The worker owns its copy of the bytes and shares nothing with the waiting coroutine. Its exact
  // failure is lost: whatever went wrong arrives as the same ErroDeFormato.
  const std::optional<ImagemCompactada> r = co_await futuro;
  if (!r) throw formatoInvalido();
  co_return *r;
}

// ---------------------------------------------------------------- cache

QString pastaDaBiblioteca(const QString &sub) {
  QString p = QDir(Pastas::atuais().home).filePath(QStringLiteral(".vexora/biblioteca"));
  if (!sub.trimmed().isEmpty()) p = QDir(p).filePath(sub);
  // `mkpath` also succeeds when the folder exists, so calling this before each write is fine. A
  // blank `sub` gives the library's root.
  if (!QDir().mkpath(p)) throw ErroDeArquivo(QStringLiteral("Não consegui criar a pasta ") + p, p);
  return p;
}

QString pastaPrivadaDaBiblioteca() { return pastaDaBiblioteca(QStringLiteral("imagens/privadas")); }

static QString sha256(const QByteArray &b) {
  return QString::fromLatin1(QCryptographicHash::hash(b, QCryptographicHash::Sha256).toHex());
}

QCoro::Task<ImagemSalva> guardarImagemCompactada(QByteArray bytes) {
  const ImagemCompactada c = co_await compactarImagemEmBytes(std::move(bytes));
  const qint64 micros = std::chrono::duration_cast<std::chrono::microseconds>(
                            std::chrono::system_clock::now().time_since_epoch()).count();
  // The microseconds at the front change with each save, so storing the same picture twice gives
  // two files, unlike `guardarPorConteudo`; the 12 hash digits tell apart different pictures saved
  // at the same instant.
  const QString nome = QString::number(micros) +
                       u'-' + sha256(c.bytes).left(12) + QStringLiteral(".jpg");
  const QString caminho = QDir(pastaDaBiblioteca(QStringLiteral("imagens"))).filePath(nome);
  co_await ArquivoAtomico::gravarBytes(caminho, c.bytes);
  co_return ImagemSalva{caminho, QStringLiteral("image/jpeg"), c.bytes.size()};
}

static QString extensaoDe(const QString &mime, bool gif) {
  if (mime == QLatin1String("image/png")) return QStringLiteral(".png");
  if (mime == QLatin1String("image/webp")) return QStringLiteral(".webp");
  if (gif && mime == QLatin1String("image/gif")) return QStringLiteral(".gif");
  return QStringLiteral(".jpg");
}

// Writes when absent: the same image is stored once.
static QCoro::Task<ImagemSalva> guardarPorConteudo(QString pasta, QByteArray bytes, QString mime, QString extensao) {
  // The ending is part of the name, so equal bytes declared as PNG and as WebP make two files.
  const QString caminho = QDir(pasta).filePath(sha256(bytes) + extensao);
  if (!QFileInfo::exists(caminho)) co_await ArquivoAtomico::gravarBytes(caminho, bytes);
  co_return ImagemSalva{caminho, mime, bytes.size()};
}

// Returns nothing on any failure, be it the address, the network, the type, the size or the disk;
// the caller learns no reason. The head and the body may each take 60 s.
QCoro::Task<std::optional<ImagemSalva>> guardarImagemGerada(QUrl endereco, bool privada) {
  if (endereco.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0 || endereco.host().isEmpty())
    co_return std::nullopt;
  std::optional<ImagemSalva> salva;
  try {
    ClienteHttp cliente = newClient();
    PedidoHttp pedido;
    pedido.url = endereco;
    auto resposta = co_await sendOrThrow(*cliente, pedido, {}, 60s);
    // Drops parameters and case: "Image/PNG; q=1" becomes "image/png", the form that `extensaoDe`
    // compares with.
    const QString tipo =
        QString::fromUtf8(resposta->cabecalho("content-type")).section(u';', 0, 0).trimmed().toLower();
    if (resposta->status() != 200 || !tipo.startsWith(QLatin1String("image/"))) co_return std::nullopt;
    const QByteArray corpo = co_await resposta->lerTudo(60s, imagens::kLimiteGerada);
    if (corpo.isEmpty()) co_return std::nullopt;
    const QString pasta = pastaDaBiblioteca(privada ? QStringLiteral("imagens/privadas") : QStringLiteral("imagens/geradas"));
    salva = co_await guardarPorConteudo(pasta, corpo, tipo, extensaoDe(tipo, true));
  } catch (...) {
    co_return std::nullopt;
  }
  co_return salva;
}

// Handles only images embedded as data: addresses; a web address gives nothing and no request is
// made. Malformed input gives nothing too, but a failure to create the folder is not caught here
// and reaches the caller.
QCoro::Task<std::optional<ImagemSalva>> cachearImagemRemota(QString texto) {
  if (!texto.startsWith(QLatin1String("data:image/"))) co_return std::nullopt;
  const qsizetype virgula = texto.indexOf(u',');
  if (virgula < 0) co_return std::nullopt;
  // Skips the 5 characters of "data:". For "data:image/png;base64,AAAA", `meta` is
  // "image/png;base64" and `mime` is "image/png".
  const QString meta = texto.mid(5, virgula - 5);
  const QString mime = meta.section(u';', 0, 0).trimmed().toLower();
  if (!mime.startsWith(QLatin1String("image/"))) co_return std::nullopt;
  QByteArray bytes;
  if (meta.endsWith(QLatin1String(";base64"), Qt::CaseInsensitive)) {
    auto r = QByteArray::fromBase64Encoding(texto.mid(virgula + 1).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!r) co_return std::nullopt;
    bytes = *r;
  } else {
    bytes = QByteArray::fromPercentEncoding(texto.mid(virgula + 1).toUtf8());
  }
  if (bytes.isEmpty() || bytes.size() > imagens::kLimiteRemota) co_return std::nullopt;
  const ImagemSalva s = co_await guardarPorConteudo(pastaDaBiblioteca(QStringLiteral("imagens/remotas")), bytes, mime,
                                                    extensaoDe(mime, false));
  co_return s;
}

// Finds the first image part whose local file has exactly `tamanho` bytes; the contents are not
// compared. Paths in `reclamadas` are passed over, so the caller must add each match there to keep
// two images of equal size from claiming one file.
std::optional<ContentPart> copiaLocalDaMesmaImagem(const QList<ContentPart> &partes, const QSet<QString> &reclamadas,
                                                   qint64 tamanho) {
  if (tamanho <= 0) return std::nullopt;
  for (const ContentPart &p : partes) {
    if (p.type != QLatin1String("image")) continue;
    if (p.storage == QLatin1String("cloud") && p.cloudId) continue;
    if (!p.path || p.path->isEmpty() || reclamadas.contains(*p.path)) continue;
    // Without a `fonte`, a part counts only if its file lies in the folder of generated images.
    // Backslashes are turned first so that Windows paths match as well.
    if (!p.fonte && !QString(*p.path).replace(u'\\', u'/').contains(QLatin1String("/imagens/geradas/"))) continue;
    const QFileInfo f(*p.path);
    if (f.exists() && f.isFile() && f.size() == tamanho) return p;
  }
  return std::nullopt;
}

QString textoSemAImagemAnexada(const QString &texto, const QStringList &enderecos) {
  QString t = texto;
  // The address is escaped because its dots and question marks would act as pattern signs. The
  // pattern also takes what follows the address up to the closing parenthesis, such as a title.
  for (const QString &e : enderecos) {
    const QRegularExpression imagem(QStringLiteral("!\\[[^\\]]*\\]\\(\\s*") + QRegularExpression::escape(e) +
                                    QStringLiteral("[^)]*\\)"));
    t.remove(imagem);
  }
  // Taking an image out from between two paragraphs leaves four line ends in a row; they shrink to
  // the two that separate paragraphs.
  static const QRegularExpression linhas(QStringLiteral("\n{3,}"));
  t.replace(linhas, QStringLiteral("\n\n"));
  return t.trimmed();
}
