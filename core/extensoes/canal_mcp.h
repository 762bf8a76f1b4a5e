#pragma once

// The channels of the MCP client: JSON-RPC 2.0 with a local process over its
// standard input and output (one message a line) or with a remote server
// over streamable HTTP (one POST a message). QtCore and QtNetwork only: the
// service above decides what to do with them.

#include "core/extensoes/servidor_mcp.h"

#include <QByteArray>
#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class Cancelamento;
class QProcess;

// One request's reply: the whole answer message, or the failure's sentence.
// Cancelling completes it with a failure.
class RespostaMcp : public QObject {
  Q_OBJECT
public:
  qint64 id = 0;
  bool feito = false;
  Json mensagem;
  QString falha;
  void completar(Json m);
  void falhar(const QString &motivo);
  void cancelar() { falhar(QStringLiteral("Pedido MCP cancelado.")); }
Q_SIGNALS:
  void concluida();
};

inline const QString kVersaoMcp = QStringLiteral("2025-06-18");
inline const QString kVersaoMcpAntiga = QStringLiteral("2024-11-05");
Json paramsInitialize(const QString &versao = kVersaoMcp);
// Whether a failure reads as the server refusing the protocol version.
bool recusouVersao(const QString &texto);
// The "result" of an answer, or a failure with its error's message.
Json resultadoDe(const Json &resposta);

class CanalMcp : public QObject {
  Q_OBJECT
public:
  explicit CanalMcp(ServidorMcp servidor) : _servidor(std::move(servidor)) {}
  ~CanalMcp() override = default;

  Json capacidades = Json::object();
  QString versaoProtocolo;
  std::function<void(QString metodo)> aoAvisar;
  // The channel can serve no more (its process ended, the server lost the
  // session): the service drops it and the next call connects again.
  std::function<void(QString motivo)> aoCair;

  virtual QCoro::Task<void> abrir() = 0;
  virtual QCoro::Task<Json> chamar(QString metodo, Json params) = 0;
  virtual QCoro::Task<void> fechar() = 0;

  const ServidorMcp &servidor() const { return _servidor; }
  void _guardarAperto(const Json &resultado);

protected:
  // initialize, once more with the older version when refused.
  QCoro::Task<Json> _aperto();
  virtual void _antesDaSegundaTentativa() {}
  QString _slug() const { return _servidor.slug(); }
  ServidorMcp _servidor;
  qint64 _proximoId = 0;
};

// Channels are released from the event loop, never inside their own signals.
std::shared_ptr<CanalMcp> canalPara(const ServidorMcp &servidor);

class CanalProcesso : public CanalMcp {
  Q_OBJECT
public:
  explicit CanalProcesso(ServidorMcp servidor);
  ~CanalProcesso() override;

  QCoro::Task<void> abrir() override;
  // `pedir` and a wait for its reply, within the method's limit.
  QCoro::Task<Json> chamar(QString metodo, Json params) override;
  QCoro::Task<void> fechar() override;
  // Sends one request; its reply completes the handle, and cancelling the
  // handle ends the wait at once (a late answer is then dropped).
  std::shared_ptr<RespostaMcp> pedir(const QString &metodo, const Json &params);

  void _chegou(const QByteArray &linha);
  void _despachar(Json mensagem);
  void _mandar(const Json &mensagem);
  qint64 pid() const { return _pid; }

  // A line longer than this without a line end is dropped.
  static inline qsizetype tetoDaLinha = qsizetype(32) * 1024 * 1024;
  static inline int tetoDoErro = 2000;
  // Lines from this size on are decoded on a worker thread (an answer with
  // images), in their order with the lines around them.
  static inline qsizetype linhaGrande = qsizetype(1024) * 1024;

private:
  void _lerSaida();
  void _lerErro();
  void _terminou();
  void _encerrarArvore();
  void _receberLinha(const QByteArray &linha);
  void _drenar();

  QProcess *_processo = nullptr;
  qint64 _pid = 0;
  std::map<qint64, std::shared_ptr<RespostaMcp>> _pendentes;
  QByteArray _buffer;
  qsizetype _varrido = 0;
  bool _descartando = false;
  std::deque<QByteArray> _linhasNaFila;
  bool _decodificando = false;
  QByteArray _bufferDoErro;
  bool _terminado = false;
  void *_arvore = nullptr;  // the Windows job object
};

class CanalHttp : public CanalMcp {
  Q_OBJECT
public:
  explicit CanalHttp(ServidorMcp servidor);
  ~CanalHttp() override;

  QCoro::Task<void> abrir() override;
  QCoro::Task<Json> chamar(QString metodo, Json params) override;
  QCoro::Task<void> fechar() override;
  QCoro::Task<Json> _mandar(Json mensagem);

  std::optional<QString> idSessao;
  // "VexoraZade/<version> (+<service host>)".
  static inline std::function<QString()> agente = [] { return QStringLiteral("VexoraZade/1.0"); };
  static inline qsizetype tetoDoCorpo = 4194304;
  // How long one second of a method's limit lasts (tests shorten it).
  static inline std::chrono::milliseconds unidadeDoLimite{1000};

protected:
  void _antesDaSegundaTentativa() override { idSessao.reset(); }

private:
  std::vector<std::weak_ptr<Cancelamento>> _emCurso;
  bool _fechado = false;
};
