#pragma once

// The desktop notification layer of Linux; Windows has its own.
#if !defined(_WIN32)

#include "core/shell/notificacoes.h"

#include <QDBusConnection>
#include <QObject>
#include <optional>

// Notifications through the desktop's org.freedesktop.Notifications service.
class AvisosDBus : public QObject, public CamadaDeAvisos {
  Q_OBJECT
public:
  explicit AvisosDBus(QObject *parent = nullptr);
  AvisosDBus(QDBusConnection conexao, QObject *parent = nullptr);

  QCoro::Task<quint32> mostrar(QString titulo, QString corpo, QList<Acao> acoes) override;
  void fechar(quint32 handle) override;

  QString nomeDoApp = QStringLiteral("Zade Vexora IA");

private Q_SLOTS:
  void acaoInvocada(uint id, const QString &acao);

private:
  QDBusConnection _conexao;
  // Whether the server reads the body as mark-up ("body-markup"), asked once.
  std::optional<bool> _marcacao;
};

// A body for a server that reads mark-up: other people's texts show as
// text, and a tag in them fetches nothing.
QString corpoParaMarcacao(const QString &corpo);

#endif
