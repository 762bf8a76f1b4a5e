#pragma once

// A conversation's SSH project connected through its terminal: first with a
// key or password of this computer, then with the account vault's key; a
// failed opening retried on a growing schedule while the person stays in the
// conversation; a connection made by hand adopted as a project, and a
// dropped one rebuilt from the vault.

#include "core/projetos/projeto.h"
#include "core/terminal/falhas_ssh.h"
#include "core/terminal/terminal.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QTimer>
#include <chrono>
#include <functional>
#include <optional>

class AppState;

// What the connection reaches of other services; a test gives its own.
struct ServicosDaConexao {
  std::function<QList<Projeto>()> recentes = [] { return QList<Projeto>(); };
  std::function<QCoro::Task<void>(Projeto)> registrarSemAbrir = [](Projeto) -> QCoro::Task<void> { co_return; };
  // The account vault's reader; none while no account service is signed in.
  std::function<std::optional<LeitorDoCofreSsh>()> cofre = [] { return std::optional<LeitorDoCofreSsh>(); };
  // Keeps a key that served in the account's vault; never waited for.
  std::function<void(Projeto, Servidor, std::optional<QString> senhaDaChave)> guardarChaveNaNuvem =
      [](Projeto, Servidor, std::optional<QString>) {};
  // A queue stopped for lack of connection goes on.
  std::function<void(QString conversaId)> retomarFila = [](QString) {};
  std::function<QString()> esteAparelho;
  // The reconnector's clock: the real wait of a scheduled one.
  std::function<std::chrono::milliseconds(std::chrono::seconds)> espera = [](std::chrono::seconds s) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(s);
  };
};

class ConexaoDeProjetos : public QObject {
  Q_OBJECT
public:
  ConexaoDeProjetos(AppState &estado, Terminais &terminais, ServicosDaConexao servicos = {}, QObject *parent = nullptr);

  QCoro::Task<bool> conectarProjetoRemoto(QString conversaId, QString projeto, bool forcar = false);
  void conectarEReligar(QString conversaId, QString projeto);
  void esquecerFalhasDeSsh() { _falhasDeSsh.clear(); }
  void pararReligador();
  // The terminal module's hooks.
  void adotarConexaoSsh(Terminal &t, Servidor s);
  QCoro::Task<bool> reconectarTerminalPeloCofre(Terminal &t, Servidor s);

  ServicosDaConexao servicos;
  const QSet<QString> &falhasDeSsh() const { return _falhasDeSsh; }
  int tentativasDeReligar() const { return _tentativasDeReligar; }

Q_SIGNALS:
  // A retry was scheduled with this wait.
  void religacaoAgendada(std::chrono::seconds espera);

private Q_SLOTS:
  void _terminalMudou();

private:
  std::optional<Projeto> _projetoSsh(const QString &nome) const;
  QCoro::Task<void> _conectarEReligar(QString conversaId, QString projeto);
  void _agendarReligacao(const QString &conversaId, const QString &projeto);
  QCoro::Task<void> _tentarReligar();
  void _notificar();

  AppState &_estado;
  Terminais &_terminais;
  QSet<QString> _falhasDeSsh;
  QTimer _religador;
  int _tentativasDeReligar = 0;
  QString _projetoReligando;
};
