#pragma once

#include "tools/modelos/roteiro.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QQueue>
#include <QStringList>
#include <QTcpServer>
#include <functional>
#include <optional>

namespace modelos {

// One request as it reached the stand-in.
struct PedidoGravado {
  QByteArray metodo;
  QByteArray alvo;    // request target as sent, query included
  QByteArray caminho; // path only
  QString rota;       // logical route that answered ("chat", "modelos", ...)
  QList<QPair<QByteArray, QByteArray>> cabecalhos; // in order, names as sent
  QByteArray corpo;
  int conexao = 0; // serial number of the connection it came on, from 1

  QByteArray cabecalho(const QByteArray &nome) const; // first, any case
  bool temCabecalho(const QByteArray &nome) const;
  Json json() const; // the body decoded; null when it is not JSON
};

// Loopback stand-in of OpenAI-compatible model endpoints and of the local
// servers a probe looks for. Every answer follows a script (`Roteiro`), so a
// test controls status, headers, byte splits and timing exactly.
//
// Routes (logical names for scripts):
//   "chat"        POST /v1/chat/completions, and <base>/chat/completions
//   "anthropic"   POST /v1/messages (Anthropic Messages), and <base>/messages
//   "responses"   POST /v1/responses (OpenAI Responses), and <base>/responses
//   "gemini"      POST /v1beta/models/<model>:streamGenerateContent, and
//                 the same under <base>; "gemini_inteira" for
//                 :generateContent
//   "modelos"     GET  /v1/models, /v1beta/models, and <base>/models
//   "ollama_tags" GET  /api/tags
//   "saude"       GET  /health
//   "telemetria"  POST /qb/telemetry/coding
//   anything else: "METHOD /path" (exact path, without query)
class ServidorDeModelos : public QObject {
  Q_OBJECT
public:
  explicit ServidorDeModelos(QObject *parent = nullptr);
  ~ServidorDeModelos() override;

  // Listens on 127.0.0.1 only, unless a test that made its own network
  // gives another address of this computer; 0 picks a free port.
  bool iniciar(quint16 porta = 0, const QHostAddress &endereco = QHostAddress(QHostAddress::LocalHost));
  void parar();
  quint16 porta() const;
  QString url() const;   // "http://127.0.0.1:<porta>" (the address it listens on)
  QString urlV1() const; // url() + "/v1"

  // Another prefix under which chat and models are served ("/api/openai";
  // "/" for the root).
  void adicionarCaminhoBase(const QString &base);

  // Scripts: each request takes the next queued one of its route; with an
  // empty queue the route's standing script answers.
  void enfileirar(const Roteiro &r) { enfileirar(QStringLiteral("chat"), r); }
  void enfileirar(const QString &rota, const Roteiro &r);
  void definirPadrao(const QString &rota, const Roteiro &r);
  // Consulted for a request whose route has nothing queued, before the
  // standing script: a scripted model that reads what it was sent. Nothing
  // hands the request on.
  using Respondedor = std::function<std::optional<Roteiro>(const PedidoGravado &)>;
  void definirRespondedor(Respondedor r) { _respondedor = std::move(r); }
  // Entries of "data" for the model list; the Ollama list is made from them.
  void definirModelos(const Json &dados);
  // Every wait of every script is multiplied by this (tests pass small ones).
  void definirEscalaDeTempo(double escala) { _escala = escala; }

  const QList<PedidoGravado> &pedidos() const { return _pedidos; }
  // Off: requests are answered and signalled but not kept (a benchmark's
  // megabytes of bodies are not the client's memory).
  void definirGuardarPedidos(bool guardar) { _guardar = guardar; }
  PedidoGravado ultimo() const { return _pedidos.isEmpty() ? PedidoGravado{} : _pedidos.last(); }
  void limpar() { _pedidos.clear(); }
  int respostasCompletas() const { return _completas; }
  int desistencias() const { return _desistencias; }
  int conexoes() const { return _conexoes; }
  // Bytes of repeated fragments handed to the system so far.
  qint64 bytesRepetidos() const { return _bytesRepetidos; }

  // Fixture files shipped with the stand-in.
  static QString pastaDeFixtures();
  static Roteiro fixture(const QString &nome); // "texto_simples" or a path

Q_SIGNALS:
  void pedidoRecebido(const modelos::PedidoGravado &pedido);
  void respostaCompleta(const QString &rota);
  // The client closed the connection before its answer was over.
  void clienteDesistiu(const QString &rota);

private:
  friend class Conexao;
  QString rotaDe(const QByteArray &metodo, const QByteArray &caminho) const;
  Roteiro roteiroPara(const PedidoGravado &pedido);
  Roteiro padraoDe(const QString &rota, const QByteArray &metodo, const QByteArray &caminho) const;
  void registrar(const PedidoGravado &p);
  void concluida(const QString &rota);
  void desistiu(const QString &rota);

  QTcpServer _servidor;
  QStringList _bases{QStringLiteral("/v1"), QStringLiteral("/v1beta")};
  QHash<QString, QQueue<Roteiro>> _filas;
  QHash<QString, Roteiro> _padroes;
  Json _modelos;
  Respondedor _respondedor;
  double _escala = 1.0;
  QList<PedidoGravado> _pedidos;
  bool _guardar = true;
  int _completas = 0;
  int _desistencias = 0;
  int _conexoes = 0;
  qint64 _bytesRepetidos = 0;
};

} // namespace modelos
