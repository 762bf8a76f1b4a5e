#pragma once

#include "sync/push.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QCoroTask>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

struct PareamentoExecutorDoLink {
  QString pareamentoId;
  QString segredo;
  QString conversationId;
};

// The native link channel "velorin.qb/deep_links": the runner hands over the
// links of second launches; the application installs its handler when it
// starts links. Links that come before the handler wait for it.
class CanalDeLinks {
public:
  static CanalDeLinks &instance();
  void instalar(std::function<void(std::optional<QString>)> handler);
  // The method "onDeepLink".
  void onDeepLink(std::optional<QString> link);

private:
  std::function<void(std::optional<QString>)> _handler;
  std::deque<std::optional<QString>> _esperando;
};

// Launch links: "vexora://" links and the service's web conversation links.
class DeepLinks : public QObject {
  Q_OBJECT
public:
  struct Acoes {
    std::function<QCoro::Task<bool>(QString)> abrirConversa;
    std::function<QCoro::Task<bool>(PareamentoExecutorDoLink)> aceitarPareamento;
    std::function<void(bool)> aposAbrir;
    std::function<void(bool)> aposParear;
    // The person is asked before a pairing runs, naming the conversation;
    // without an answer the pairing is refused.
    std::function<QCoro::Task<bool>(PareamentoExecutorDoLink)> confirmarPareamento;
    std::function<void()> abrirVersaoNova;
    std::function<std::optional<DestinoDoAviso>(QString)> destinoDoLink;
    std::function<void(QString)> abrirLinkDoAviso;
  };

  static DeepLinks &instance();
  explicit DeepLinks(QObject *parent = nullptr) : QObject(parent) {}

  // Once per process: installs the channel's handler and acts on the first
  // conversation or pairing link among the launch arguments.
  void iniciar(Acoes acoes, const QStringList &args, CanalDeLinks &canal = CanalDeLinks::instance());
  bool iniciado() const { return _iniciado; }
  const Acoes &acoes() const { return _acoes; }

  QCoro::Task<void> receber(std::optional<QString> link);

  static bool ehUuid(const QString &s);
  static std::optional<QString> conversaIdDoLink(const QString &link);
  static std::optional<PareamentoExecutorDoLink> pareamentoExecutorDoLink(const QString &link);
  static bool ehLinkDeAtualizacao(const QString &link);

  // Texts of the transient bars after an action, shown as written.
  static QString textoAposAbrir(bool ok);
  static QString textoAposParear(bool ok);

private:
  QCoro::Task<void> enfileirar(std::function<QCoro::Task<void>()> passo);
  QCoro::Task<void> drenar();

  struct Passo;
  bool _iniciado = false;
  bool _drenando = false;
  Acoes _acoes;
  std::deque<std::shared_ptr<Passo>> _fila;
};

class FimDoPasso : public QObject {
  Q_OBJECT
Q_SIGNALS:
  void fim();
};
