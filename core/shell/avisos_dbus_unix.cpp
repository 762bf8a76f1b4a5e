/*
 * Shows and closes desktop notifications over D-Bus and passes on the actions picked in them.
 * Showing one returns the number the server gave it, which is used again to close it and comes
 * back with its actions; 0 stands for failure. Before the first one is shown, the server is asked
 * whether it reads mark-up, and the answer is kept for the later ones.
 */
#include "core/shell/avisos_dbus.h"
#include "data/base/console.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QCoroSignal>

namespace {
const QString servico = QStringLiteral("org.freedesktop.Notifications");
const QString caminho = QStringLiteral("/org/freedesktop/Notifications");
} // namespace

AvisosDBus::AvisosDBus(QDBusConnection conexao, QObject *parent)
    : QObject(parent), _conexao(std::move(conexao)) {
  _conexao.connect(servico, caminho, servico, QStringLiteral("ActionInvoked"), this,
                   SLOT(acaoInvocada(uint, QString)));
}

AvisosDBus::AvisosDBus(QObject *parent) : AvisosDBus(QDBusConnection::sessionBus(), parent) {}

QCoro::Task<quint32> AvisosDBus::mostrar(QString titulo, QString corpo, QList<Acao> acoes) {
  if (!_conexao.isConnected()) co_return 0u;
  if (!_marcacao) {
    QDBusMessage c = QDBusMessage::createMethodCall(servico, caminho, servico, QStringLiteral("GetCapabilities"));
    QDBusPendingCallWatcher wc(_conexao.asyncCall(c, 5000));
    if (!wc.isFinished()) co_await qCoro(&wc, &QDBusPendingCallWatcher::finished);
    QDBusPendingReply<QStringList> rc = wc;
    // Unknown: escaped, as a server that reads mark-up would need.
    _marcacao = rc.isError() || rc.value().contains(QStringLiteral("body-markup"));
  }
  if (*_marcacao) corpo = corpoParaMarcacao(corpo);
  // The list alternates key and label, so one extra action makes four strings. Servers report the
  // key "default" when the notification itself is clicked, hence its empty label.
  QStringList lista{QStringLiteral("default"), QString()};
  for (const auto &a : acoes) lista << a.chave << a.rotulo;
  QDBusMessage m = QDBusMessage::createMethodCall(servico, caminho, servico, QStringLiteral("Notify"));
  // The 0 asks for a new notification instead of replacing one, and -1 leaves the display time to
  // the server.
  m << nomeDoApp << uint(0) << QString() << titulo << corpo << lista << QVariantMap() << int(-1);
  QDBusPendingCallWatcher w(_conexao.asyncCall(m, 5000));
  if (!w.isFinished()) co_await qCoro(&w, &QDBusPendingCallWatcher::finished);
  QDBusPendingReply<uint> r = w;
  if (r.isError()) {
    console::escrever(QStringLiteral("avisos"), r.error().message());
    co_return 0u;
  }
  co_return quint32(r.value());
}

// Handle 0 is what mostrar returns on failure, so there is nothing to close.
void AvisosDBus::fechar(quint32 handle) {
  if (!_conexao.isConnected() || handle == 0) return;
  QDBusMessage m = QDBusMessage::createMethodCall(servico, caminho, servico,
                                                  QStringLiteral("CloseNotification"));
  m << uint(handle);
  _conexao.asyncCall(m);
}

void AvisosDBus::acaoInvocada(uint id, const QString &acao) {
  if (aoTocar) aoTocar(id, acao);
}

QString corpoParaMarcacao(const QString &corpo) { return corpo.toHtmlEscaped(); }
