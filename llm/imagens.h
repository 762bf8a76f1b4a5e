#pragma once

#include "data/base/json.h"
#include "data/registros/content_part.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>
#include <stdexcept>

// Bytes that are not a readable value of the expected format.
class ErroDeFormato : public std::runtime_error {
public:
  explicit ErroDeFormato(const QString &mensagem) : std::runtime_error(mensagem.toStdString()) {}
  QString texto() const { return QString::fromStdString(what()); }
};

// The JPEG that every incoming image becomes.
struct ImagemCompactada {
  QByteArray bytes;
  int largura = 0;
  int altura = 0;
  Json comoMapa() const; // {"bytes" (base64), "largura", "altura"}
};

// An image file stored in the library.
struct ImagemSalva {
  QString caminho;
  QString mime;
  qint64 tamanho = 0;
  bool operator==(const ImagemSalva &) const = default;
};

namespace imagens {
constexpr int kLadoMaximo = 1920;
constexpr qint64 kAlvo = 716800; // 700 KiB
constexpr int kLadoMinimo = 720;
// Decoding refuses images above this many pixels, before any pixel is read,
// and any decode that would allocate more than `kMemoriaDeDecodificacaoMb`.
constexpr qint64 kPixelsMaximos = 50'000'000;
constexpr int kMemoriaDeDecodificacaoMb = 256;
constexpr qint64 kLimiteGerada = 8'388'608;
constexpr qint64 kLimiteRemota = 3'145'728;
} // namespace imagens

// The compaction itself, on the calling thread (a worker, or a benchmark).
// Throws ErroDeFormato "imagem inválida ou formato não suportado".
ImagemCompactada compactarImagemAgora(const QByteArray &bytes);
// The same on a short-lived background worker; the UI thread only waits.
QCoro::Task<ImagemCompactada> compactarImagemEmBytes(QByteArray bytes);

// The library folder ("<home>/.vexora/biblioteca/<sub>"), created when missing.
QString pastaDaBiblioteca(const QString &sub = {});
QString pastaPrivadaDaBiblioteca();

QCoro::Task<ImagemSalva> guardarImagemCompactada(QByteArray bytes);
// Downloads an image the service made (https only) into the library; none on
// any failure.
QCoro::Task<std::optional<ImagemSalva>> guardarImagemGerada(QUrl endereco, bool privada = false);
// Stores an image given as a data address; none when it is not one or is too
// big. A failure to write is passed on.
QCoro::Task<std::optional<ImagemSalva>> cachearImagemRemota(QString texto);
// A local image part of exactly that size, not yet claimed (by path).
std::optional<ContentPart> copiaLocalDaMesmaImagem(const QList<ContentPart> &partes, const QSet<QString> &reclamadas,
                                                   qint64 tamanho);
// The text without the markdown images that point to those addresses.
QString textoSemAImagemAnexada(const QString &texto, const QStringList &enderecos);
