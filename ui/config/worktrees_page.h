#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class Store;

// The task-isolation page (`_WorktreesPageState`): where the isolated work
// areas live, the fetch and cleanup preferences, and the areas now on this
// computer, each opened in the file manager or, when clean, removed.
class WorktreesState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString raizGuardada READ raizGuardada NOTIFY mudou)
  Q_PROPERTY(QString raizResolvida READ raizResolvida NOTIFY mudou)
  Q_PROPERTY(int limite READ limite NOTIFY mudou)
  Q_PROPERTY(bool buscarUpstream READ buscarUpstream NOTIFY mudou)
  Q_PROPERTY(bool limpezaAutomatica READ limpezaAutomatica NOTIFY mudou)
  Q_PROPERTY(bool carregando READ carregando NOTIFY mudou)
  Q_PROPERTY(bool salvando READ salvando NOTIFY mudou)
  Q_PROPERTY(QVariantList areas READ areas NOTIFY mudou)
  Q_PROPERTY(bool temEscolhaDePasta READ temEscolhaDePasta CONSTANT)

public:
  explicit WorktreesState(QObject *parent = nullptr);

  QString raizGuardada() const;
  QString raizResolvida() const { return _raizResolvida; }
  int limite() const;
  bool buscarUpstream() const;
  bool limpezaAutomatica() const;
  bool carregando() const { return _carregando; }
  bool salvando() const { return _salvando; }
  // {caminho, nome, tipo, data, preservada, ehWorktree}, newest first.
  QVariantList areas() const { return _areas; }
  bool temEscolhaDePasta() const;

  Q_INVOKABLE void carregar();
  // The two fields' texts: the root is stored trimmed, the limit clamped
  // (15 for anything that is not a whole number above 0).
  Q_INVOKABLE void salvar(const QString &raiz, const QString &limite);
  // Opens the folder picker at the resolved root; a picked folder comes
  // back through raizEscolhida.
  Q_INVOKABLE void escolherRaiz();
  Q_INVOKABLE void definirBuscarUpstream(bool v);
  Q_INVOKABLE void definirLimpezaAutomatica(bool v);
  // After the confirmation; an area that changed (or a live turn holds)
  // stays, and the person is told so.
  Q_INVOKABLE void remover(const QString &caminho);
  Q_INVOKABLE void abrir(const QString &caminho);

  // Day/month hour:minute, in local time.
  static QString dataCurta(const QDateTime &quando);
  // A limit field's text as the store keeps it.
  static qint64 limiteDoCampo(const QString &texto);

Q_SIGNALS:
  void mudou();
  void avisar(const QString &texto);
  void raizEscolhida(const QString &pasta);
  // After a save: the field shows the stored limit.
  void salvo();

private:
  QCoro::Task<void> _carregar();
  QCoro::Task<void> _salvar(QString raiz, QString limite);
  QCoro::Task<void> _escolherRaiz();
  QCoro::Task<void> _gravarBool(QString chave, bool v);
  QCoro::Task<void> _remover(QString caminho);
  Store &_store() const;

  QVariantList _areas;
  QString _raizResolvida;
  bool _carregando = true;
  bool _salvando = false;
  // A load answered after a newer one started is dropped.
  int _vez = 0;
};
