#pragma once

// The phone bridge's service on this computer: its identity and paired
// phones ("ponte.json", the private key in the vault), the pairing
// invitations, the LAN listeners and the relay listener brought up and down
// as the person's switch and the local AI demand, and the sessions.

#include "core/conversa/sinal.h"
#include "data/base/json.h"
#include "ia_local/ponte/ponte_protocolo.h"

#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QCoroTask>
#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>

class QTcpServer;
class QUdpSocket;
class Store;
class SessaoNoPc;

// The local engine as the bridge sees it, made afresh at each call.
struct MotorParaPonte {
  QString motor = QStringLiteral("desligado");  // "desligado", "ligando", "ligado", "erro"
  std::optional<QUrl> baseUrl;                   // only while "ligado"
  QString chave;
  QString modelo;
};

struct CredencialDaConta {
  QString baseUrl;
  QString chave;
};
// Read when the relay is set up: the key is in the vault.
using FonteDaCredencial = std::function<QCoro::Task<std::optional<CredencialDaConta>>()>;

class AppState;
// The provider linked to the account and its key; none without one or
// with an empty key.
QCoro::Task<std::optional<CredencialDaConta>> credencialDaConta(AppState &estado);

struct AparelhoPareado {
  QString id, nome, pub;
  qint64 criado = 0, visto = 0;
  QString via;

  Json toJson() const;
  // ErroDeFormato for a "pub" that is not base64url.
  static AparelhoPareado fromJson(const Json &j);
  QByteArray chavePublica() const;
};

struct ConviteDaPonte {
  QString pc, nome, chavePublica;
  QByteArray segredo;
  QStringList enderecos;
  qint64 expira = 0;
  // "vexoraponte:1:" + base64url of the compact JSON.
  QString paraQr() const;
};

struct TemposDaPonte {
  std::chrono::milliseconds semOla{15000}, ocioso{180000}, depoisDaRecusa{300}, depoisDoPareado{500},
      primeiraLinhaDaEquipe{30000}, depoisDaEquipe{5000}, cabecaDoMotor{120000};
};

struct AjustesDaPonte {
  QHostAddress endereco = QHostAddress::AnyIPv4;
  quint16 portaTcp = 47815, portaDescoberta = 47816;
  TemposDaPonte tempos;
  std::function<qint64()> agora;  // epoch milliseconds
  std::function<QString()> nome;  // the host name
};

class PonteDoPc : public QObject {
  Q_OBJECT
public:
  static constexpr quint16 kPortaTcp = 47815;
  static constexpr quint16 kPortaDescoberta = 47816;
  static constexpr int kSessoesVivas = 16;
  static constexpr int kConexoesPorEndereco = 4;
  static constexpr int kTentativasPorMinuto = 30;
  static constexpr int kPedidosDaEquipeJuntos = 2;
  static inline const QString kEntradaNoCofre = QStringLiteral("ponte-chave-privada");

  using Ajustes = AjustesDaPonte;

  PonteDoPc(std::function<MotorParaPonte()> motor, FonteDaCredencial credencial, Store *store, Ajustes ajustes = {},
            QObject *pai = nullptr);
  ~PonteDoPc() override;

  QCoro::Task<void> carregar(QString pasta);
  QCoro::Task<void> salvar();
  QCoro::Task<void> sincronizar(bool ligado);
  QCoro::Task<void> encerrar();
  QCoro::Task<ConviteDaPonte> novoConvite();
  void cancelarConvites();
  QCoro::Task<void> revogar(QString idDoAparelho);
  QCoro::Task<void> definirEquipe(QString equipe, bool consentida);
  QCoro::Task<void> definirUsarNoCelular(bool sim, bool iaLocalLigada);
  QString nome() const;
  std::optional<quint16> portaEmUso() const;
  std::optional<quint16> portaDaDescoberta() const;

  bool usarNoCelular() const { return _usarNoCelular; }
  bool noAr() const { return _noAr; }
  bool contaDisponivel() const { return _contaDisponivel; }
  bool nuvemConectada() const { return _escuta && _escuta->conectada(); }
  EscutaDoPc *escuta() const { return _escuta; }
  // The vault could not be read: the bridge stays down.
  QString erroDoCofre() const { return _erroDoCofre; }
  const std::vector<AparelhoPareado> &aparelhos() const { return _aparelhos; }
  QStringList equipes() const { return QStringList(_equipes.begin(), _equipes.end()); }
  qsizetype sessoes() const { return qsizetype(_sessoes.size()); }
  qsizetype convites() const { return qsizetype(_convites.size()); }
  QString idDoPc() const { return _idDoPc; }
  QByteArray chavePublica() const { return _publica; }

  // For the sessions.
  const Ajustes &ajustes() const { return _ajustes; }
  qint64 agora() const;
  QByteArray _privada() const { return _privadaDoPc; }
  MotorParaPonte _motor() const { return _motorAgora ? _motorAgora() : MotorParaPonte{}; }
  std::optional<AparelhoPareado> _aparelho(const QString &id) const;
  QCoro::Task<void> _registrarVisto(QString id, QString via);
  // The invitations in the order they were made, and their removal.
  std::vector<ConviteDaPonte> _convitesVivos() const;
  void _tirarConvite(const QByteArray &segredo);
  QCoro::Task<void> _guardarPareado(AparelhoPareado a);
  // One pairing or hello from a LAN address: false past its minute's share.
  bool _tentativaPermitida(const QHostAddress &origem);

Q_SIGNALS:
  void mudou();
  void pareou(const QString &nome);

private:
  QCoro::Task<void> _aplicar();
  QCoro::Task<void> _subir();
  QCoro::Task<void> _descer();
  QCoro::Task<void> _ajustarNuvem();
  void _novaSessao(CanalDaPonte *canal);
  void _aceitar();
  void _descoberta();
  QCoro::Task<void> _pedidoDaEquipe(QPointer<CanalNuvemPc> canal);
  QCoro::Task<void> _gravar();
  void _rotear(CanalNuvemPc *canal);

  std::function<MotorParaPonte()> _motorAgora;
  FonteDaCredencial _credencial;
  Store *_store = nullptr;
  Ajustes _ajustes;

  bool _usarNoCelular = false, _noAr = false, _querLigado = false, _contaDisponivel = false;
  QString _idDoPc, _erroDoCofre, _arquivo;
  QByteArray _privadaDoPc, _publica;
  std::vector<AparelhoPareado> _aparelhos;
  std::set<QString> _equipes;
  bool _guardarIlegivel = false;
  std::vector<ConviteDaPonte> _convites;
  QTcpServer *_tcp = nullptr;
  QUdpSocket *_udp = nullptr;
  QPointer<EscutaDoPc> _escuta;
  std::shared_ptr<RepasseDaPonte> _repasse;
  CredencialDaConta _credencialDaEscuta;
  std::vector<std::shared_ptr<SessaoNoPc>> _sessoes;
  std::map<QString, std::deque<qint64>> _tentativas;
  int _pedidosDaEquipe = 0;
  CadeiaDeTarefas _subidas, _gravacoes;
};
