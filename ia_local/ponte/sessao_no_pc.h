#pragma once

// One phone connection on this computer, over the LAN or the relay: a
// pairing that answers an invitation, or a paired phone's encrypted session
// serving the computer's status and chats with the local engine.

#include "data/base/json.h"
#include "ia_local/ponte/ponte_do_pc.h"
#include "ia_local/ponte/ponte_protocolo.h"

#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QCoroTask>
#include <deque>
#include <map>
#include <memory>

class Cancelamento;
class SessaoCifrada;
class Conclusao;

class SessaoNoPc : public QObject, public std::enable_shared_from_this<SessaoNoPc> {
  Q_OBJECT
public:
  static constexpr int kChatsJuntos = 2;
  static constexpr int kChatsPorMinuto = 40;
  static constexpr qsizetype kJuntarAte = 8192;

  SessaoNoPc(PonteDoPc *ponte, CanalDaPonte *canal);
  ~SessaoNoPc() override;

  QCoro::Task<void> rodar();
  QCoro::Task<void> encerrar();
  QCoro::Task<void> revogar();
  QString idDoAparelho() const;
  // The LAN peer's address; null for a relay channel.
  QHostAddress origem() const { return _origem; }
  // The bridge is going away with this session still in its list.
  void soltar() { _ponte = nullptr; }

private:
  void _mensagem(const QString &linha);
  QCoro::Task<void> _tratar(QString linha);
  QCoro::Task<void> _ola(Json j);
  QCoro::Task<void> _parear(Json j);
  QCoro::Task<void> _recusar(QString motivo);
  QCoro::Task<void> _operar(Json j);
  QCoro::Task<Json> _estado(bool comEnderecos);
  QCoro::Task<void> _enviar(Json j);
  QCoro::Task<void> _zade(QString id, Json corpo);
  bool _cabe();
  void _tocar();
  void _encerrarDepois(std::chrono::milliseconds t);

  QPointer<PonteDoPc> _ponte;
  QPointer<CanalDaPonte> _canal;
  QHostAddress _origem;
  std::shared_ptr<SessaoCifrada> _sessao;
  std::optional<AparelhoPareado> _aparelho;
  std::map<QString, std::shared_ptr<Cancelamento>> _chats;
  std::deque<qint64> _inicios;
  bool _encerrada = false, _tentou = false;
  QTimer _semOla, _ocioso;
  std::shared_ptr<Conclusao> _fimDoCanal;
};
