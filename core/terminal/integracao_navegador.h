#pragma once

#include "data/base/json.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QCoroTask>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QTcpServer;
class QTcpSocket;
class QWebSocket;
class QWebSocketServer;
class Store;

// One browser whose extension greeted with a known token.
struct ClienteNavegador {
  QDateTime conectadoEm;
  QString id;    // the pairing's client id (16 lower-case hex digits)
  QString nome;  // "Google Chrome", "Microsoft Edge", "Safari" or as given
  std::optional<QString> titulo;
  std::optional<QString> url;
  QString versao;
};

// What a test changes of the bridge: the port (0 for the system's
// choice), the commands' time limit, how long a connection may go without
// its request head and then without greeting, and the pairing code's clock.
struct OpcoesDaIntegracaoNavegador {
  quint16 porta = 43871;
  std::chrono::milliseconds limiteDoComando{12000};
  std::chrono::milliseconds limiteDaSaudacao{5000};
  std::function<qint64()> agoraMs;  // the system's clock when unset
};

// The bridge to the companion browser extension, on the loopback only: an
// origin-checked "/health" and a "/ws" WebSocket where the extension pairs
// with a six-digit code, greets with its token and answers the agent's
// commands on the tab the person authorised. Only the process that binds
// the port serves; in the others `iniciar` fails quietly.
//
// The HTTP side is read here from the socket itself, so that an upgrade
// from a page that is not an extension is refused before it becomes a
// WebSocket; accepted upgrades go to QWebSocketServer.
class IntegracaoNavegador : public QObject {
  Q_OBJECT
public:
  static constexpr quint16 kPorta = 43871;
  static constexpr int kValidadeDoCodigoS = 300;
  // Wrong codes before the pending one is withdrawn: 900,000 codes would
  // otherwise fit in its five minutes.
  static constexpr int kTentativasDoCodigo = 5;
  // The largest image a capture answers, and the largest frame read: such
  // an image as a Base64 data URL with its message around it.
  static constexpr qsizetype kMaiorImagem = 9437184;
  static constexpr qsizetype kMaiorQuadro = (kMaiorImagem + 2) / 3 * 4 + 64 * 1024;

  // Connections held at once, and of them those not yet greeted; more are
  // closed as they arrive.
  static constexpr int kMaximoDeConexoes = 64;
  static constexpr int kMaximoSemSaudacao = 16;

  using Opcoes = OpcoesDaIntegracaoNavegador;

  explicit IntegracaoNavegador(Store &store, Opcoes opcoes = {}, QObject *parent = nullptr);
  ~IntegracaoNavegador() override;
  static IntegracaoNavegador &instance();
  // Where its switch, policy, blocked sites and tokens are kept.
  Store &store() const { return _store; }

  QCoro::Task<void> iniciar();
  QCoro::Task<void> parar();
  bool ouvindo() const { return _servidor != nullptr; }
  // The bound port (the injected one, or the system's choice for 0).
  quint16 porta() const;

  bool conectado() const { return !_clientes.isEmpty(); }
  QList<ClienteNavegador> clientes() const;

  QString novoCodigoPareamento();
  // The code still shown: until it pairs, is withdrawn or a new one is made
  // (an expired code stays shown, and is refused).
  std::optional<QString> codigoPendente() const { return _codigo; }

  // Forgets the pairing and closes its connections; the connections close
  // even when the secret store refuses, and then its failure passes on.
  QCoro::Task<void> revogar(QString clienteId);

  Json configuracaoDeSites() const;
  void sincronizarConfiguracao();

  QCoro::Task<std::optional<QString>> lerAbaAtiva();
  QCoro::Task<std::optional<QByteArray>> capturarAbaAtiva();
  QCoro::Task<QString> agir(QString acao, Json argumentos);

  static QString normalizarNome(const QString &nome);
  // Equal tokens, in time that does not depend on where they differ.
  static bool tokensIguais(const QString &a, const QString &b);

Q_SIGNALS:
  void mudou();

private:
  struct Pendente;
  QCoro::Task<Json> _enviarComando(QString acao, Json argumentos);
  void _novaConexao();
  void _lerCabeca(QTcpSocket *s);
  void _novoWebSocket();
  void _mensagem(QWebSocket *ws, const QString &texto);
  QCoro::Task<void> _parear(QPointer<QWebSocket> ws, Json m);
  void _saudar(QWebSocket *ws, const Json &m);
  void _relatoDaAba(QWebSocket *ws, const Json &m);
  void _caiu(QWebSocket *ws);
  static void _enviar(QWebSocket *ws, const Json &m);
  qint64 _agora() const;
  int _indiceDe(const QWebSocket *ws) const;

  Store &_store;
  Opcoes _opcoes;
  QTcpServer *_servidor = nullptr;
  QWebSocketServer *_ws = nullptr;
  // Authenticated connections, in the order they greeted.
  QList<std::pair<QPointer<QWebSocket>, ClienteNavegador>> _clientes;
  QList<QPointer<QWebSocket>> _conexoes;
  // Sockets still reading their request head.
  QList<QPointer<QTcpSocket>> _emCabeca;
  // Connections whose pairing is being saved: their greeting waits for it.
  QSet<const QWebSocket *> _pareando;
  QHash<QString, std::shared_ptr<Pendente>> _pendentes;
  QMap<QString, QString> _tokens;
  std::optional<QString> _codigo;
  qint64 _expiraEm = 0;
  int _errosDoCodigo = 0;
};
