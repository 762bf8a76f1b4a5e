/*
 * Derives keys and seals JSON objects for the bridge in two ways. PonteCripto makes X25519 pairs,
 * turns an agreement into a key through HKDF and seals single messages, each carrying its own
 * nonce. SessaoCifrada derives one key for each direction and numbers the messages, so both ends
 * must seal and open in the same order. Text that is not base64 throws ErroDeFormato, while bytes
 * that do not open to a JSON object throw PonteCifraErro.
 */
#include "ia_local/ponte/ponte_cripto.h"

#include "core/ferramentas/canal_executor_crypto.h"
#include "data/base/cripto.h"
#include "ia_local/ponte/rotulos_da_ponte.h"
#include "llm/imagens.h"  // ErroDeFormato

#include <QtEndian>
#include <memory>

namespace {

constexpr int kChave = cripto::kChaveX25519;

// One JSON object in strict UTF-8 (the parser refuses malformed sequences);
// anything else is not a frame of ours.
std::optional<Json> objetoDe(const QByteArray &claro) {
  std::optional<Json> j = json::ler(claro.toStdString());
  if (!j || !j->is_object()) return std::nullopt;
  return j;
}

QByteArray compacto(const Json &objeto) { return QByteArray::fromStdString(json::texto(objeto)); }

} // namespace

QByteArray PonteCripto::aleatorio(int n) { return cripto::aleatorio(n); }

QByteArray PonteCripto::_deB64(const QString &texto) {
  const std::optional<QByteArray> r = CanalExecutorCrypto::_deB64(texto);
  if (!r) throw ErroDeFormato(QStringLiteral("base64 inválido"));
  return *r;
}

QByteArray PonteCripto::_publicaDe(const QByteArray &privada) {
  if (privada.size() != kChave) throw ErroDeFormato(QStringLiteral("chave privada inválida"));
  return cripto::x25519Publica(privada);
}

QCoro::Task<ParDeChaves> PonteCripto::novoPar() {
  const QByteArray privada = aleatorio(kChave);
  co_return ParDeChaves{privada, _publicaDe(privada)};
}

QCoro::Task<QByteArray> PonteCripto::publicaDe(QByteArray privada) { co_return _publicaDe(privada); }

QByteArray PonteCripto::_hkdf(const QByteArray &chave, const QByteArray &info, const QByteArray &sal) {
  // Mind the order: info comes before the salt in this method and after it in hkdfSha256. Both are
  // QByteArray, so a swap would compile and give another key.
  return cripto::hkdfSha256(chave, sal, info, kChave);
}

QCoro::Task<QByteArray> PonteCripto::hkdf(QByteArray chave, QString info, QByteArray sal) {
  co_return _hkdf(chave, info.toUtf8(), sal);
}

QByteArray PonteCripto::_derivar(const QByteArray &info, const QByteArray &privada, const QByteArray &publicaDoPar,
                                 const QByteArray &sal) {
  if (privada.size() != kChave) throw ErroDeFormato(QStringLiteral("chave privada inválida"));
  const std::optional<QByteArray> comum = cripto::x25519Acordo(privada, publicaDoPar);
  if (!comum) throw ErroDeFormato(QStringLiteral("chave pública inválida"));
  return _hkdf(*comum, info, sal);
}

QCoro::Task<QByteArray> PonteCripto::derivar(QString info, QByteArray privada, QByteArray publicaDoPar,
                                             QByteArray sal) {
  co_return _derivar(info.toUtf8(), privada, publicaDoPar, sal);
}

QCoro::Task<QByteArray> PonteCripto::segredoDoAparelho(QString idDoAparelho, QByteArray privadaDoPc, QString idDoPc,
                                                        QByteArray publicaDoAparelho) {
  // Both ids enter the derivation, the PC's first: PC "P" and phone "A" give a text ending in
  // |P|A. The other end must build it in the same order to reach the same key.
  const QString info = QLatin1String(rotulos_da_ponte::kAparelho) + u'|' + idDoPc + u'|' + idDoAparelho;
  co_return _derivar(info.toUtf8(), privadaDoPc, publicaDoAparelho, QByteArray(rotulos_da_ponte::kSalDoSegredo));
}

QString PonteCripto::_selar(const QByteArray &chave, const Json &objeto, const QByteArray &rotulo) {
  // A fresh random nonce for each seal, put in front of the sealed bytes because _abrir has no
  // other way to know it.
  const QByteArray nonce = aleatorio(cripto::kNonceGcm);
  return CanalExecutorCrypto::_b64(nonce + cripto::selarGcm(chave, nonce, compacto(objeto), rotulo));
}

Json PonteCripto::_abrir(const QByteArray &chave, const QString &selado, const QByteArray &rotulo) {
  const QByteArray b = _deB64(selado);
  if (b.size() < cripto::kNonceGcm + cripto::kEtiquetaGcm) throw PonteCifraErro();
  const std::optional<QByteArray> claro = cripto::abrirGcm(chave, b.left(cripto::kNonceGcm), b.mid(cripto::kNonceGcm),
                                                           rotulo);
  std::optional<Json> j = claro ? objetoDe(*claro) : std::nullopt;
  // A wrong key, a wrong label and content that is no JSON object end in the same error.
  if (!j) throw PonteCifraErro();
  return std::move(*j);
}

QCoro::Task<QString> PonteCripto::selar(QByteArray chave, Json objeto, QString rotulo) {
  co_return _selar(chave, objeto, rotulo.toUtf8());
}

QCoro::Task<Json> PonteCripto::abrir(QByteArray chave, QString selado, QString rotulo) {
  co_return _abrir(chave, selado, rotulo.toUtf8());
}

// ------------------------------------------------------------------ session

QCoro::Task<std::shared_ptr<SessaoCifrada>> SessaoCifrada::criar(QByteArray nc, QByteArray ns, QByteArray segredo,
                                                                 bool doPc) {
  const QByteArray sal = nc + ns;
  const QByteArray k1 = PonteCripto::_hkdf(segredo, QByteArray(rotulos_da_ponte::kSessaoDoCelularAoPc), sal);
  const QByteArray k2 = PonteCripto::_hkdf(segredo, QByteArray(rotulos_da_ponte::kSessaoDoPcAoCelular), sal);
  auto s = std::make_shared<SessaoCifrada>();
  // The two ends mirror each other: the PC sends with k2 and direction 2 and receives with k1 and
  // direction 1, the phone the reverse. With equal choices on both ends nothing would open.
  s->_chaveDeEnvio = doPc ? k2 : k1;
  s->_chaveDeRecebimento = doPc ? k1 : k2;
  s->_direcaoDeEnvio = doPc ? 2 : 1;
  s->_direcaoDeRecebimento = doPc ? 1 : 2;
  co_return s;
}

// Four bytes of direction and eight of counter, big-endian, fill the twelve-byte nonce: direction
// 2 and counter 1 give 00000002 0000000000000001. GCM does not bear a repeated nonce under one
// key, so the counter only goes up.
QByteArray SessaoCifrada::_nonce(quint32 direcao, quint64 contador) {
  QByteArray n(cripto::kNonceGcm, Qt::Uninitialized);
  qToBigEndian<quint32>(direcao, n.data());
  qToBigEndian<quint64>(contador, n.data() + 4);
  return n;
}

QString SessaoCifrada::_selar(const Json &objeto) {
  // The number is spent before sealing: a failed seal never lends it again.
  ++_enviadas;
  return CanalExecutorCrypto::_b64(cripto::selarGcm(_chaveDeEnvio, _nonce(_direcaoDeEnvio, _enviadas), compacto(objeto)));
}

Json SessaoCifrada::_abrir(const QString &selado) {
  const QByteArray b = PonteCripto::_deB64(selado);
  if (b.size() < cripto::kEtiquetaGcm) throw PonteCifraErro();
  // The number is not in the message, it is expected: with 3 opened, only message 4 opens, and
  // message 5 fails and leaves _recebidas at 3.
  const quint64 esperado = _recebidas + 1;
  const std::optional<QByteArray> claro = cripto::abrirGcm(_chaveDeRecebimento, _nonce(_direcaoDeRecebimento, esperado), b);
  std::optional<Json> j = claro ? objetoDe(*claro) : std::nullopt;
  if (!j) throw PonteCifraErro();
  _recebidas = esperado;
  return std::move(*j);
}

QCoro::Task<void> SessaoCifrada::selarEEnviar(Json objeto, Envio enviar) {
  struct Passo {
    Conclusao feito;
    std::exception_ptr erro;
  };
  auto passo = std::make_shared<Passo>();
  // Sealing happens inside the queue, so the number order is the sending order. The step holds a
  // bare this: the session must live until it has run.
  _filaDeEnvio.encadear([this, objeto = std::move(objeto), enviar = std::move(enviar), passo]() -> QCoro::Task<void> {
    try {
      const QString selado = _selar(objeto);
      co_await enviar(selado);
    } catch (...) {
      // The error goes to this caller and not into the queue; feito completes either way, or the
      // await below would never end.
      passo->erro = std::current_exception();
    }
    passo->feito.completar();
  });
  co_await passo->feito.esperar();
  if (passo->erro) std::rethrow_exception(passo->erro);
}

QCoro::Task<Json> SessaoCifrada::abrir(QString selado) {
  // Opening is synchronous on the one thread, so call order is arrival order.
  co_return _abrir(selado);
}
