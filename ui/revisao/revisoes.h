#pragma once

// The one open code review of a window: `mostrarRevisaoDeCodigo` hands the
// review to the root view, which shows its dialog, and completes when the
// person closes it.
#include "ui/revisao/revisao_de_codigo.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

class Revisoes : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(RevisaoDeCodigo *atual READ atual NOTIFY atualMudou)
public:
  static Revisoes &instance();
  static Revisoes *create(QQmlEngine *, QJSEngine *);

  RevisaoDeCodigo *atual() const { return _atual; }
  // Opens the review of an answer's turn; set at start-up, none while the
  // review service is not there.
  std::function<QCoro::Task<void>(QString conversaId, QString mensagemId)> abrirDaMensagem;
  Q_INVOKABLE void abrir(const QString &conversaId, const QString &mensagemId);
  // The previews every review gets; set at start-up by the preview service.
  PreviasDaRevisao previas;

Q_SIGNALS:
  void atualMudou();

private:
  friend QCoro::Task<void> mostrarRevisaoDeCodigo(EntradaDaRevisao);
  Revisoes() = default;
  QPointer<RevisaoDeCodigo> _atual;
};

// Shows the dialog for these inputs, with the window's previews. A review
// already open is closed first.
QCoro::Task<void> mostrarRevisaoDeCodigo(EntradaDaRevisao entrada);
