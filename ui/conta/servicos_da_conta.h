#pragma once

#include "llm/provedores_locais.h"
#include "sync/qb_sync.h"

#include <QCoroTask>
#include <QObject>
#include <QQmlEngine>
#include <QUrl>
#include <chrono>
#include <functional>

class AppState;

// What the welcome screen and the provider screens need beyond the
// application state: the maker's service for the guest start and the
// account screens (app/ assigns them once that service exists; until then
// the guest start fails with the screen's own sentence), and the loopback
// servers the picker probes.
struct GanchosDaConta {
  std::function<AppState &()> estado;
  std::function<QCoro::Task<void>()> comecarComoConvidado = []() -> QCoro::Task<void> {
    throw std::runtime_error("sem serviço da casa");
    co_return;
  };
  // The sign-in screen; true when the person signed in or created the
  // account. Unset until the account service exists: the welcome screen
  // then says so.
  std::function<QCoro::Task<bool>(bool criando)> abrirConta;
  // Signing in or up with e-mail and password (e-mail, invitation, name,
  // "signin" or "signup", password); failures reach the screen.
  std::function<QCoro::Task<void>(QString email, QString indicacao, QString nome, QString modo, QString senha)>
      entrarNaConta = [](QString, QString, QString, QString, QString) -> QCoro::Task<void> {
    throw std::runtime_error("sem serviço da conta");
    co_return;
  };
  // Signing in with the session a social login gave; failures reach the
  // screen.
  std::function<QCoro::Task<void>(QbSessao)> entrarComSessao = [](QbSessao) -> QCoro::Task<void> {
    throw std::runtime_error("sem serviço da conta");
    co_return;
  };
  // The system's URL launcher (whether it launched) and clipboard, for the
  // profile's consent address, the legal pages' way out and the key.
  std::function<bool(const QUrl &)> abrirEndereco = [](const QUrl &) { return false; };
  std::function<void(QString)> copiar = [](QString) {};
  // A deleted account's messenger store on this computer (its database
  // file and its store key), by the account's id.
  std::function<QCoro::Task<void>(QString contaId)> apagarMensageiroDaConta = [](QString) -> QCoro::Task<void> {
    co_return;
  };
  // Back to the window's first page: every page above it closes.
  std::function<void()> voltarAoInicio = [] {};
  // The system's file picker for the account picture: the chosen files.
  std::function<QCoro::Task<QStringList>(QString titulo)> escolherFoto = [](QString) -> QCoro::Task<QStringList> {
    co_return QStringList();
  };
  std::vector<AlvoLocal> alvosLocais = ProvedoresLocais::alvosPadrao();
  std::chrono::milliseconds limiteDaSondagem{850};
  std::chrono::milliseconds limiteDoConvidado{40000};
  GanchosDaConta();
};

class ServicosDaConta : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  explicit ServicosDaConta(QObject *parent = nullptr) : QObject(parent) {}

public:
  static ServicosDaConta &instance();
  static ServicosDaConta *create(QQmlEngine *, QJSEngine *);
  GanchosDaConta ganchos;
  // The sign-in screen ended with the person signed in.
  bool entrou = false;
};
