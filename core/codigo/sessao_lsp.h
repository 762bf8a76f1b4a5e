#pragma once

// One language-server process driven over its standard input and output.
// Includes only QtCore: the editor-facing parts live elsewhere.

#include "core/codigo/protocolo_lsp.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QSet>
#include <functional>
#include <map>
#include <memory>

class _SessaoLsp;

// A request on its way: the reply goes to its handler once, unless it is
// cancelled first (the server is then told, and a late answer is dropped).
class PedidoEmCurso {
public:
  PedidoEmCurso() = default;
  PedidoEmCurso(_SessaoLsp *sessao, qint64 id) : _sessao(sessao), _id(id) {}
  qint64 id() const { return _id; }
  void cancelar();

private:
  QPointer<_SessaoLsp> _sessao;
  qint64 _id = 0;
};

class _SessaoLsp : public QObject {
  Q_OBJECT
public:
  // The answer is the callback's to take.
  using AoResponder = std::function<void(RespostaLsp &)>;
  // A failure of the session itself (time-out, server gone, broken frame).
  using AoFalhar = std::function<void(std::exception_ptr)>;

  // Starts the server and performs the initialize exchange; a server whose
  // start or initialize fails is killed before the failure is raised.
  static QCoro::Task<std::unique_ptr<_SessaoLsp>> iniciar(ServidorLsp servidor, QString raiz, int prazoMs);
  ~_SessaoLsp() override;

  // Typed form: the handler gets the reply; the session's own failures go to
  // `aoFalhar`. No time limit here: the caller holds the handle.
  PedidoEmCurso enviar(const QString &metodo, const Json &params, AoResponder aoResponder, AoFalhar aoFalhar);
  // The result, or a state error for an error reply, a time-out error after
  // `prazoMs` (the session's limit when negative).
  QCoro::Task<Json> pedir(QString metodo, Json params, int prazoMs = -1);
  void notificar(const QString &metodo, const Json &params = Json::object());
  // Reads the file (strict UTF-8, capped) and sends didOpen.
  QCoro::Task<void> abrirDocumento(QString caminho);
  // The diagnostics published for the file (matched by canonical path); a
  // later publication arriving within `assentarMs` replaces an earlier one.
  // Fails with a time-out error when nothing came within `prazoMs`.
  QCoro::Task<Json> esperarDiagnosticos(QString caminho, int prazoMs, int assentarMs = 800);
  // Waits until the server's work-done progress (its indexing) has ended,
  // at most `prazoMs`; false when it was still going.
  QCoro::Task<bool> esperarFimDoProgresso(int prazoMs);
  QCoro::Task<void> fechar();

  const Json &capacidades() const { return _capacidades; }
  const ServidorLsp &servidor() const { return _servidor; }
  QString ultimoErro() const { return _ultimoErro; }
  bool encerrada() const { return _encerrada; }
  bool progredindo() const { return !_progressos.isEmpty(); }
  bool progressoVisto() const { return _progressoVisto; }
  qint64 pid() const;

  static constexpr qint64 tetoDoDocumento = 8 * 1024 * 1024;

Q_SIGNALS:
  void respondeu(qint64 id);
  void publicou(QString caminhoCanonico);
  void progressoMudou();
  void terminou();
  // Each piece of the server's error output as it arrives (its log).
  void erroLido(QString pedaco);

private:
  friend class PedidoEmCurso;
  _SessaoLsp(ServidorLsp servidor, QString raiz, int prazoMs);
  void _cancelar(qint64 id);
  void _escrever(const Json &m);
  void _lerSaida();
  void _receber(Json m);
  void _responderAoServidor(const PedidoDoServidor &p);
  void _encerrar(const QString &motivo);

  struct Pendente {
    QString metodo;
    AoResponder aoResponder;
    AoFalhar aoFalhar;
  };
  struct Publicacao {
    Json diagnosticos;
    int vezes = 0;
  };
  ServidorLsp _servidor;
  QString _raiz;
  std::unique_ptr<QProcess> _processo;
  int _prazo;
  std::map<qint64, Pendente> _pendentes;
  std::map<QString, Publicacao> _diagnosticos;
  QSet<QString> _progressos;
  bool _progressoVisto = false;
  qint64 _proximoId = 1;
  QString _ultimoErro;
  Json _capacidades = Json::object();
  LeitorDeQuadros _leitor;
  bool _encerrada = false;
  QString _motivoDoFim;
};
