#pragma once

// The folder-sharing server's HTTP/1.1, inside the sealed channel: requests
// are looked at once their head has arrived, so a body that is refused (no
// key, over its ceiling) is never read, and a file's answer streams from the
// disk as the socket drains. One request at a time per connection, kept
// alive between them.

#include "core/terminal/canal_da_pasta.h"

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTimer>
#include <QUrlQuery>
#include <functional>
#include <memory>
#include <optional>

class QTcpSocket;

struct PedidoHttpDaPasta {
  QByteArray metodo;
  QString caminho;  // decoded, without the query
  QUrlQuery consulta;
  QHash<QByteArray, QByteArray> cabecalhos;  // names in lower case
  QByteArray corpo;
  // Its connection was opened with the pairing code.
  bool pareadoPorCodigo = false;
  QByteArray cabecalho(const QByteArray &nome) const { return cabecalhos.value(nome); }
};

// What the server does with a request whose head has arrived: refuse it at
// once with a status, or read a body of at most `tetoDoCorpo` bytes.
struct AvaliacaoDoPedido {
  std::optional<int> recusa;
  qint64 tetoDoCorpo = 0;
};

class ConexaoHttpDaPasta;

// One answer; exactly one of the `responder…` calls ends it. Answering a
// connection that has gone does nothing.
class RespostaHttpDaPasta {
public:
  explicit RespostaHttpDaPasta(QPointer<ConexaoHttpDaPasta> c) : _c(std::move(c)) {}
  void responder(int status, const QByteArray &tipo = {}, const QByteArray &corpo = {});
  void responderJson(const QByteArray &json);
  // The file's bytes as they are read; the file is open for reading.
  void responderArquivo(std::unique_ptr<QFile> arquivo);
  bool viva() const { return bool(_c); }

private:
  QPointer<ConexaoHttpDaPasta> _c;
};

class ServidorHttpDaPasta : public QObject {
  Q_OBJECT
public:
  using Avaliar = std::function<AvaliacaoDoPedido(const PedidoHttpDaPasta &cabeca)>;
  using Atender = std::function<void(PedidoHttpDaPasta pedido, RespostaHttpDaPasta resposta)>;

  ServidorHttpDaPasta(Avaliar avaliar, Atender atender, QObject *parent = nullptr);
  ~ServidorHttpDaPasta() override;

  // Port 0 lets the system choose; false when it cannot listen.
  bool ouvir(const QHostAddress &endereco, quint16 porta, QString *erro = nullptr);
  quint16 porta() const { return _tcp.serverPort(); }
  // Who may open a channel.
  PorteiroDoCanal porteiro;
  // Stops listening and drops every open connection at once.
  void fechar();

  static constexpr qsizetype kTetoDaCabeca = 16 * 1024;
  // A connection silent this long in the middle of a request is dropped.
  static int esperaMaximaMs;
  // A connection that has not authenticated this long after it came is
  // dropped.
  static int prazoDaAutenticacaoMs;
  // Open connections from one address, and in all; past them a new one is
  // closed as it comes, so the descriptors never run out.
  static int tetoPorEndereco;
  static int tetoDeConexoes;

private:
  friend class ConexaoHttpDaPasta;
  bool _cabe(const QHostAddress &endereco) const;
  QTcpServer _tcp;
  Avaliar _avaliar;
  Atender _atender;
};

class ConexaoHttpDaPasta : public QObject {
  Q_OBJECT
public:
  ConexaoHttpDaPasta(ServidorHttpDaPasta *servidor, QTcpSocket *socket);
  ~ConexaoHttpDaPasta() override;
  void encerrar();
  const QHostAddress &endereco() const { return _endereco; }

private:
  friend class RespostaHttpDaPasta;
  enum class Fase { cabeca, corpo, atendendo, fim };
  void _ler();
  bool _lerCabeca();
  void _despachar();
  void _escrever(int status, const QByteArray &tipo, const QByteArray &corpo, qint64 tamanho);
  void _responder(int status, const QByteArray &tipo, const QByteArray &corpo);
  void _responderArquivo(std::unique_ptr<QFile> arquivo);
  void _alimentarArquivo();
  void _terminouResposta();

  ServidorHttpDaPasta *_servidor;
  CanalDaPasta *_s;
  Fase _fase = Fase::cabeca;
  QByteArray _bruto;
  PedidoHttpDaPasta _pedido;
  qint64 _faltaDoCorpo = 0;
  bool _manter = true;
  std::unique_ptr<QFile> _arquivo;
  qint64 _faltaDoArquivo = 0;
  QTimer _silencio;
  QHostAddress _endereco;
  bool _autenticada = false;
  QTimer _prazo;
};
