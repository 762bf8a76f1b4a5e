#pragma once

#include <QLocalServer>
#include <QLocalSocket>
#include <QObject>
#include <QStringList>
#include <memory>
#include <optional>

// One main instance per user session. The first launch listens on a local
// socket in a folder only its user can open; a later launch connects, hands
// over its first link and ends. Each side trusts the other only when it runs
// as the same user. Floating-window processes take no part.
class InstanciaUnica : public QObject {
  Q_OBJECT
public:
  enum class Papel { principal, segunda, semGuarda };

  // A second launch whose connection goes silent for long is dropped.
  static constexpr qint64 limiteDoPedido = 64 * 1024;

  explicit InstanciaUnica(QString nome = nomePadrao(), QObject *parent = nullptr);
  ~InstanciaUnica() override;

  // Per user and home folder, so two sessions (or tests) never meet; here a
  // path in `pastaDoSocket`.
  static QString nomePadrao();
  // The runtime folder when it is the user's alone, else a folder of our own
  // in the temporary folder made so; empty when neither can be had.
  static QString pastaDoSocket(const QString &pastaDeExecucao);
  // Whether the peer of a connected local socket runs as this user.
  static bool mesmoUsuario(qintptr descritor);
  static bool ehProcessoFlutuante(const QStringList &args);
  // The first argument that begins with "vexora://" or the service's web
  // conversation prefix (compared as written, case-sensitively).
  static std::optional<QString> linkParaEncaminhar(const QStringList &args);

  // Becomes the main instance, or finds that one runs. A main instance that
  // cannot listen carries on without the guard.
  Papel tomar();
  // Second launch: hands over the link (if any), asks the main window to come
  // forward, and answers whether the main instance took it.
  bool encaminhar(const QStringList &args, int esperaMs = 2000);

Q_SIGNALS:
  // In the main instance: a second launch arrived, with its link or none.
  void pedidoRecebido(std::optional<QString> link);

private:
  void atender(QLocalSocket *s);

  QString _nome;
  std::unique_ptr<QLocalServer> _servidor;
  std::unique_ptr<QLocalSocket> _conexao;
};
