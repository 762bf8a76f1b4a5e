#pragma once

#include <QCoroTask>
#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// The page "Comandos salvos" (`_ComandosPageState`): the person's commands,
// editable, and the open project's, read-only.
class ComandosState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool carregando READ carregando NOTIFY mudou)
  Q_PROPERTY(QVariantList comandos READ comandos NOTIFY mudou)
public:
  explicit ComandosState(QObject *parent = nullptr);
  bool carregando() const { return _carregando; }
  // nome, resumo (the description, else the text), descricao, texto,
  // doProjeto.
  QVariantList comandos() const;
  Q_INVOKABLE void salvar(const QString &nome, const QString &descricao, const QString &texto, bool novo);
  Q_INVOKABLE void remover(const QString &nome);

Q_SIGNALS:
  void mudou();
  void aviso(const QString &texto);
  // A refused save: the editor opens again with what was typed.
  void reabrir(const QString &nome, const QString &descricao, const QString &texto, bool novo);

private:
  QCoro::Task<void> _carregar();
  QCoro::Task<void> _salvar(QString nome, QString descricao, QString texto, bool novo);
  QCoro::Task<void> _remover(QString nome);
  bool _carregando = true;
};
