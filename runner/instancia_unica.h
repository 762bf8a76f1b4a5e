#pragma once

#include <QLocalServer>
#include <QLocalSocket>
#include <QObject>
#include <QStringList>
#include <memory>
#include <optional>

// One main instance per user session. The first launch listens on a local
// socket only its user can reach; a later launch connects, hands over its
// first link and ends. Floating-window processes take no part.
class InstanciaUnica : public QObject {
  Q_OBJECT
public:
  enum class Papel { principal, segunda, semGuarda };

  // A second launch whose connection goes silent for long is dropped.
  static constexpr qint64 limiteDoPedido = 64 * 1024;

  explicit InstanciaUnica(QString nome = nomePadrao(), QObject *parent = nullptr);
  ~InstanciaUnica() override;

  // Per user and home folder, so two sessions (or tests) never meet.
  static QString nomePadrao();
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
