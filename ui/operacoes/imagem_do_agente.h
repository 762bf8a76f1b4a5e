#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QImage>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// What the service panel needs of the program: app/ assigns it.
struct GanchosDoPainel {
  // The files picker: the chosen paths, none when dismissed.
  std::function<QCoro::Task<QStringList>(QString titulo)> escolherArquivos;
};
GanchosDoPainel &ganchosDoPainel();

namespace operacoes {

// The most an agent's picture may weigh as sent.
constexpr qsizetype kTetoDaImagem = 300'000;
// A picture in an answer is decoded only up to this.
constexpr qsizetype kTetoDaFoto = 2 * 1024 * 1024;
// A picked file is read only up to this.
constexpr qint64 kTetoDoArquivo = 64ll * 1024 * 1024;

// The agent's "foto" as the avatar may load it: an "http" or "https"
// address as it is, a "data:image/" text whose Base64 decodes to a picture
// of at most kTetoDaFoto bytes; anything else is empty (the emoji shows).
QString fotoSegura(const QString &foto);

// The picture scaled to fit 480 × 480 and written as JPEG of quality 75.
std::optional<QByteArray> jpegDe(const QImage &imagem);
// The same from a picked file, read and converted on a worker; none when
// it is no picture or larger than kTetoDoArquivo.
QCoro::Task<std::optional<QByteArray>> jpegParaEnviar(QString caminho);
// One picture from the picker (images only): its path, none when dismissed
// or when what was picked is not an image file.
QCoro::Task<std::optional<QString>> escolherImagem(QString titulo);

} // namespace operacoes
