/*
 * Carries a sealed byte stream over a TCP socket, after a handshake that proves either a shared
 * key or a pairing code. Incoming bytes gather in _entrada, _decifrar cuts them into frames,
 * _quadro judges each by the current _fase, and opened records pile up in _claro until ler takes
 * them. Both handshakes end in _abrir, which sets one Selo for each direction; escrever sends data
 * only once the phase is aberto. A frame that does not fit its phase makes _decifrar abort the
 * channel, and _avisar keeps caiu to a single emission.
 */
#include "core/terminal/canal_da_pasta.h"

#include "data/base/cripto.h"

#include <QTcpSocket>
#include <QtEndian>

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/obj_mac.h>

#include <stdexcept>

namespace {

const QByteArray kVersao = QByteArrayLiteral("VXP1");
// The GCM tag's length, which each sealed record adds: 100 plain bytes travel as a payload of 116.
constexpr int kEtiqueta = 16;
constexpr int kAleatorio = 32;
// An uncompressed P-256 point: one prefix byte and two coordinates of 32 bytes.
constexpr int kPonto = 65;
// A sealed record and its head; a handshake frame is far smaller.
constexpr qint64 kTetoDoQuadro = CanalDaPasta::kTetoDoRegistro + kEtiqueta + 1;
// Plain bytes decrypted ahead of the reader.
constexpr qint64 kTetoDoClaro = 256 * 1024;

const unsigned char *u(const QByteArray &b) { return reinterpret_cast<const unsigned char *>(b.constData()); }
unsigned char *u(QByteArray &b) { return reinterpret_cast<unsigned char *>(b.data()); }

[[noreturn]] void falhou(const char *o) { throw std::runtime_error(std::string("cifra do canal: ") + o); }

QByteArray sorteados(int n) { return cripto::aleatorio(n); }

QByteArray sha256(const QByteArray &b) {
  QByteArray r(32, Qt::Uninitialized);
  unsigned int n = 0;
  if (EVP_Digest(b.constData(), size_t(b.size()), u(r), &n, EVP_sha256(), nullptr) != 1) falhou("sha-256");
  return r;
}

QByteArray hmac(const QByteArray &chave, const QByteArray &dados) {
  QByteArray r(32, Qt::Uninitialized);
  unsigned int n = 0;
  if (!HMAC(EVP_sha256(), chave.constData(), int(chave.size()), u(dados), size_t(dados.size()), u(r), &n)) falhou("hmac");
  return r;
}

// CRYPTO_memcmp takes the same time wherever the bytes differ, so timing does not tell how much of
// a confirmation was right. It reads the same count from both, hence the size test first.
bool iguais(const QByteArray &a, const QByteArray &b) {
  return a.size() == b.size() && CRYPTO_memcmp(a.constData(), b.constData(), size_t(a.size())) == 0;
}

// Prefixes a field with its length as 8 little-endian bytes, so that the joined transcript has one
// reading only: "ab" with "c" hashes differently from "a" with "bc".
QByteArray comTamanho(const QByteArray &b) {
  QByteArray n(8, Qt::Uninitialized);
  qToLittleEndian<quint64>(quint64(b.size()), n.data());
  return n + b;
}

QByteArray hex(const char *t) { return QByteArray::fromHex(t); }

// A frame's head, which a sealed record also authenticates.
QByteArray cabecaDoQuadro(char tipo, qsizetype carga) {
  // The length counts the type byte but not itself: a payload of 116 bytes gives 117, sent as 00
  // 00 00 75 and then the type.
  QByteArray c(5, Qt::Uninitialized);
  qToBigEndian<quint32>(quint32(carga + 1), c.data());
  c[4] = tipo;
  return c;
}

} // namespace

namespace canal {

QByteArray hkdf(const QByteArray &segredo, const QByteArray &sal, const QByteArray &info, int tamanho) {
  return cripto::hkdfSha256(segredo, sal, info, tamanho);
}

QByteArray Selo::_nonce() {
  // Past 2^64 records the key would repeat a nonce: the connection ends.
  if (_numero == ~quint64(0)) falhou("registros demais");
  // Four zero bytes and the record number in big-endian. Both ends count from 0 on their own, so
  // the nonce is not sent and a missing or repeated record fails to open.
  QByteArray n(12, '\0');
  qToBigEndian<quint64>(_numero++, n.data() + 4);
  return n;
}

QByteArray Selo::selar(const QByteArray &claro, const QByteArray &extra) {
  if (_chave.size() != 32) falhou("sem chave");
  return cripto::selarGcm(_chave, _nonce(), claro, extra);
}

std::optional<QByteArray> Selo::abrir(const QByteArray &selado, const QByteArray &extra) {
  if (selado.size() < kEtiqueta || _chave.size() != 32) return std::nullopt;
  // The number is used up even when authentication fails, so a failed record cannot be tried again
  // with the same Selo; the channel ends instead.
  return cripto::abrirGcm(_chave, _nonce(), selado, extra);
}

// ------------------------------------------------------------------ SPAKE2

struct Spake2::Dados {
  bool ladoA = true;
  EC_GROUP *grupo = nullptr;
  BN_CTX *ctx = nullptr;
  BIGNUM *w = nullptr, *x = nullptr;
  EC_POINT *m = nullptr, *n = nullptr, *meu = nullptr;
  QByteArray mensagem;

  // The OpenSSL free functions accept null, so this also serves a Spake2 constructor that throws
  // halfway, when _d is already built. The two secret numbers are wiped as they are freed.
  ~Dados() {
    EC_POINT_free(meu);
    EC_POINT_free(n);
    EC_POINT_free(m);
    BN_clear_free(x);
    BN_clear_free(w);
    BN_CTX_free(ctx);
    EC_GROUP_free(grupo);
  }

  // Decodes a point the caller must free, or gives null. OpenSSL refuses coordinates off the
  // curve, and the point at infinity is refused here. Compressed input works too, which the
  // 33-byte M and N need.
  EC_POINT *ponto(const QByteArray &b) const {
    EC_POINT *p = EC_POINT_new(grupo);
    if (p && EC_POINT_oct2point(grupo, p, u(b), size_t(b.size()), ctx) == 1 && !EC_POINT_is_at_infinity(grupo, p)) return p;
    EC_POINT_free(p);
    return nullptr;
  }

  QByteArray bytes(const EC_POINT *p) const {
    QByteArray b(kPonto, Qt::Uninitialized);
    if (EC_POINT_point2oct(grupo, p, POINT_CONVERSION_UNCOMPRESSED, u(b), size_t(b.size()), ctx) != size_t(kPonto))
      falhou("ponto");
    return b;
  }
};

Spake2::Spake2(bool ladoA, const QString &codigo) : _d(std::make_unique<Dados>()) {
  Dados &d = *_d;
  d.ladoA = ladoA;
  d.grupo = EC_GROUP_new_by_curve_name(NID_X9_62_prime256v1);
  d.ctx = BN_CTX_new();
  if (!d.grupo || !d.ctx) falhou("p-256");
  // The points RFC 9382 gives P-256, whose logarithms nobody knows.
  d.m = d.ponto(hex("02886e2f97ace46e55ba9dd7242579f2993b64e16ef3dcab95afd497333d8fa12f"));
  d.n = d.ponto(hex("03d8bbd6c639c62937b04d997f38c3770719c629d7014d49a24b4f98baa1292b49"));
  // Belongs to the group, so it is not freed here.
  const BIGNUM *ordem = EC_GROUP_get0_order(d.grupo);
  const QByteArray h = sha256(QByteArrayLiteral("vexora-pasta/1 codigo ") + codigo.toUtf8());
  d.w = BN_bin2bn(u(h), int(h.size()), nullptr);
  d.x = BN_new();
  d.meu = EC_POINT_new(d.grupo);
  // The null tests come first in this chain, so BN_nnmod runs only when every allocation worked.
  // It reduces the code's hash modulo the order, giving both sides the same w for the same code.
  if (!d.m || !d.n || !d.w || !d.x || !d.meu || BN_nnmod(d.w, d.w, ordem, d.ctx) != 1) falhou("spake2");
  // The random range starts at 0, and a zero x would leave the share with no random part.
  do {
    if (BN_priv_rand_range(d.x, ordem) != 1) falhou("spake2");
  } while (BN_is_zero(d.x));
  // x·G + w·M on side A, y·G + w·N on side B.
  if (EC_POINT_mul(d.grupo, d.meu, d.x, ladoA ? d.m : d.n, d.w, d.ctx) != 1) falhou("spake2");
  d.mensagem = d.bytes(d.meu);
}

Spake2::~Spake2() = default;

QByteArray Spake2::mensagem() const { return _d->mensagem; }

// The other share is y·G + w·N seen from side A. Taking away w·N leaves y·G, and multiplying by x
// gives the point that side B reaches from its own end. A different code still returns true here
// but yields other keys, which shows only when the confirmations are compared.
bool Spake2::receber(const QByteArray &doOutro) {
  Dados &d = *_d;
  if (doOutro.size() != kPonto) return false;
  EC_POINT *outro = d.ponto(doOutro);
  if (!outro) return false;
  EC_POINT *wv = EC_POINT_new(d.grupo), *k = EC_POINT_new(d.grupo);
  // K = x·(their share − w·(their M or N)).
  const bool ok = wv && k && EC_POINT_mul(d.grupo, wv, nullptr, d.ladoA ? d.n : d.m, d.w, d.ctx) == 1 &&
                  EC_POINT_invert(d.grupo, wv, d.ctx) == 1 && EC_POINT_add(d.grupo, wv, outro, wv, d.ctx) == 1 &&
                  EC_POINT_mul(d.grupo, k, nullptr, wv, d.x, d.ctx) == 1 && !EC_POINT_is_at_infinity(d.grupo, k);
  QByteArray kb;
  if (ok) kb = d.bytes(k);
  EC_POINT_free(k);
  EC_POINT_free(wv);
  EC_POINT_free(outro);
  if (!ok) return false;
  // Padded to 32 bytes, so the field keeps its width when w has leading zero bytes.
  QByteArray wb(32, '\0');
  if (BN_bn2binpad(d.w, u(wb), 32) != 32) return false;
  // Ordered by side and not by who is computing, since both devices must hash the same transcript.
  const QByteArray pA = d.ladoA ? d.mensagem : doOutro, pB = d.ladoA ? doOutro : d.mensagem;
  const QByteArray tt = comTamanho("cliente") + comTamanho("servidor") + comTamanho(pA) + comTamanho(pB) + comTamanho(kb) +
                        comTamanho(wb);
  const QByteArray h = sha256(tt);
  // The hash is split in two: the first 16 bytes lead to the confirmation keys, the last 16 become
  // the secret for the channel. Each side's confirmation has its own key, so sending back the one
  // received does not pass.
  const QByteArray ka = h.left(16);
  chave = h.mid(16);
  const QByteArray kc = hkdf(ka, {}, QByteArrayLiteral("ConfirmationKeys"), 32);
  const QByteArray ca = hmac(kc.left(16), tt), cb = hmac(kc.mid(16), tt);
  minhaConfirmacao = d.ladoA ? ca : cb;
  confirmacaoDoOutro = d.ladoA ? cb : ca;
  return true;
}

} // namespace canal

// ------------------------------------------------------------------ channel

CanalDaPasta::CanalDaPasta(QTcpSocket *socket, PorteiroDoCanal porteiro, QObject *parent)
    : QObject(parent), _s(socket), _servidor(true), _porteiro(std::move(porteiro)) {
  _ligar();
}

CanalDaPasta::CanalDaPasta(QTcpSocket *socket, Modo modo, const QString &segredo, QObject *parent)
    : QObject(parent), _s(socket), _servidor(false), _modo(modo), _segredo(segredo) {
  _ligar();
  QByteArray ola = kVersao;
  if (modo == Modo::chave) {
    _aleatorio = sorteados(kAleatorio);
    ola += 's' + _aleatorio;
  } else {
    _spake = std::make_unique<canal::Spake2>(true, segredo);
    ola += 'p' + _spake->mensagem();
  }
  _enviarQuadro('h', ola);
  _fase = Fase::resposta;
}

CanalDaPasta::~CanalDaPasta() = default;

void CanalDaPasta::_ligar() {
  // The channel owns the socket from here on, and it is deleted with it.
  _s->setParent(this);
  // What the other side sends ahead of our reading waits in the kernel.
  _s->setReadBufferSize(64 * 1024);
  connect(_s, &QTcpSocket::readyRead, this, &CanalDaPasta::_receber);
  connect(_s, &QTcpSocket::bytesWritten, this, &CanalDaPasta::enviou);
  connect(_s, &QTcpSocket::disconnected, this, &CanalDaPasta::_cair);
  connect(_s, &QTcpSocket::errorOccurred, this, [this] {
    // The other side closing after its last bytes is no failure of ours:
    // what arrived is still read.
    if (_s->state() != QAbstractSocket::ConnectedState) _cair();
  });
  // Bytes that arrived before the connections above raise no new readyRead, so one read is asked
  // for. It is queued to let the creator connect to the signals before any of them fires.
  QMetaObject::invokeMethod(this, &CanalDaPasta::_receber, Qt::QueuedConnection);
}

void CanalDaPasta::_cair() {
  // The disconnected and errorOccurred signals can both lead here for the same end.
  if (_terminou) return;
  _terminou = true;
  // What arrived before the end is still read.
  if (_fase != Fase::caido) _receber();
  _avisar();
}

void CanalDaPasta::_avisar() {
  if (_avisado) return;
  _avisado = true;
  Q_EMIT caiu();
}

void CanalDaPasta::_largar() {
  _fase = Fase::caido;
  _spake.reset();
  _vez.reset();
}

void CanalDaPasta::abortar() {
  if (_fase == Fase::caido) return;
  // The phase changes before the socket is aborted, because abort can emit disconnected at once
  // and _cair must then find the channel already fallen and read nothing more.
  _largar();
  _s->abort();
  _avisar();
}

bool CanalDaPasta::acabou() const {
  // Plain bytes still waiting in _claro do not count, so a reader also has to check disponivel
  // before it stops. An incomplete frame does not hold the end back.
  return _fase == Fase::caido || (_terminou && _s->bytesAvailable() == 0 && !_temQuadro());
}

bool CanalDaPasta::_temQuadro() const {
  return _entrada.size() >= 4 && _entrada.size() >= qsizetype(4 + qFromBigEndian<quint32>(_entrada.constData()));
}

void CanalDaPasta::fecharDepoisDeEnviar() { _s->disconnectFromHost(); }

qint64 CanalDaPasta::porEnviar() const { return _s->bytesToWrite(); }

void CanalDaPasta::_receber() {
  const qint64 antes = _claro.size();
  const bool viva = _decifrar();
  // Emitted once for all the records just opened, and not when the channel fell on the way, which
  // caiu tells.
  if (viva && _claro.size() > antes) Q_EMIT chegou();
}

// Taking bytes makes room to open more records, and those raise no chegou. The reader should look
// at disponivel again after each call and not wait for the signal.
QByteArray CanalDaPasta::ler(qint64 maximo) {
  const QByteArray r = _claro.left(maximo);
  _claro.remove(0, r.size());
  // Records already in the socket's buffer bring no new signal.
  _decifrar();
  return r;
}

// Takes whole frames from the socket while the reader keeps up; false once
// the channel has fallen.
bool CanalDaPasta::_decifrar() {
  // The limit is tested before each frame, so _claro can pass it by at most one record. Beyond it,
  // bytes stay in the socket, whose bounded buffer makes the sender wait.
  while (_fase != Fase::caido && _claro.size() < kTetoDoClaro) {
    if (!_temQuadro()) {
      const qint64 n = _s->bytesAvailable();
      if (n <= 0) break;
      _entrada += _s->read(std::min<qint64>(n, kTetoDoQuadro + 4));
    }
    if (_entrada.size() < 4) continue;
    const quint32 tamanho = qFromBigEndian<quint32>(_entrada.constData());
    // The length includes the type byte, so 0 is impossible, and the most is 16384 + 16 + 1 =
    // 16401. Testing it before the body arrives keeps a false length from filling memory.
    if (tamanho < 1 || tamanho > kTetoDoQuadro) {
      abortar();
      return false;
    }
    if (_entrada.size() < qsizetype(4 + tamanho)) {
      if (_s->bytesAvailable() > 0) continue;
      break;
    }
    const QByteArray cabeca = _entrada.left(5);
    const QByteArray carga = _entrada.mid(5, tamanho - 1);
    // Removed before it is handled, because _quadro can emit abriu, and a slot that calls ler
    // enters this function again on the same buffer.
    _entrada.remove(0, 4 + tamanho);
    if (!_quadro(cabeca[4], carga)) {
      abortar();
      return false;
    }
  }
  // A refusal returns true from _quadro and yet leaves the phase caido, so the phase decides the
  // answer.
  return _fase != Fase::caido;
}

void CanalDaPasta::_enviarQuadro(char tipo, const QByteArray &carga) { _s->write(cabecaDoQuadro(tipo, carga.size()) + carga); }

// Drops the bytes when the channel is not open. Otherwise it cuts them into records: 40000 bytes
// go as 16384, 16384 and 7232. The head is sealed in as extra data, and the receiver rebuilds it
// from the payload's size.
void CanalDaPasta::escrever(const QByteArray &claro) {
  if (_fase != Fase::aberto) return;
  for (qsizetype i = 0; i < claro.size(); i += kTetoDoRegistro) {
    const QByteArray pedaco = claro.mid(i, kTetoDoRegistro);
    const QByteArray cabeca = cabecaDoQuadro('d', pedaco.size() + kEtiqueta);
    _s->write(cabeca + _envio.selar(pedaco, cabeca));
  }
}

void CanalDaPasta::_recusar(int status) {
  // The status goes as two big-endian bytes: 401 is 01 91.
  QByteArray s(2, Qt::Uninitialized);
  qToBigEndian<quint16>(quint16(status), s.data());
  _enviarQuadro('x', s);
  _largar();
  // The end comes once the refusal has gone.
  _s->disconnectFromHost();
}

void CanalDaPasta::_abrir(const QByteArray &segredo, const QByteArray &sal, const QByteArray &info) {
  // The first 32 bytes seal what goes to the server, the last 32 what goes to the client. Both
  // directions count records from 0, so a single key would use each nonce twice.
  const QByteArray k = canal::hkdf(segredo, sal, info, 64);
  const QByteArray paraServidor = k.left(32), paraCliente = k.mid(32);
  _envio = canal::Selo(_servidor ? paraCliente : paraServidor);
  _recebimento = canal::Selo(_servidor ? paraServidor : paraCliente);
}

void CanalDaPasta::_abrirPorCodigo() {
  _abrir(_spake->chave, {}, QByteArrayLiteral("vexora-pasta/1 codigo"));
  _spake.reset();
  _vez.reset();
  _pareado = true;
  _fase = Fase::aberto;
  Q_EMIT abriu();
}

// One frame in the phase it came in; false for one that has no place there.
bool CanalDaPasta::_quadro(char tipo, const QByteArray &carga) {
  if (tipo == 'x') {
    // A refusal comes before anything is sealed, and only to the side that
    // asked.
    if (_servidor || carga.size() != 2) return false;
    // Stored before the false that makes the caller abort, so recusa already has the status when
    // caiu is emitted.
    _recusa = qFromBigEndian<quint16>(carga.constData());
    return false;
  }
  if (_servidor) {
    switch (_fase) {
    case Fase::hello: {
      if (tipo != 'h' || !carga.startsWith(kVersao) || carga.size() < 5) return false;
      const char modo = carga[4];
      const QByteArray dados = carga.mid(5);
      if (modo == 's' && dados.size() == kAleatorio) {
        const QString chave = _porteiro.chave ? _porteiro.chave() : QString();
        if (chave.isEmpty()) {
          _recusar(401);
          return true;
        }
        _aleatorio = sorteados(kAleatorio);
        _enviarQuadro('h', kVersao + 's' + _aleatorio);
        // The salt is the client's random bytes followed by the server's, and the client must join
        // them in that same order.
        _abrir(chave.toUtf8(), dados + _aleatorio, QByteArrayLiteral("vexora-pasta/1 chave"));
        _fase = Fase::primeiro;
        return true;
      }
      if (modo == 'p' && dados.size() == kPonto) {
        PorteiroDoCanal::Vez vez = _porteiro.tentarCodigo ? _porteiro.tentarCodigo() : PorteiroDoCanal::Vez{{}, 503, {}};
        if (vez.recusa) {
          _recusar(vez.recusa);
          return true;
        }
        // Kept until the channel opens or falls, which holds the pairing try for that long.
        _vez = std::move(vez.vez);
        _spake = std::make_unique<canal::Spake2>(false, vez.codigo);
        if (!_spake->receber(dados)) return false;
        _enviarQuadro('h', kVersao + 'p' + _spake->mensagem());
        _fase = Fase::confirmacao;
        return true;
      }
      return false;
    }
    case Fase::confirmacao: {
      if (tipo != 'c') return false;
      // The other side proves the code first. This side's own confirmation is sent only after a
      // match, and tentou hears both outcomes before the branch.
      const bool certo = iguais(carga, _spake->confirmacaoDoOutro);
      if (_porteiro.tentou) _porteiro.tentou(certo);
      if (!certo) {
        _recusar(403);
        return true;
      }
      _enviarQuadro('c', _spake->minhaConfirmacao);
      _abrirPorCodigo();
      return true;
    }
    case Fase::primeiro:
    case Fase::aberto: {
      if (tipo != 'd') return false;
      const std::optional<QByteArray> claro = _recebimento.abrir(carga, cabecaDoQuadro('d', carga.size()));
      if (!claro) {
        // The first record is the proof of the key: without it, the other
        // side hears why.
        if (_fase == Fase::primeiro) {
          _recusar(401);
          return true;
        }
        return false;
      }
      _claro += *claro;
      if (_fase == Fase::primeiro) {
        // The bytes are stored and the phase is set before the signal, so a slot on abriu can
        // already read and write.
        _fase = Fase::aberto;
        Q_EMIT abriu();
      }
      return true;
    }
    default:
      return false;
    }
  }
  switch (_fase) {
  case Fase::resposta: {
    if (tipo != 'h' || !carga.startsWith(kVersao) || carga.size() < 5) return false;
    const char modo = carga[4];
    const QByteArray dados = carga.mid(5);
    if (_modo == Modo::chave) {
      if (modo != 's' || dados.size() != kAleatorio) return false;
      _abrir(_segredo.toUtf8(), _aleatorio + dados, QByteArrayLiteral("vexora-pasta/1 chave"));
      // Open on this side, but the server stays in its primeiro phase until a record arrives and
      // drops its own writes until then. This side therefore has to send first.
      _fase = Fase::aberto;
      Q_EMIT abriu();
      return true;
    }
    if (modo != 'p' || !_spake->receber(dados)) return false;
    _enviarQuadro('c', _spake->minhaConfirmacao);
    _fase = Fase::confirmacao;
    return true;
  }
  case Fase::confirmacao: {
    // Only a side that knows the code can answer this.
    if (tipo != 'c' || !iguais(carga, _spake->confirmacaoDoOutro)) return false;
    _abrirPorCodigo();
    return true;
  }
  case Fase::aberto: {
    if (tipo != 'd') return false;
    const std::optional<QByteArray> claro = _recebimento.abrir(carga, cabecaDoQuadro('d', carga.size()));
    if (!claro) return false;
    _claro += *claro;
    return true;
  }
  default:
    return false;
  }
}
