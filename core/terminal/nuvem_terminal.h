#pragma once

// A terminal attached over a WebSocket to an SSH session that the account's
// service holds. Letting go detaches without ending the session: whatever
// runs on the server goes on, and attaching again resumes it.

#include "core/terminal/emulador.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <chrono>
#include <functional>
#include <memory>

class QWebSocket;

class NuvemTerminal : public QObject {
  Q_OBJECT
public:
  NuvemTerminal(QString base, QString chave, QString conexaoId, QObject *parent = nullptr);
  ~NuvemTerminal() override;

  Emulador tela;

  // "conectando", "ligado" or "caido".
  QString estado() const { return _estado; }
  bool desanexado() const { return _desanexado; }
  int tentativas() const { return _tentativas; }

  void conectar();
  void desanexar();

  // "ws(s)://host[:port]/ssh-nuvem/ws" for the service's base address.
  static QUrl enderecoDe(const QString &base);
  // The wait before the n-th reconnection in a row (2, 4 … 12 s).
  static std::chrono::milliseconds esperaDeReligar(int tentativas);
  // Tests shorten the waits.
  static std::function<std::chrono::milliseconds(int tentativas)> relogioDeReligar;
  // What one attachment may leave waiting for the screen, and how much of it
  // goes to the screen at a time.
  static constexpr qsizetype kTetoPendente = 2 * 1024 * 1024;
  static constexpr qsizetype kPorVez = 64 * 1024;

Q_SIGNALS:
  void mudou();

private:
  void _mudarEstado(const QString &e);
  void _aoCair();
  void _agendar();
  void _frame(const QString &texto);
  void _enviar(const QByteArray &json);
  void _escoar();
  void _soltarCanal();

  QString _base;
  QString _chave;
  QString _conexaoId;
  QString _estado = QStringLiteral("conectando");
  bool _desanexado = false;
  int _tentativas = 0;
  QPointer<QWebSocket> _canal;
  QTimer _religar;
  QTimer _prazo;
  QTimer _escoamento;
  QString _pendente;
  bool _avisouDescarte = false;
};
