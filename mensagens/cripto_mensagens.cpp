/*
 * Opens the envelopes of the queue and seals or opens the store's own texts, both with AES-GCM
 * over base64url text, and obtains the 32-byte secrets kept for this device. The synchronous cores
 * do the work, and the coroutines of the same names only wrap them. The two sides fail
 * differently: a bad envelope throws, while a local text that cannot be authenticated comes back
 * empty.
 */
#include "mensagens/cripto_mensagens.h"

#include "core/ferramentas/canal_executor_crypto.h"
#include "data/base/cripto.h"
#include "data/base/erros.h"
#include "data/preferencias/cofre_seguro.h"
#include "data/preferencias/store.h"
#include "llm/imagens.h"  // ErroDeFormato
#include "mensagens/segredo_em_arquivo.h"

#include <QStringDecoder>

namespace {
constexpr int kChave = 32;
constexpr int kPublica = cripto::kChaveX25519;
constexpr int kMinimoDoEnvelope = kPublica + cripto::kNonceGcm + cripto::kEtiquetaGcm;  // 60
constexpr int kMinimoDoSelado = cripto::kNonceGcm + cripto::kEtiquetaGcm;              // 28
} // namespace

QByteArray CriptoMensagens::aleatorio(int n) { return cripto::aleatorio(n); }

Json CriptoMensagens::_abrirEnvelope(const QString &aparelho, const QString &envelope, const QByteArray &privada) {
  const std::optional<QByteArray> b = CanalExecutorCrypto::_deB64(envelope);
  // The bytes are the sender's public key, the nonce, then the ciphertext with its tag. Exactly 60
  // bytes means an empty ciphertext, which passes here and is refused later as JSON.
  if (!b || b->size() < kMinimoDoEnvelope || privada.size() != kChave) throw EnvelopeInvalido();
  const std::optional<QByteArray> comum = cripto::x25519Acordo(privada, b->left(kPublica));
  if (!comum) throw EnvelopeInvalido();
  const QByteArray id = aparelho.toUtf8();
  // The device id goes into both the key derivation and the GCM call, so an envelope sealed for
  // one id does not open under another.
  const QByteArray chave = cripto::hkdfSha256(*comum, kRotulo, QByteArrayLiteral("fila|") + id, kChave);
  const std::optional<QByteArray> claro =
      cripto::abrirGcm(chave, b->mid(kPublica, cripto::kNonceGcm), b->mid(kPublica + cripto::kNonceGcm), id);
  if (!claro) throw EnvelopeInvalido();
  // The parser refuses malformed UTF-8.
  std::optional<Json> j = json::ler(claro->toStdString());
  if (!j || !j->is_object()) throw EnvelopeInvalido();
  return std::move(*j);
}

QString CriptoMensagens::_selarLocal(const QByteArray &chave, const QString &texto) {
  if (texto.isEmpty()) return {};
  // A fresh nonce for each call, stored in front of the ciphertext: sealing the same text twice
  // gives different results, and opening needs only the key.
  const QByteArray nonce = aleatorio(cripto::kNonceGcm);
  return CanalExecutorCrypto::_b64(nonce + cripto::selarGcm(chave, nonce, texto.toUtf8()));
}

QString CriptoMensagens::_abrirLocal(const QByteArray &chave, const QString &selado) {
  if (selado.isEmpty()) return {};
  const std::optional<QByteArray> b = CanalExecutorCrypto::_deB64(selado);
  if (!b) throw ErroDeFormato(QStringLiteral("texto selado inválido"));
  // From here on a failure returns an empty text, which the caller cannot tell from a text that
  // was empty when sealed.
  if (b->size() < kMinimoDoSelado || chave.size() != kChave) return {};
  const std::optional<QByteArray> claro =
      cripto::abrirGcm(chave, b->left(cripto::kNonceGcm), b->mid(cripto::kNonceGcm));
  if (!claro) return {};
  QStringDecoder utf8(QStringDecoder::Utf8);
  // decode() is lazy: naming the type QString runs the conversion, so hasError() below already has
  // its answer.
  const QString t = utf8.decode(*claro);
  return utf8.hasError() ? QString() : t;
}

// Parameters are taken by value so that the coroutine frame owns them. Nothing is awaited, so the
// work runs on the calling thread.
QCoro::Task<Json> CriptoMensagens::abrirEnvelope(QString aparelho, QString envelope, QByteArray privada) {
  co_return _abrirEnvelope(aparelho, envelope, privada);
}

QCoro::Task<QByteArray> CriptoMensagens::publicaDe(QByteArray privada) { co_return cripto::x25519Publica(privada); }

QCoro::Task<QString> CriptoMensagens::selarLocal(QByteArray chave, QString texto) {
  co_return _selarLocal(chave, texto);
}

QCoro::Task<QString> CriptoMensagens::abrirLocal(QByteArray chave, QString selado) {
  co_return _abrirLocal(chave, selado);
}

// Tries the vault, then the file, and makes a new secret only when the vault answered and neither
// gave a usable one.
QCoro::Task<QByteArray> segredo32DoAparelho(CofreDasMensagens cofre, QString nome, QString arquivo) {
  bool indisponivel = cofre.store == nullptr;
  std::optional<QString> valor;
  if (!indisponivel) {
    try {
      auto leitura = cofre.store->cofre().ler(nome);
      valor = co_await leitura;
    } catch (const std::exception &) {
      indisponivel = true;
      valor.reset();
    }
  }
  if (!valor || valor->isEmpty()) valor = segredo_em_arquivo::ler(arquivo);
  if (valor && !valor->isEmpty()) {
    const std::optional<QByteArray> b = CanalExecutorCrypto::_deB64(*valor);
    if (b && b->size() == kChave) co_return *b;
  }
  // The vault may still hold the real one: making another would orphan it.
  if (indisponivel) throw ErroDeEstado(QStringLiteral("cofre do sistema indisponível agora"));
  // The store is not null here, since a null one set `indisponivel` and has already thrown.
  const QByteArray novo = cripto::aleatorio(kChave);
  const QString texto = CanalExecutorCrypto::_b64(novo);
  bool noCofre = true;
  try {
    auto gravacao = cofre.store->gravarSegredo(nome, texto);
    co_await gravacao;
  } catch (const CofreIndisponivel &) {
    // Only this exception leads to the file. Another one leaves the function, so no secret is
    // returned without having been stored.
    noCofre = false;
  }
  if (!noCofre) segredo_em_arquivo::gravar(arquivo, texto);
  co_return novo;
}
