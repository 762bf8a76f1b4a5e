#pragma once

// One folder of this computer shared with the person's other devices on the
// LAN: an HTTP server inside a sealed channel (canal_da_pasta.h) on a port the
// system picks, on every IPv4 interface, behind a six-digit pairing code that
// gives an access key, and a responder to the devices' search on UDP port
// 47654 that tells only where to pair.

#include "core/terminal/cerca_da_pasta.h"
#include "core/terminal/servidor_http_da_pasta.h"

#include <QCoroTask>
#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUdpSocket>
#include <functional>
#include <memory>

class ServidorDePasta : public QObject {
  Q_OBJECT
  Q_PROPERTY(int mudancas READ mudancas NOTIFY mudou)
public:
  explicit ServidorDePasta(QObject *parent = nullptr);
  ~ServidorDePasta() override;
  // Created on first use, never freed.
  static ServidorDePasta &instance();

  // Stops any sharing, then shares the folder; answers the code. Throws
  // ErroDePasta when the folder is gone.
  QCoro::Task<QString> ligar(QString pasta);
  QCoro::Task<void> desligar();

  int porta() const;
  QString codigo() const { return _codigo; }
  QString raiz() const { return _raiz; }
  bool ligado() const { return bool(_http); }
  int mudancas() const { return _mudancas; }

  // Where it listens and answers searches; tests keep both on the loopback
  // and on a port of their own (0: no search answers).
  QHostAddress endereco = QHostAddress(QHostAddress::AnyIPv4);
  quint16 portaDaProcura = kPortaDaProcura;
  // This computer's name as the other devices see it.
  std::function<QString()> nomeDoAparelho;
  // A monotonic clock in milliseconds for the pause after a wrong code.
  std::function<qint64()> agoraMs;

  static constexpr quint16 kPortaDaProcura = 47654;
  static inline const QByteArray kSondagem = QByteArrayLiteral("VEXORA-PASTA-PROCURA/1");
  // The largest file the other device may read or write in one piece.
  static constexpr qint64 kTetoDoArquivo = qint64(512) * 1024 * 1024;
  // A pairing body is a code in a small JSON object.
  static constexpr qint64 kTetoDoPareamento = 4096;
  // How long one search may walk the folder.
  static int orcamentoDaBuscaMs;

  // After a wrong code, codes are refused unseen for this long: 1 s,
  // doubling up to 60 s.
  static qint64 pausaAposErros(int erros);

Q_SIGNALS:
  void mudou();

private:
  void _novoCodigo();
  void _notificar();
  AvaliacaoDoPedido _avaliar(const PedidoHttpDaPasta &p);
  void _atender(PedidoHttpDaPasta p, RespostaHttpDaPasta r);
  QCoro::Task<void> _servir(PedidoHttpDaPasta p, RespostaHttpDaPasta r);
  void _parear(const PedidoHttpDaPasta &p, RespostaHttpDaPasta &r);
  PorteiroDoCanal::Vez _tentarCodigo();
  void _tentou(bool certo);
  std::optional<QString> _cercar(const QString &valor, bool escrita = false) const;
  QByteArray _ola() const;
  void _responderProcuras();

  std::unique_ptr<ServidorHttpDaPasta> _http;
  std::unique_ptr<QUdpSocket> _procura;
  QString _raiz;
  QString _raizReal;
  QString _codigo;
  QString _chave;
  int _errados = 0;
  // Wrong codes since sharing started or the last right one: the pause
  // grows with them, new codes or not.
  int _errosSeguidos = 0;
  qint64 _pausaAte = 0;
  std::weak_ptr<void> _tentativa;
  int _mudancas = 0;
};
