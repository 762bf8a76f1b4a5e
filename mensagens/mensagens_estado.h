#pragma once

#include "core/conversa/temporizador.h"
#include "mensagens/banco_mensagens.h"
#include "mensagens/modelo_mensagens.h"

#include <QByteArray>
#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QSet>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

// The waits of the messenger; tests shorten them or run them on a fake clock.
struct TemposDoMensageiro {
  std::chrono::milliseconds recarga{std::chrono::seconds(120)};
  std::chrono::milliseconds pausa{250};
  std::chrono::milliseconds recuo{std::chrono::seconds(2)};
  std::chrono::milliseconds recuoLongo{std::chrono::seconds(15)};
  std::chrono::milliseconds prazoDaFila{std::chrono::seconds(40)};
  std::chrono::milliseconds digitando{std::chrono::seconds(20)};
};

// The inbox of the signed-in account's messaging numbers: it lists the
// connected accounts, registers this device's key, long-polls the event
// queue, applies each opened event to the sealed store, confirms it, and
// keeps the unread total, presence, assignments and windows. It follows the
// account through `MensagensApi::ganchos()` and rebinds on every change
// through a generation counter; listeners hear `mudou`.
class MensagensEstado : public QObject {
  Q_OBJECT
public:
  struct Opcoes {
    LugarDoBanco lugar;
    Temporizacao temporizacao = temporizacaoDoQt();
    Pausa pausa = pausaDoQt();
    std::function<qint64()> agoraMs;  // the system clock unless given
    TemposDoMensageiro tempos;
  };
  explicit MensagensEstado(Opcoes opcoes, QObject *parent = nullptr);
  ~MensagensEstado() override;
  // The process's, once installed by the wiring.
  static MensagensEstado *&instance();

  QList<ContaMensageiro> contas;
  int limitePorCanal = 3;
  bool carregado = false;
  qint64 naoLidas = 0;
  int revisao = 0;
  QHash<QString, QHash<QString, Json>> presenca;
  QHash<QString, QHash<QString, Json>> atribuicoes;
  QHash<QString, Json> estadoDasContas;
  std::optional<QString> contaAberta, conversaAberta;
  QString aparelho;
  qint64 versao = -1;
  quint64 geracao = 0;
  QHash<qint64, int> falhasPorEvento;

  void ligar();
  QCoro::Task<void> carregar();
  bool visivel() const { return !contas.isEmpty(); }
  QSet<QString> idsDasContas() const;
  std::optional<ContaMensageiro> conta(const QString &id) const;
  QCoro::Task<std::shared_ptr<BancoMensagens>> banco();
  QCoro::Task<void> abrir(QString conta, QString conversa);
  void fechar(const QString &conta, const QString &conversa);
  QCoro::Task<void> guardarEnviada(MensagemMsg m);
  void avisarMudanca();
  std::optional<Json> atribuidaA(const QString &conta, const QString &conversa) const;
  std::optional<Json> quemResponde(const QString &conta, const QString &conversa) const;
  void digitando(const ContaMensageiro &conta, const QString &conversa, bool ativo);
  bool temCompartilhada() const;
  QStringList canaisConectados() const;
  QCoro::Task<void> processarLote(Json resposta);
  QCoro::Task<void> aplicar(Json evento);
  void limpar();
  void dispose();

  // The signed-in account's id; empty when nobody is.
  QString meuId() const;
  // The "mensagens" folder of the stores (the media copies live under it).
  const QString &pasta() const { return _op.lugar.pasta; }
  bool receptorRodando() const { return _receptor.has_value(); }

Q_SIGNALS:
  void mudou();

private:
  void _contaMudou();
  void _garantirReceptor();
  QCoro::Task<void> _receber(quint64 gen);
  QCoro::Task<void> _registrarAparelho();
  QCoro::Task<QByteArray> _chavePrivada();
  QCoro::Task<void> _metaDasContas();
  QCoro::Task<void> _recontar();
  qint64 _agoraS() const;

  Opcoes _op;
  bool _ligado = false;
  std::optional<std::optional<QString>> _vinculada;  // set once bound; inner none = signed out
  std::unique_ptr<Temporizador> _relogio;
  QMetaObject::Connection _ouvinte;
  std::optional<quint64> _receptor;
  std::optional<QByteArray> _privada;
  std::shared_ptr<BancoMensagens> _banco;
  QString _chaveDigitando;
  std::optional<qint64> _horaDigitando;
};
