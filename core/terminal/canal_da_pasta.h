#pragma once

// The channel under folder sharing's HTTP: every byte between the two devices
// travels sealed with AES-256-GCM under keys each connection derives afresh.
// A device that holds the access key opens it with HKDF over the key and both
// sides' random bytes; a device that pairs opens it with SPAKE2 over the
// six-digit code, so neither a listener nor someone posing as either side
// learns the code or the key, and each wrong code costs one try on the
// sharing computer. Each record's nonce is its number in its direction: a
// record replayed, dropped, reordered or changed ends the connection.
//
// Frames: a 4-byte big-endian length, a type byte, the payload. The client
// opens with "VXP1" + "s" + 32 random bytes (key) or "VXP1" + "p" + its
// SPAKE2 share (code); a refusal is a type "x" frame with an HTTP status.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QTcpSocket;

namespace canal {

// HKDF-SHA256.
QByteArray hkdf(const QByteArray &segredo, const QByteArray &sal, const QByteArray &info, int tamanho);

// One direction's seal: the nonce is the record's number, so a key (fresh
// for every connection) never sees the same one twice.
class Selo {
public:
  explicit Selo(QByteArray chave = {}) : _chave(std::move(chave)) {}
  QByteArray selar(const QByteArray &claro, const QByteArray &extra);
  // Nothing when the record does not authenticate as the next one.
  std::optional<QByteArray> abrir(const QByteArray &selado, const QByteArray &extra);

private:
  QByteArray _nonce();
  QByteArray _chave;
  quint64 _numero = 0;
};

// SPAKE2 over P-256 with RFC 9382's M and N; side A types the code, side B
// shows it. A confirms first, so a side that does not know the code learns
// nothing from the other's answers.
class Spake2 {
public:
  Spake2(bool ladoA, const QString &codigo);
  ~Spake2();
  Spake2(const Spake2 &) = delete;
  Spake2 &operator=(const Spake2 &) = delete;
  QByteArray mensagem() const;
  // False for anything that is not a point of the curve.
  bool receber(const QByteArray &doOutro);
  // Set by `receber`.
  QByteArray minhaConfirmacao, confirmacaoDoOutro, chave;

private:
  struct Dados;
  std::unique_ptr<Dados> _d;
};

} // namespace canal

// What the sharing side asks while a channel opens.
struct PorteiroDoCanal {
  // The access key now; empty while it takes none.
  std::function<QString()> chave;
  // A pairing try starting: the code to try it against, or the status that
  // refuses it. `vez` is held for as long as the try runs.
  struct Vez {
    QString codigo;
    int recusa = 0;
    std::shared_ptr<void> vez;
  };
  std::function<Vez()> tentarCodigo;
  // How the try ended: the other side proved the code or did not.
  std::function<void(bool certo)> tentou;
};

class CanalDaPasta : public QObject {
  Q_OBJECT
public:
  enum class Modo { chave, codigo };
  static constexpr qint64 kTetoDoRegistro = 16 * 1024;

  // The sharing side, over a connection just accepted.
  CanalDaPasta(QTcpSocket *socket, PorteiroDoCanal porteiro, QObject *parent = nullptr);
  // The other device's side, over a connected socket: the key, or the code
  // typed.
  CanalDaPasta(QTcpSocket *socket, Modo modo, const QString &segredo, QObject *parent = nullptr);
  ~CanalDaPasta() override;

  // Open both ways: on the sharing side, once the other proved the key or
  // the code.
  bool aberto() const { return _fase == Fase::aberto; }
  // Nothing more will come: the channel fell, or the other side closed and
  // everything it sent has been read in.
  bool acabou() const;
  bool pareadoPorCodigo() const { return _pareado; }
  // The status the other side refused the channel with, if it did.
  std::optional<int> recusa() const { return _recusa; }

  qint64 disponivel() const { return _claro.size(); }
  QByteArray ler(qint64 maximo);
  void escrever(const QByteArray &claro);
  qint64 porEnviar() const;
  void abortar();
  // Closes once what was written has gone.
  void fecharDepoisDeEnviar();

Q_SIGNALS:
  void abriu();
  void chegou();
  void enviou();
  void caiu();

private:
  enum class Fase { hello, resposta, confirmacao, primeiro, aberto, caido };
  void _ligar();
  void _receber();
  bool _decifrar();
  bool _quadro(char tipo, const QByteArray &carga);
  void _enviarQuadro(char tipo, const QByteArray &carga);
  void _recusar(int status);
  void _abrir(const QByteArray &segredo, const QByteArray &sal, const QByteArray &info);
  void _abrirPorCodigo();
  void _cair();
  void _avisar();
  void _largar();
  bool _temQuadro() const;

  QTcpSocket *_s;
  bool _servidor;
  PorteiroDoCanal _porteiro;
  Modo _modo = Modo::chave;
  QString _segredo;
  Fase _fase = Fase::hello;
  QByteArray _entrada;
  QByteArray _claro;
  QByteArray _aleatorio;
  std::unique_ptr<canal::Spake2> _spake;
  std::shared_ptr<void> _vez;
  canal::Selo _envio, _recebimento;
  bool _pareado = false;
  bool _terminou = false;
  bool _avisado = false;
  std::optional<int> _recusa;
};
