#pragma once

#include "core/conversa/temporizador.h"
#include "sync/qb_sync.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QQmlEngine>
#include <QVariant>
#include <exception>
#include <functional>
#include <optional>
#include <stdexcept>

class AppState;

// What the administration screens need of the program: app/ assigns them.
struct GanchosDaAdmin {
  std::function<AppState &()> estado;
  std::function<QDateTime()> agora = [] { return QDateTime::currentDateTime(); };
  // The search's pause after the last key.
  Temporizacao temporizacao = temporizacaoDoQt();
  GanchosDaAdmin();
};
GanchosDaAdmin &ganchosDaAdmin();

// A failure the screen raises itself: its sentence is shown alone.
class FalhaDaAdmin : public std::runtime_error {
public:
  explicit FalhaDaAdmin(const QString &frase) : std::runtime_error(frase.toStdString()), frase(frase) {}
  QString frase;
};

namespace admin {
inline const QString kSemAcesso = QStringLiteral("Esta conta não tem acesso à administração.");
// The client of the signed-in account: none when no account is linked; a
// signed-in account that is not an administrator is refused here, before
// any request. A new client for every load and action.
QCoro::Task<std::optional<QbSync>> cliente(AppState &estado);
// The text a screen shows for a failure.
QString textoDaFalha(std::exception_ptr e);
// The service refused the account (401 or 403): what the screen held goes.
bool recusada(std::exception_ptr e);
} // namespace admin

// The shared rules for QML: tones, the result count and the grids.
class AdminUi : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  explicit AdminUi(QObject *parent = nullptr) : QObject(parent) {}

public:
  static AdminUi &instance();
  static AdminUi *create(QQmlEngine *, QJSEngine *);
  Q_INVOKABLE static QString adminToneForStatus(const QVariant &status);
  Q_INVOKABLE static QString adminResultCount(int mostrados, int total);
  Q_INVOKABLE static int colunasDaGrade(double largura, int maximo);
  Q_INVOKABLE static int colunasDosAtalhos(double largura);
};
