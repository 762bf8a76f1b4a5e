/*
 * Parses the update manifest and provides the separate checks used around it: signature, digest
 * format, address and character set. `UpdateInfo::fromJson` is strict with numbers and the
 * mandatory flag, where a bad value throws, and lenient with texts and sections, where unusable
 * parts are dropped. The parsed record then yields either the general package or the Windows one.
 * The checks only report a result, so stopping a download on a negative answer is up to the
 * caller.
 */
#include "novidades/manifesto.h"

#include "data/base/traducao.h"

#include <QHostAddress>
#include <QRegularExpression>
#include <QStringDecoder>
#include <openssl/evp.h>

namespace {

const Json *valorDe(const Json &j, const char *chave) {
  if (!j.is_object()) return nullptr;
  const auto it = j.find(chave);
  if (it == j.end() || it->is_null()) return nullptr;
  return &*it;
}

// The text of whatever JSON value stands there; empty when absent or null.
QString textoDe(const Json &j, const char *chave) { return json::comoTexto(j, chave, QString()); }

// The first key present and not null of the two.
const char *chaveOu(const Json &j, const char *primeira, const char *segunda) {
  return valorDe(j, primeira) ? primeira : segunda;
}

qint64 inteiroEstrito(const Json &j, const char *chave, qint64 padrao) {
  const Json *v = valorDe(j, chave);
  if (!v) return padrao;
  // Only an absent or null number takes the default; one that is present but unreadable throws, so
  // it can't pass for 0.
  const auto n = json::comoInteiro(*v);
  if (!n) throw FalhaDeAtualizacao(QStringLiteral("manifesto inválido"));
  return *n;
}

} // namespace

SecaoDetalhesLancamento SecaoDetalhesLancamento::fromJson(const Json &j) {
  SecaoDetalhesLancamento s;
  s.titulo = textoDe(j, chaveOu(j, "titulo", "title")).trimmed();
  const Json *itens = valorDe(j, "itens");
  if (itens && itens->is_array()) {
    for (const Json &e : *itens) {
      const QString t = (e.is_string() ? json::qs(e.get<std::string>()) : json::qtexto(e)).trimmed();
      if (!e.is_null() && !t.isEmpty()) s.itens.append(t);
    }
  }
  return s;
}

QList<SecaoDetalhesLancamento> SecaoDetalhesLancamento::listaDoJson(const Json &v) {
  QList<SecaoDetalhesLancamento> r;
  if (!v.is_array()) return r;
  for (const Json &e : v) {
    if (!e.is_object()) continue;
    SecaoDetalhesLancamento s = fromJson(e);
    // A section lacking either half is left out, while the others keep their order.
    if (!s.titulo.isEmpty() && !s.itens.isEmpty()) r.append(std::move(s));
  }
  return r;
}

UpdateInfo UpdateInfo::fromJson(const Json &j) {
  if (!j.is_object()) throw FalhaDeAtualizacao(QStringLiteral("manifesto inválido"));
  UpdateInfo u;
  u.versionCode = inteiroEstrito(j, "version_code", 0);
  u.versionName = textoDe(j, "version_name");
  u.url = textoDe(j, "url");
  // Lower-cased because `somaValida` accepts only a to f in lower case.
  u.sha256 = textoDe(j, "sha256").toLower();
  u.notas = textoDe(j, chaveOu(j, "notas", "notes"));
  const Json *detalhes = valorDe(j, chaveOu(j, "detalhes", "details"));
  if (detalhes) u.detalhes = SecaoDetalhesLancamento::listaDoJson(*detalhes);
  u.tamanho = inteiroEstrito(j, "tamanho", 0);
  // Only a real JSON boolean will do: 1 or "true" throws, while absent or null leaves the update
  // optional.
  if (const Json *o = valorDe(j, "obrigatoria")) {
    if (!o->is_boolean()) throw FalhaDeAtualizacao(QStringLiteral("manifesto inválido"));
    u.obrigatoria = o->get<bool>();
  }
  // Anything but an object leaves `instalador` empty, which makes `pacoteWindows` fall back to the
  // general package.
  if (const Json *i = valorDe(j, "instalador"); i && i->is_object()) u.instalador = *i;
  return u;
}

PacoteDeAtualizacao UpdateInfo::pacote() const { return {url, sha256, tamanho}; }

PacoteDeAtualizacao UpdateInfo::pacoteWindows() const {
  const QString u = textoDe(instalador, "url");
  if (u.isEmpty()) return pacote();
  qint64 t = 0;
  if (const Json *v = valorDe(instalador, "tamanho")) t = json::comoInteiro(*v).value_or(0);
  // Once the installer has its own address, its digest and size come from the same entry and are
  // never filled in from the general package, which describes another file. A missing digest stays
  // empty, which `somaValida` refuses; an unreadable size counts as 0, not declared.
  return {u, textoDe(instalador, "sha256").toLower(), t};
}

namespace manifesto {

QString semAssinaturaValida() {
  return traducao::traduzir(
      QStringLiteral("A atualização publicada não tem uma assinatura válida; nada foi baixado."));
}

QString semSomaDoPacote() {
  return traducao::traduzir(
      QStringLiteral("A atualização publicada veio sem a soma de verificação do pacote; nada foi baixado."));
}

bool assinaturaConfere(const QByteArray &corpo, const QByteArray &assinatura, const QList<QByteArray> &chaves) {
  // Trimming allows for a final newline in the signature text; any other character outside base64
  // makes the decoding fail instead of being skipped.
  const auto lida = QByteArray::fromBase64Encoding(assinatura.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
  if (!lida || lida.decoded.size() != 64) return false;
  for (const QByteArray &chave : chaves) {
    if (chave.size() != 32) continue;
    EVP_PKEY *k = EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                              reinterpret_cast<const unsigned char *>(chave.constData()), 32);
    if (!k) continue;
    EVP_MD_CTX *ctx = EVP_MD_CTX_new();
    // Ed25519 verifies in one call over the whole body, with no separate digest, hence the null
    // digest type. Only a result of 1 is a match, since errors may come back as other non-zero
    // values. `corpo` must be the signed bytes exactly as received, not text converted by
    // `decodificar`.
    bool ok = ctx && EVP_DigestVerifyInit(ctx, nullptr, nullptr, nullptr, k) == 1 &&
              EVP_DigestVerify(ctx, reinterpret_cast<const unsigned char *>(lida.decoded.constData()), 64,
                               reinterpret_cast<const unsigned char *>(corpo.constData()),
                               size_t(corpo.size())) == 1;
    EVP_MD_CTX_free(ctx);
    EVP_PKEY_free(k);
    if (ok) return true;
  }
  return false;
}

QList<QByteArray> chavesDoTexto(const QString &texto) {
  QList<QByteArray> r;
  for (const QString &parte : texto.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
    const auto k = QByteArray::fromBase64Encoding(parte.trimmed().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (k && k.decoded.size() == 32) r.append(k.decoded);
  }
  // With no usable entry the list is empty, and `assinaturaConfere` then refuses every signature.
  return r;
}

bool somaValida(const QString &sha256) {
  static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{64}$"));
  return hex.match(sha256).hasMatch();
}

bool enderecoAceito(const QUrl &url) {
  if (!url.isValid() || url.host().isEmpty()) return false;
  const QString esquema = url.scheme().toLower();
  if (esquema == QLatin1String("https")) return true;
  if (esquema != QLatin1String("http")) return false;
  if (url.host() == QLatin1String("localhost")) return true;
  const QHostAddress a(url.host());
  return !a.isNull() && a.isLoopback();
}

QString decodificar(const QByteArray &corpo, const QByteArray &tipoDeConteudo) {
  static const QRegularExpression charset(QStringLiteral("charset\\s*=\\s*\"?([^\";\\s]+)"),
                                          QRegularExpression::CaseInsensitiveOption);
  // For example, `application/json; charset="ISO-8859-1"` captures ISO-8859-1 without the quotes.
  const auto m = charset.match(QString::fromLatin1(tipoDeConteudo));
  if (m.hasMatch()) {
    QStringDecoder d(m.captured(1).toLatin1().constData());
    if (d.isValid()) return d.decode(corpo);
  }
  return QString::fromUtf8(corpo);
}

} // namespace manifesto
