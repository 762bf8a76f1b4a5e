#pragma once

// The bridge's wire: addresses, lines, the computer mark, the line channels
// (a LAN socket or a relay channel) and the computer's side of the relay.

#include "data/base/json.h"

#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QStringDecoder>
#include <QCoroTask>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>

class QTcpSocket;

namespace PonteProtocolo {
// A peer may hold at most this much of one line, finished or not.
inline constexpr qsizetype kTetoDaLinha = 6 * 1024 * 1024;
// What a phone that does not read may leave unwritten before it is dropped.
inline constexpr qint64 kTetoPorEscrever = qint64(8) << 20;
// What the relay's outgoing queue may hold.
inline constexpr qint64 kTetoDaFilaDoRepasse = qint64(16) << 20;

bool enderecoPrivado(const QHostAddress &endereco);
// "address:port" for each private LAN address of this computer.
QCoro::Task<QStringList> enderecosLocais(quint16 porta);
// Pure half of `enderecosLocais`: whether an interface is a virtual bridge.
bool interfaceIgnorada(const QString &nome);
std::optional<Json> lerLinha(const QString &linha);
QString marcaDoPc(const QString &idDoPc);
} // namespace PonteProtocolo

// One line channel; `linha` in arrival order, `fechado` once at its end.
class CanalDaPonte : public QObject {
  Q_OBJECT
public:
  using QObject::QObject;
  virtual void enviar(const QString &linha) = 0;
  virtual QCoro::Task<void> fechar() = 0;
  virtual QString via() const = 0;
  bool aberto() const { return !_fechado; }

Q_SIGNALS:
  void linha(const QString &texto);
  void fechado();

protected:
  // True for the first call only.
  bool _marcarFechado();
  bool _fechado = false;
};

class CanalTcp : public CanalDaPonte {
  Q_OBJECT
public:
  explicit CanalTcp(QTcpSocket *socket, QObject *pai = nullptr);
  ~CanalTcp() override;
  void enviar(const QString &linha) override;
  QCoro::Task<void> fechar() override;
  QString via() const override { return QStringLiteral("casa"); }
  QHostAddress enderecoDoPar() const;

private:
  void _ler();
  void _fecharJa();
  void _encerrar(bool entregarOQueFalta);
  QPointer<QTcpSocket> _socket;
  QStringDecoder _utf8{QStringDecoder::Utf8};
  QString _pendente;
};

// A refused relay call: status, the service's error type and message.
class RepasseErro : public std::runtime_error {
public:
  RepasseErro(int status, QString tipo, QString mensagem);
  int status;
  QString tipo, mensagem;
};

class RepasseDaPonte {
public:
  RepasseDaPonte(QString baseUrl, QString chave);
  // The key goes only over https or to this computer; elsewhere the call
  // fails before anything is sent.
  static std::optional<QString> recusa(const QString &baseUrl);
  QCoro::Task<Json> pedir(QByteArray metodo, QString caminho, std::optional<Json> corpo = std::nullopt,
                          std::chrono::milliseconds prazo = std::chrono::seconds(20)) const;
  QUrl _url(const QString &caminho) const;

private:
  QString _base, _chave;
};

class EscutaDoPc;

class CanalNuvemPc : public CanalDaPonte {
  Q_OBJECT
public:
  void enviar(const QString &linha) override;
  QCoro::Task<void> fechar() override;
  QString via() const override { return QStringLiteral("nuvem"); }
  QString id() const { return _id; }

private:
  friend class EscutaDoPc;
  CanalNuvemPc(EscutaDoPc *escuta, QString id);
  void _entregar(const QString &texto) { Q_EMIT linha(texto); }
  QPointer<EscutaDoPc> _escuta;
  QString _id;
};

class EscutaDoPc : public QObject {
  Q_OBJECT
public:
  using Dormir = std::function<QCoro::Task<void>(std::chrono::milliseconds)>;

  EscutaDoPc(std::function<void(CanalNuvemPc *)> novoCanal, QStringList equipes, QString nome, QString idDoPc,
             std::shared_ptr<RepasseDaPonte> repasse, QObject *pai = nullptr);
  ~EscutaDoPc() override;

  QCoro::Task<void> iniciar();
  QCoro::Task<void> parar();
  bool conectada() const { return _conectada; }
  void definirNome(const QString &nome) { _nome = nome; }
  void definirEquipes(const QStringList &equipes) { _equipes = equipes; }
  // Tests pass a clock that does not wait.
  void definirDormir(Dormir dormir) { _dormir = std::move(dormir); }

  void _enfileirar(const QString &canal, const QString &linha);
  QCoro::Task<void> _esvaziar();
  void _esquecer(const QString &canal);
  qsizetype canaisAbertos() const { return qsizetype(_canais.size()); }

Q_SIGNALS:
  void conexaoMudou();

private:
  void _marcarConectada(bool sim);
  std::function<void(CanalNuvemPc *)> _novoCanal;
  QStringList _equipes;
  QString _nome, _idDoPc;
  std::shared_ptr<RepasseDaPonte> _repasse;
  Dormir _dormir;
  std::map<QString, QPointer<CanalNuvemPc>> _canais;
  Json _fila = Json::array();
  qint64 _bytesNaFila = 0;
  bool _esvaziando = false, _parado = false, _conectada = false, _jaRespondeu = false;
};
