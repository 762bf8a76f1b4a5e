#pragma once

// The phone bridge's cryptography: X25519 pairs, HKDF-SHA256 derivations,
// AES-256-GCM pairing seals (random nonce carried in front, a label as
// associated data) and the session of one connection, whose nonces are a
// direction word and a counter both ends keep, so a replayed, dropped,
// reordered or altered message never opens.

#include "core/conversa/sinal.h"
#include "data/base/json.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <functional>
#include <memory>
#include <stdexcept>

// The peer does not hold the right key; deliberately without detail.
class PonteCifraErro : public std::runtime_error {
public:
  PonteCifraErro() : std::runtime_error("quadro cifrado inválido") {}
};

struct ParDeChaves {
  QByteArray privada;  // 32-byte seed
  QByteArray publica;  // 32 bytes
};

class PonteCripto {
public:
  static QByteArray aleatorio(int n);
  static QCoro::Task<ParDeChaves> novoPar();
  static QCoro::Task<QByteArray> publicaDe(QByteArray privada);
  static QCoro::Task<QByteArray> hkdf(QByteArray chave, QString info, QByteArray sal);
  // ErroDeFormato "chave pública inválida" for a key not of 32 bytes or an
  // all-zero agreement.
  static QCoro::Task<QByteArray> derivar(QString info, QByteArray privada, QByteArray publicaDoPar, QByteArray sal);
  static QCoro::Task<QByteArray> segredoDoAparelho(QString idDoAparelho, QByteArray privadaDoPc, QString idDoPc,
                                                    QByteArray publicaDoAparelho);
  static QCoro::Task<QString> selar(QByteArray chave, Json objeto, QString rotulo);
  // PonteCifraErro; ErroDeFormato for a text that is not base64url.
  static QCoro::Task<Json> abrir(QByteArray chave, QString selado, QString rotulo);

  // The synchronous cores of the tasks above.
  static QByteArray _hkdf(const QByteArray &chave, const QByteArray &info, const QByteArray &sal);
  static QByteArray _derivar(const QByteArray &info, const QByteArray &privada, const QByteArray &publicaDoPar,
                             const QByteArray &sal);
  static QByteArray _publicaDe(const QByteArray &privada);
  static QString _selar(const QByteArray &chave, const Json &objeto, const QByteArray &rotulo);
  static Json _abrir(const QByteArray &chave, const QString &selado, const QByteArray &rotulo);
  // Pad, then decode strictly; ErroDeFormato otherwise.
  static QByteArray _deB64(const QString &texto);
};

class SessaoCifrada {
public:
  using Envio = std::function<QCoro::Task<void>(QString)>;

  static QCoro::Task<std::shared_ptr<SessaoCifrada>> criar(QByteArray nc, QByteArray ns, QByteArray segredo, bool doPc);

  // Seals in call order and hands each text to `enviar` only after every
  // earlier one was handed over; carries this step's own failure.
  QCoro::Task<void> selarEEnviar(Json objeto, Envio enviar);
  // Opens in call order; PonteCifraErro leaves the counter where it was.
  QCoro::Task<Json> abrir(QString selado);

  QString _selar(const Json &objeto);
  Json _abrir(const QString &selado);
  static QByteArray _nonce(quint32 direcao, quint64 contador);

  quint64 enviadas() const { return _enviadas; }
  quint64 recebidas() const { return _recebidas; }

private:
  QByteArray _chaveDeEnvio, _chaveDeRecebimento;
  quint32 _direcaoDeEnvio = 0, _direcaoDeRecebimento = 0;
  quint64 _enviadas = 0, _recebidas = 0;
  CadeiaDeTarefas _filaDeEnvio;
};
