#pragma once

#include "data/base/json.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <stdexcept>

// A failure of the update cycle carrying the person's sentence alone.
class FalhaDeAtualizacao : public std::runtime_error {
public:
  explicit FalhaDeAtualizacao(const QString &mensagem)
      : std::runtime_error(mensagem.toStdString()), mensagem(mensagem) {}
  QString mensagem;
};

// One titled section of a release's details.
struct SecaoDetalhesLancamento {
  QString titulo;
  QStringList itens;

  static SecaoDetalhesLancamento fromJson(const Json &j);
  // The sections with a title and at least one item, in order; anything but
  // an array gives none.
  static QList<SecaoDetalhesLancamento> listaDoJson(const Json &v);
};

// The package to fetch: where, its lower-case SHA-256 and its declared size
// (0 when not declared).
struct PacoteDeAtualizacao {
  QString url;
  QString sha256;
  qint64 tamanho = 0;
};

// The update manifest as read. `fromJson` throws FalhaDeAtualizacao on a
// malformed number or flag.
struct UpdateInfo {
  qint64 versionCode = 0;
  QString versionName;
  QString url;
  QString sha256;
  QString notas;
  QList<SecaoDetalhesLancamento> detalhes;
  qint64 tamanho = 0;
  bool obrigatoria = false;
  Json instalador = Json::object();

  static UpdateInfo fromJson(const Json &j);
  PacoteDeAtualizacao pacote() const;
  PacoteDeAtualizacao pacoteWindows() const;
};

namespace manifesto {

// Only so much of a published document is read.
constexpr qint64 kMaximoDoManifesto = qint64(1) << 20;
constexpr qint64 kMaximoDaAssinatura = 4096;

// The sentences of the refusals that keep anything from being fetched.
QString semAssinaturaValida();
QString semSomaDoPacote();

// Whether `assinatura` (the base64 text of a 64-byte Ed25519 signature over
// `corpo`, as published beside the manifest) was made by one of `chaves`
// (raw 32-byte public keys).
bool assinaturaConfere(const QByteArray &corpo, const QByteArray &assinatura,
                       const QList<QByteArray> &chaves);

// The build's trusted keys from their "base64;base64" text; malformed
// entries are dropped.
QList<QByteArray> chavesDoTexto(const QString &texto);

// A 64-character lower-case hexadecimal digest.
bool somaValida(const QString &sha256);

// HTTPS, or plain http to this computer (tests); never another scheme, and
// never without a host.
bool enderecoAceito(const QUrl &url);

// The body's text: the character set the content type names, UTF-8 when it
// names none (or one we do not know).
QString decodificar(const QByteArray &corpo, const QByteArray &tipoDeConteudo);

} // namespace manifesto
