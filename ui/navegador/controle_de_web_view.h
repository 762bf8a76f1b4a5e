#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QCoroTask>
#include <functional>
#include <memory>
#include <optional>

class QQmlEngine;

// A tab's page engine: the embedded web view as the in-app browser uses it.
// Every call does nothing once the view is gone.
class ControleDeWebView : public QObject {
  Q_OBJECT
public:
  enum class Carga { carregando, concluida, outra };

  // Makes the view in the engine; throws the reason when the web engine
  // cannot start.
  virtual QCoro::Task<void> inicializar(QQmlEngine *motor) = 0;
  virtual void carregar(const QUrl &endereco) = 0;
  virtual void recarregar() = 0;
  virtual void voltar() = 0;
  virtual void avancar() = 0;
  // Runs a script in the page; its value decoded from JSON, none when the
  // view is gone or the script failed.
  virtual QCoro::Task<std::optional<QVariant>> rodarScript(QString script, int limiteMs = 10000) = 0;
  // The view the panel shows; none before `inicializar`.
  virtual QQuickItem *item() const = 0;

  // The controllers tabs get; a test gives its own.
  static std::function<std::unique_ptr<ControleDeWebView>()> &fabrica();

Q_SIGNALS:
  void enderecoMudou(QString endereco);
  void cargaMudou(ControleDeWebView::Carga carga);
};
