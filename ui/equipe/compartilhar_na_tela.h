#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <functional>

class AppState;
class CaixaDaEquipe;
class Db;
class QQmlEngine;
class QJSEngine;

// Sharing a chat from a conversation menu: the flow runs here, and the
// window's host (`CompartilharNaRaiz`, loaded by the root view) draws the
// picker and the people sheet it asks for.
class CompartilharNaTela : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
public:
  static CompartilharNaTela &instance();
  static CompartilharNaTela *create(QQmlEngine *, QJSEngine *);

  QCoro::Task<void> compartilhar(QString conversaId, bool preferirEquipe);
  // Starts it and holds it until it ends.
  void iniciar(const QString &conversaId, bool preferirEquipe);

  // The host answers: the picker's choice (empty: cancelled), the sheet closed.
  Q_INVOKABLE void responderEscolha(const QVariantMap &destino) { Q_EMIT escolheu(destino); }
  Q_INVOKABLE void pessoasFechadas() { Q_EMIT fecharamPessoas(); }
  Q_INVOKABLE void registrarHospede(QObject *hospede);

  // The window's transient bar; assigned at boot.
  static std::function<void(const QString &)> &avisar();
  // What a test gives; the process's when none.
  Db *db = nullptr;
  AppState *estado = nullptr;
  CaixaDaEquipe *caixa = nullptr;

Q_SIGNALS:
  void pedirEscolha(bool preferirEquipe);
  void pedirPessoas(const QVariantMap &sala);
  void escolheu(const QVariantMap &destino);
  void fecharamPessoas();

private:
  explicit CompartilharNaTela(QObject *parent = nullptr) : QObject(parent) {}
  QObject *_hospede = nullptr;
  QMetaObject::Connection _fim;
  std::vector<QCoro::Task<void>> _emCurso;
};
